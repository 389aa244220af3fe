// A GLX program that knows nothing of the extension layer: it looks for the two fragment
// extensions in the extension string, fetches their entry points by name and draws through
// them, as any program would on a driver that offers them.

#include <gtest/gtest.h>

// Checks texture shaders and register combiners together on a 4x4 pbuffer, through entry points
// looked up by name. The fixture opens a connection and makes a context current for the test,
// which sets up two texture units, one general combiner stage and the final combiner. It then
// draws one quad and compares a pixel read back with values worked out by hand.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include "../../support/glx_setup.h"
#include "../../support/full_screen_quad.h"
#include "../../support/extension_list.h"
#include "../../support/gl_proc.h"
#include "../../support/nv_procs.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class PreloadedProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = OpenDisplayWithRetries();
        ASSERT_NE(display_, nullptr);
        ASSERT_TRUE(MakeCurrentPbufferContext(display_, 0, 4, 4, &pbuffer_, &context_));
        glViewport(0, 0, 4, 4);
    }

    // gtest runs this even after a fatal assertion in SetUp, so the display may still be null. The
    // context and pbuffer belong to the connection and go before it closes.
    void TearDown() override {
        if (display_) {
            ReleasePbufferContext(display_, pbuffer_, context_);
            XCloseDisplay(display_);
        }
    }

    Display* display_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};

TEST_F(PreloadedProgram, FindsTheExtensionsAndDrawsThroughThem) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_TRUE(ExtensionListed(extensions, "GL_NV_register_combiners"));
    ASSERT_TRUE(ExtensionListed(extensions, "GL_NV_texture_shader"));

    auto combinerParameteri = nv::glCombinerParameteriNV();
    auto combinerInput = nv::glCombinerInputNV();
    auto combinerOutput = nv::glCombinerOutputNV();
    auto finalInput = nv::glFinalCombinerInputNV();
    auto activeTexture = GlProc<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
    auto multiTexCoord = GlProc<PFNGLMULTITEXCOORD4FARBPROC>("glMultiTexCoord4fARB");
    ASSERT_TRUE(combinerParameteri && combinerInput && combinerOutput && finalInput &&
                activeTexture && multiTexCoord);

    // Unit 0 samples a texture, unit 1 passes its coordinates through; the combiners compute
    // (1 - dot(expand(t1), expand(t1))) * texture0 * primary.
    const uint8_t texel[4] = {255, 128, 64, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
    // glTexEnvi acts on the active unit, so unit 1 is selected for its shader operation, then unit
    // 0 again.
    activeTexture(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_PASS_THROUGH_NV);
    activeTexture(GL_TEXTURE0_ARB);

    combinerParameteri(GL_NUM_GENERAL_COMBINERS_NV, 1);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV,
                  GL_RGB);
    combinerInput(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV,
                  GL_RGB);
    // The first GL_TRUE makes the AB output a dot product, not a componentwise one: spare0 gets
    // A·B in each of red, green and blue.
    combinerOutput(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE,
                   GL_NONE, GL_TRUE, GL_FALSE, GL_FALSE);
    finalInput(GL_VARIABLE_E_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_F_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    // The final combiner computes A*B + (1-A)*C + D. With C and D zero, that leaves (1 - spare0) *
    // E * F.
    finalInput(GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_UNSIGNED_INVERT_NV, GL_RGB);
    finalInput(GL_VARIABLE_B_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    finalInput(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glEnable(GL_TEXTURE_SHADER_NV);
    glEnable(GL_REGISTER_COMBINERS_NV);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    // The expand mapping takes x to 2x - 1, so (0.75, 0.5, 0.5) below becomes (0.5, 0, 0), whose
    // dot product with itself is 0.25.
    multiTexCoord(GL_TEXTURE0_ARB, 0.5f, 0.5f, 0, 1);
    // Half a radius along x from the centre: 1 - 0.5^2 = 0.75.
    multiTexCoord(GL_TEXTURE1_ARB, 0.75f, 0.5f, 0.5f, 1);
    DrawFullScreenQuad();
    glDisable(GL_REGISTER_COMBINERS_NV);
    glDisable(GL_TEXTURE_SHADER_NV);
    uint8_t pixel[4] = {};
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // White primary leaves the texel scaled by 0.75: about 191, 96 and 48. The tolerance absorbs
    // 8-bit rounding.
    EXPECT_NEAR(pixel[0], 0.75 * 255, 2);
    EXPECT_NEAR(pixel[1], 0.75 * 128, 2);
    EXPECT_NEAR(pixel[2], 0.75 * 64, 2);
}

} // namespace
