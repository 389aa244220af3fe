// Texture shaders and combiners both off: the NONE texture environment and the NV texture
// formats under conventional texturing, which the host's fixed function knows neither of.

#include <gtest/gtest.h>

#include "texture_shader_fixture.h"

#include <string>
#include <vector>

namespace {

using fragment_gl::Color;
using texture_shader_gl::ExpectColor;
using texture_shader_gl::TextureShaderOnDriver;

// The texel must hold one float for each component of the format, since its data goes to
// glTexImage2D as a bare pointer. With texturing off nothing reads it, and it may be empty.
struct UnitSetUp {
    GLint internal;            // 0: the unit's texturing is off
    GLenum format;             // of the texel data
    std::vector<float> texel;  // one texel, as floats
    GLenum mode = GL_MODULATE; // GL_TEXTURE_ENV_MODE
};

// Textures made for a case stay alive until the test ends, and are then deleted together through
// PutBack, which the base class calls on tear-down.
class FixedFunction : public TextureShaderOnDriver {
  protected:
    void SetUnits(const UnitSetUp (&units)[2]) {
        // Unit 1 is set up first so that unit 0 is the active one when the loop ends.
        for (int unit = 1; unit >= 0; --unit) {
            procs().ActiveTextureARB(GL_TEXTURE0 + unit);
            const UnitSetUp& u = units[unit];
            if (u.internal == 0) {
                glDisable(GL_TEXTURE_2D);
                // A unit that is off keeps its old binding and environment mode; with its target
                // disabled neither takes part in fixed-function texturing.
                continue;
            }
            GLuint name = 0;
            glGenTextures(1, &name);
            names_.push_back(name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // One texel is the whole image, so coordinates inside the texture read exactly this
            // value and the expected colours need no filtering.
            glTexImage2D(GL_TEXTURE_2D, 0, u.internal, 1, 1, 0, u.format, GL_FLOAT, u.texel.data());
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(u.mode));
            glEnable(GL_TEXTURE_2D);
        }
    }

    void PutBack() override {
        TextureShaderOnDriver::PutBack();
        glDeleteTextures(static_cast<GLsizei>(names_.size()), names_.data());
        // Emptied so that a second call would not delete the same names again.
        names_.clear();
    }

