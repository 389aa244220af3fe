/*
 * Checks the HILO formats and the operations of GL_NV_texture_shader3. Unit 0 supplies a constant
 * texel, and unit 1 either turns it into a read position in the where-read texture or takes its
 * dot product with its own coordinates. The colour drawn therefore shows the value unit 1
 * computed. Setup relies on the active unit: the helpers that take a unit number leave unit 0
 * active, so the textures made next are bound there.
 */
#include <gtest/gtest.h>

#include "texture_shader_fixture.h"

#include <string>
#include <vector>

namespace {

using fragment_gl::Color;
using texture_shader_gl::ExpectColor;
using texture_shader_gl::TextureShaderOnDriver;
using texture_shader_gl::WhereReadTexture;

// Binds a new 1x1 texture on the active unit, so with nearest filtering any coordinates give
// exactly this (hi, lo) pair.
void HiloTexture(GLenum internal, float hi, float lo) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const float texel[2] = {hi, lo};
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), 1, 1, 0, GL_HILO_NV, GL_FLOAT,
                 texel);
}

TEST_F(TextureShaderOnDriver, ThirdRevisionIsOfferedWithItsHiloFormats) {
    const std::string extensions =
        " " + std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) + " ";
    ASSERT_NE(extensions.find(" GL_NV_texture_shader3 "), std::string::npos);
    HiloTexture(GL_SIGNED_HILO8_NV, -0.25f, 0.5f);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    GLint internal = 0, size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HI_SIZE_NV, &size);
    EXPECT_EQ(internal, GLint(GL_SIGNED_HILO8_NV));
    EXPECT_EQ(size, 16) << "filtered and kept at 16 bits";
    float got[2] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_HILO_NV, GL_FLOAT, got);
    // One step at 16 bits. Storage at 8 bits would fail: -0.25 * 127 rounds to -32, which reads
    // back as about -0.252.
    EXPECT_NEAR(got[0], -0.25f, 1 / 32767.0f);
    EXPECT_NEAR(got[1], 0.5f, 1 / 32767.0f);
}

// Unit 0 an unsigned HILO texture; unit 1 reads the where-read texture at (hi, lo).
TEST_F(TextureShaderOnDriver, DependentHiloReadsAtHiAndLo) {
    // The pair (0.75, 0.25) falls in the right column of the bottom row, which is green.
    const struct {
        float hi, lo;
        Color expected;
    } kCases[] = {
        {0.25f, 0.25f, {1, 0, 0, 1}}, {0.75f, 0.25f, {0, 1, 0, 1}}, {0.25f, 0.75f, {0, 0, 1, 1}}};
    WhereReadAfterUnitZero(1);
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_DEPENDENT_HILO_TEXTURE_2D_NV);
    glEnable(GL_TEXTURE_SHADER_NV);
    for (const auto& c : kCases) {
        HiloTexture(GL_HILO8_NV, c.hi, c.lo);
        // Unit 1's own coordinates stay at (0, 0), the red texel, so green and blue can only come
        // from reading at (hi, lo).
        const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, {0, 0, 0, 1}};
        ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 2), c.expected, "dependent HILO");
    }
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Unit 0 a signed HILO texture; unit 1 reads at (s/q, t/q) + M (hi, lo).
TEST_F(TextureShaderOnDriver, ProjectiveHiloOffsetDividesByQ) {
    procs().ActiveTextureARB(GL_TEXTURE1);
    WhereReadTexture();
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
    // With the identity matrix the offset is (hi, lo) itself, here (0.25, 0).
    const float identity[4] = {1, 0, 0, 1};
    glTexEnvfv(GL_TEXTURE_SHADER_NV, GL_OFFSET_TEXTURE_MATRIX_NV, identity);
    procs().ActiveTextureARB(GL_TEXTURE0);
    HiloTexture(GL_SIGNED_HILO16_NV, 0.25f, 0);
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_OFFSET_HILO_PROJECTIVE_TEXTURE_2D_NV);
    glEnable(GL_TEXTURE_SHADER_NV);
    // (0.6, 0.6) / 2 + (0.25, 0) = (0.55, 0.3): green; without the division (0.85, 0.6), white.
    const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, {0.6f, 0.6f, 0, 2}};
    // Green needs the offset as well as the division: (0.6, 0.6) / 2 alone is (0.3, 0.3), the red
    // texel.
    ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 2), {0, 1, 0, 1}, "projective offset");
    // Only the operation changes; the same coordinates and texture now give another texel, so q is
    // what separates the two results.
    Operation(1, GL_OFFSET_HILO_TEXTURE_2D_NV);
    ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 2), {1, 1, 1, 1}, "affine offset");
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureShaderOnDriver, DotProductPassThroughGivesTheClampedDotProduct) {
    fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, {0.5f, 0.25f, 1, 1});
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_DOT_PRODUCT_PASS_THROUGH_NV);
    procs().ActiveTextureARB(GL_TEXTURE1);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
    // Unsigned identity keeps the texel at (0.5, 0.25, 1). Expanded to (0, -0.5, 1) it would give
    // 0.4 * 0 - 0.4 * 0.5 + 0.2 * 1 = 0 instead of 0.5.
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
              GL_UNSIGNED_IDENTITY_NV);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    procs().ActiveTextureARB(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_NONE);
    glEnable(GL_TEXTURE_SHADER_NV);
    const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, {0.4f, 0.4f, 0.2f, 0}};
    const float dot = 0.4f * 0.5f + 0.4f * 0.25f + 0.2f * 1; // 0.5
    // The primary colour is zero, so the 0.5 in all four components, alpha included, has to come
    // from unit 1.
    ExpectColor(Draw({0, 0, 0, 0}, texcoords, 2), {dot, dot, dot, dot}, "dot product");
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

} // namespace
