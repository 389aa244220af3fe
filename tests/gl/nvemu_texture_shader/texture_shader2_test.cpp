/*
 * Checks 3D texturing under GL_NV_texture_shader2. The where-read texture turns the sampled
 * position into a colour, so an expected colour names the texel that was hit. The two drawing
 * tests load that texture, set the units' operations, check for GL errors, and then enable texture
 * shaders, draw and query consistency. The other two draw nothing: one expects an error from each
 * refused unit, the other uploads images and reads them back.
 */
#include <gtest/gtest.h>

#include "texture_shader_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fragment_gl::Color;
using texture_shader_gl::ExpectColor;
using texture_shader_gl::TextureShaderOnDriver;

// On the active unit, a 2x2x2 3D texture whose texels tell where it was read: the texel at
// (i, j, k) is (i, j, k) in red, green and blue, alpha 1; nearest.
void WhereRead3DTexture(const fragment_gl::Procs& procs) {
    uint8_t texels[8 * 4];
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                // Texels run along i first, then j, then k, the order glTexImage3D reads them in:
                // texel (1, 0, 1) is number 1 + 0 + 4 = 5, at byte 20.
                uint8_t* t = texels + 4 * (i + 2 * j + 4 * k);
                t[0] = static_cast<uint8_t>(255 * i);
                t[1] = static_cast<uint8_t>(255 * j);
                t[2] = static_cast<uint8_t>(255 * k);
                t[3] = 255;
            }
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_3D, name);
    // Only level 0 is loaded and the default minifying filter wants mipmaps, so without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    procs.TexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

TEST_F(TextureShaderOnDriver, ThreeDTextureOperationProjectsItsCoordinates) {
    // The added spaces let the search match a whole name, even the first or last in the list.
    const std::string extensions =
        " " + std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) + " ";
    ASSERT_NE(extensions.find(" GL_NV_texture_shader2 "), std::string::npos);
    WhereRead3DTexture(procs());
    // Modulating would multiply the texel by the 0.5 primary colour and halve the expected values.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    Operation(0, GL_TEXTURE_3D);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    glEnable(GL_TEXTURE_SHADER_NV);
    // A coordinate below 0.5 picks texel 0, one above it texel 1. In the last case 1.5 / 2 = 0.75
    // and 0.5 / 2 = 0.25 give (1, 1, 0); blue proves the division, since 0.5 undivided would fall
    // in texel 1.
    const struct {
        Color coord, expected;
    } kCases[] = {
        {{0.25f, 0.25f, 0.25f, 1}, {0, 0, 0, 1}},
        {{0.75f, 0.25f, 0.75f, 1}, {1, 0, 1, 1}},
        {{1.5f, 1.5f, 0.5f, 2}, {1, 1, 0, 1}}, // divided by q
    };
    for (const auto& c : kCases) {
        ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, &c.coord, 1), c.expected, "3D");
    }
    GLint consistent = 0;
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, &consistent);
    EXPECT_EQ(consistent, GL_TRUE);
}