    std::vector<GLuint> names_;
};

// Every case redefines both units in the same context, so a case also shows that the previous
// one's formats and modes were given up. Arithmetic for the alpha texture: 0.5 from the fragment
// times 0.5 from the texel is 0.25, and the colour stays (0.8, 0.6, 0.4).
TEST_F(FixedFunction, NvEnvironmentsAndFormatsDrawAsTheExtensionsSay) {
    const Color primary = {0.8f, 0.6f, 0.4f, 0.5f};
    const GLint off = 0;
    const struct {
        const char* what;
        UnitSetUp units[2];
        Color expected;
    } kCases[] = {
        {"NONE passes the fragment colour through",
         {{GL_RGBA8, GL_RGBA, {0.25f, 0.5f, 0.75f, 1}, GL_NONE}, {off, GL_RGBA, {}}},
         primary},
        {"NONE, then REPLACE of an RGB texture keeps the fragment's alpha",
         {{GL_RGBA8, GL_RGBA, {0.25f, 0.5f, 0.75f, 1}, GL_NONE},
          {GL_RGB8, GL_RGB, {0.25f, 0.5f, 1}, GL_REPLACE}},
         {0.25f, 0.5f, 1, 0.5f}},
        {"NONE, then MODULATE by an alpha texture leaves the colour",
         {{GL_RGBA8, GL_RGBA, {0.25f, 0.5f, 0.75f, 1}, GL_NONE},
          {GL_ALPHA8, GL_ALPHA, {0.5f}, GL_MODULATE}},
         {0.8f, 0.6f, 0.4f, 0.25f}},
        {"a HILO texture's function is NONE",
         {{GL_HILO16_NV, GL_HILO_NV, {0.25f, 0.75f}}, {off, GL_RGBA, {}}},
         primary},
        {"a DSDT texture's function is NONE",
         {{GL_DSDT8_NV, GL_DSDT_NV, {0.5f, -0.25f}}, {off, GL_RGBA, {}}},
         primary},
        {"a DSDT_MAG texture's function is NONE",
         {{GL_DSDT8_MAG8_NV, GL_DSDT_MAG_NV, {0.5f, -0.25f, 0.75f}}, {off, GL_RGBA, {}}},
         primary},
        {"DSDT_MAG_INTENSITY modulates by its vibrance as an intensity",
         {{GL_DSDT8_MAG8_INTENSITY8_NV, GL_DSDT_MAG_VIB_NV, {0.5f, -0.25f, 0.75f, 0.5f}},
          {off, GL_RGBA, {}}},
         {0.4f, 0.3f, 0.2f, 0.25f}},
        // -0.5 * 0.8 + 0.75 = 0.35: with the product clamped first it would be 0.75.
        {"a signed texture's product is not clamped before the next unit",
         {{GL_SIGNED_RGBA8_NV, GL_RGBA, {-0.5f, 1, -1, 1}},
          {GL_RGBA8, GL_RGBA, {0.75f, 0, 0.5f, 1}, GL_ADD}},
         {0.35f, 0.6f, 0.1f, 0.5f}},
    };
    const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}};
    for (const auto& c : kCases) {
        SetUnits(c.units);
        // A set-up error stops the test here, so that a refused format isn't mistaken for a wrong
        // colour.
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << c.what;
        ExpectColor(Draw(primary, texcoords, 2), c.expected, c.what);
        GLint mode = -1;
        procs().ActiveTextureARB(GL_TEXTURE0);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        // The query must give back what the application set. The HILO and DSDT cases leave the
        // default GL_MODULATE, which is still reported although their texture function is NONE.
        EXPECT_EQ(mode, static_cast<GLint>(c.units[0].mode)) << c.what;
    }
    // Back to the host's own modes and formats, the host's fixed function draws again.
    const UnitSetUp host[2] = {{GL_RGBA8, GL_RGBA, {0.5f, 0.5f, 0.5f, 0.5f}, GL_MODULATE},
                               {off, GL_RGBA, {}}};
    // Here 0.5 times (0.8, 0.6, 0.4, 0.5) gives (0.4, 0.3, 0.2, 0.25).
    SetUnits(host);
    ExpectColor(Draw(primary, texcoords, 2), {0.4f, 0.3f, 0.2f, 0.25f}, "host modulate");
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Fixed function's colour sum still applies in the layer's place: the secondary colour is added
// after a NONE environment.
TEST_F(FixedFunction, TheColourSumFollowsANoneEnvironment) {
    // The texel differs from the primary colour in all of red, green and blue, so a texture that
    // did take part would change the result.
    const UnitSetUp units[2] = {{GL_RGBA8, GL_RGBA, {0.25f, 0.5f, 0.75f, 1}, GL_NONE},
                                {0, GL_RGBA, {}}};
    SetUnits(units);
    const Color texcoord = {0.5f, 0.5f, 0, 1};
    glEnable(GL_COLOR_SUM);
    // Cleared so that the pixel read back can only come from this quad or the clear colour, not
    // from an earlier draw.
    glClear(GL_COLOR_BUFFER_BIT);
    // The sum is (0.5, 0.25, 0) + (0.25, 0.25, 0.5) = (0.75, 0.5, 0.5). Alpha takes no part in it
    // and stays 1.
    fragment_gl::DrawQuad(procs(), {0.5f, 0.25f, 0, 1}, {0.25f, 0.25f, 0.5f, 0}, &texcoord, 1);
    // The context is shared by the whole process, so colour sum is switched off again before later
    // draws.
    glDisable(GL_COLOR_SUM);
    ExpectColor(fragment_gl::ReadCentre(), {0.75f, 0.5f, 0.5f, 1}, "colour sum");
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

} // namespace