// Units 1 and 2 dot their coordinates with unit 0's pass-through colour; unit 3 reads its 3D
// texture at the three dot products.
TEST_F(TextureShaderOnDriver, DotProductTexture3DReadsAtTheThreeDotProducts) {
    procs().ActiveTextureARB(GL_TEXTURE3);
    WhereRead3DTexture(procs());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    procs().ActiveTextureARB(GL_TEXTURE0);
    Operation(0, GL_PASS_THROUGH_NV);
    Operation(1, GL_DOT_PRODUCT_NV);
    Operation(2, GL_DOT_PRODUCT_NV);
    Operation(3, GL_DOT_PRODUCT_TEXTURE_3D_NV);
    for (int unit = 1; unit <= 3; ++unit) {
        ShaderParameter(unit, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
        // The colour enters the dot product as it is; an expanding mapping would turn (1, 0.5,
        // 0.25) into (1, 0, -0.5).
        ShaderParameter(unit, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV, GL_UNSIGNED_IDENTITY_NV);
    }
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    glEnable(GL_TEXTURE_SHADER_NV);
    // Pass-through (1, 0.5, 0.25): dot products pick out the coordinates' weighted sums.
    const Color pass = {1, 0.5f, 0.25f, 1};
    // The second case gives 0.8 * 1 = 0.8, 0.4 * 0.5 = 0.2 and 3 * 0.25 = 0.75, so texel (1, 0,
    // 1). The third sums two terms per unit: 0.4, 0.75 and 0.2, so texel (0, 1, 0).
    const struct {
        Color s1, s2, s3, expected;
    } kCases[] = {
        {{0.2f, 0, 0, 0}, {0, 0.4f, 0, 0}, {0, 0, 0.8f, 0}, {0, 0, 0, 1}},
        {{0.8f, 0, 0, 0}, {0, 0.4f, 0, 0}, {0, 0, 3, 0}, {1, 0, 1, 1}},
        {{0.2f, 0.4f, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.1f, 0, 0.4f, 0}, {0, 1, 0, 1}},
    };
    for (const auto& c : kCases) {
        const Color texcoords[4] = {pass, c.s1, c.s2, c.s3};
        ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 4), c.expected, "dot product 3D");
    }
    procs().ActiveTextureARB(GL_TEXTURE3);
    GLint consistent = 0;
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, &consistent);
    EXPECT_EQ(consistent, GL_TRUE);
    // Unit 0 giving no colour makes the dot products, and so unit 3, inconsistent.
    Operation(0, GL_CULL_FRAGMENT_NV);
    // The query answers for the active unit, and Operation has just left unit 0 active.
    procs().ActiveTextureARB(GL_TEXTURE3);
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, &consistent);
    EXPECT_EQ(consistent, GL_FALSE);
    procs().ActiveTextureARB(GL_TEXTURE0);
}

TEST_F(TextureShaderOnDriver, DotProductTexture3DIsRefusedInTheFirstThreeUnits) {
    for (int unit = 0; unit < 3; ++unit) {
        Operation(unit, GL_DOT_PRODUCT_TEXTURE_3D_NV);
        EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << unit;
    }
}

// 3D images take the NV formats, under the core name and the extension's.
TEST_F(TextureShaderOnDriver, ThreeDImagesTakeTheNvFormats) {
    PFNGLTEXIMAGE3DEXTPROC texImage3DEXT = nullptr;
    fragment_gl::Fetch(texImage3DEXT, "glTexImage3DEXT");
    ASSERT_NE(texImage3DEXT, nullptr);
    // Eight texels of two components; only the first texel is non-zero, and it alone is checked on
    // reading back.
    const float texels[2 * 8] = {0.5f, -0.5f};
    for (GLenum internal : {GLenum(GL_SIGNED_HILO16_NV), GLenum(GL_DSDT8_NV)}) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_3D, name);
        const GLenum format = internal == GL_DSDT8_NV ? GL_DSDT_NV : GL_HILO_NV;
        // The extension's entry point takes the internal format as GLenum, the core one as GLint,
        // hence the cast there. Each format goes through one of the two.
        if (internal == GL_DSDT8_NV) {
            texImage3DEXT(GL_TEXTURE_3D, 0, internal, 2, 2, 2, 0, format, GL_FLOAT, texels);
        } else {
            procs().TexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(internal), 2, 2, 2, 0, format,
                               GL_FLOAT, texels);
        }
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << std::hex << internal;
        GLint got = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &got);
        EXPECT_EQ(got, GLint(internal));
        std::vector<float> all(16);
        glGetTexImage(GL_TEXTURE_3D, 0, format, GL_FLOAT, all.data());
        // The tolerance is one step of a signed 8-bit component, the coarser of the two formats:
        // 0.5 may come back as 64 / 127, about 0.504.
        EXPECT_NEAR(all[0], 0.5f, 1 / 127.0f);
        EXPECT_NEAR(all[1], -0.5f, 1 / 127.0f);
        glDeleteTextures(1, &name);
    }
}

} // namespace
