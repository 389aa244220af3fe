/*
 * Each drawing test sets up texture shader stages, draws a quad through them and compares the
 * colour read at the centre with one worked out by hand or by the combiner reference. The tests
 * run one context through the fixture, which puts back only the operation, environment mode and
 * enables of units 0 to 3, so tests that change some other unit state, such as a scale or a
 * mapping, undo it themselves. Calls that act on the active unit assume unit 0, and a test that
 * selects another unit goes back to 0 before it draws. Discarded fragments show up as the blue
 * that Draw clears to. The last two tests draw nothing and check consistency, errors, queries and
 * attribute groups.
 */
#include <gtest/gtest.h>

#include "texture_shader_fixture.h"

#include "../../support/fragment_reference/combiner_reference.h"

#include <algorithm>
#include <cstring>

namespace {

using fragment_gl::Color;
using fragment_gl::Procs;
using texture_shader_gl::ExpectColor;
using texture_shader_gl::kTolerance;
using texture_shader_gl::TextureShaderOnDriver;
using texture_shader_gl::WhereReadTexture;

// The operation fetches no texture, so the coordinates themselves become the unit's colour, each
// component clamped to [0, 1] on its own. The third case has all four out of range: (2, -3, 1.01,
// -0.01) comes out as (1, 0, 1, 0).
TEST_F(TextureShaderOnDriver, PassThroughGivesTheClampedCoordinates) {
    const struct {
        Color coord, expected;
    } cases[] = {
        {{0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}},
        {{-0.5f, 1.5f, 0, 0.4f}, {0, 1, 0, 0.4f}},
        {{2, -3, 1.01f, -0.01f}, {1, 0, 1, 0}},
    };
    glEnable(GL_TEXTURE_SHADER_NV);
    Operation(0, GL_PASS_THROUGH_NV);
    // Replacing keeps the 0.3 grey primary out of the result. Under GL_MODULATE a coordinate of
    // 0.5 would come out as 0.15.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (const auto& c : cases) {
        ExpectColor(Draw({0.3f, 0.3f, 0.3f, 0.3f}, &c.coord, 1), c.expected, "pass-through");
    }
}

// The same combiner settings are run twice, by the driver in Draw and in software by
// EvaluateCombiners from the settings held in calls.mirror. The two results are compared at five
// positions, then one position is checked against a value worked out by hand.
TEST_F(TextureShaderOnDriver, PassThroughAttenuationSetUp) {
    // Unit 0: the decal; unit 1: the light-space position, squared by the combiners.
    const Color decal = {0.8f, 0.6f, 1, 1};
    const Color light = {1, 0.5f, 0.25f, 1};
    fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, decal);
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_PASS_THROUGH_NV);
    fragment_gl::GlCombiners calls(procs(), 4);
    // The set-up is found in the shared case table by its description, so this string must match
    // the table's text exactly.
    for (int i = 0; i < nvemu_test::kCombinerCaseCount; ++i) {
        if (std::strcmp(nvemu_test::kCombinerCases[i].what, "pass-through attenuation set-up") ==
            0) {
            nvemu_test::kCombinerCases[i].set(calls);
        }
    }
    // An assertion, because comparing colours means nothing once a set-up call has failed.
    ASSERT_EQ(calls.mirror.firstError, GLenum(GL_NO_ERROR));
    glEnable(GL_TEXTURE_SHADER_NV);
    glEnable(GL_REGISTER_COMBINERS_NV);
    // At the centre, half a radius out, on the edge and beyond it.
    const Color positions[] = {{0.5f, 0.5f, 0.5f, 1},
                               {0.75f, 0.5f, 0.5f, 1},
                               {0.5f, 0.1f, 0.7f, 1},
                               {1, 0.5f, 0.5f, 1},
                               {1.4f, -0.2f, 0.5f, 1}};
    for (const Color& p : positions) {
        const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, p};
        const Color got = Draw(light, texcoords, 2);
        nvemu_test::FragmentInputs in;
        in.primary = fragment_gl::Quantize(light);
        in.texture[0] = fragment_gl::Quantize(decal);
        in.texture0Enabled = true;
        // The reference has no texture shader stage, so the clamp that pass-through applies is
        // done here. The last position, (1.4, -0.2), reaches the combiners as (1, 0).
        for (int k = 0; k < 4; ++k) {
            in.texture[1][k] = std::clamp(p[k], 0.0f, 1.0f);
        }
        const Color want = nvemu_test::EvaluateCombiners(calls.mirror.settings, 4, in);
        // The reference result is clamped as well, since the colour read back cannot leave [0, 1].
        ExpectColor(got,
                    {std::clamp(want[0], 0.0f, 1.0f), std::clamp(want[1], 0.0f, 1.0f),
                     std::clamp(want[2], 0.0f, 1.0f), std::clamp(want[3], 0.0f, 1.0f)},
                    "position " + std::to_string(p[0]) + "," + std::to_string(p[1]));
    }
    // The falloff itself: 1 - d^2 at half a radius along x is 0.75.
    const Color half[2] = {{0.5f, 0.5f, 0, 1}, {0.75f, 0.5f, 0.5f, 1}};
    // This check does not use the reference, so it also catches an error that reference and driver
    // share. The position 0.75 expands to 2 * 0.75 - 1 = 0.5, whose square is 0.25; the remaining
    // 0.75 times the decal's red 0.8 and the light's red 1 gives 0.6.
    const Color got = Draw(light, half, 2);
    EXPECT_NEAR(got[0], 0.75f * 0.8f, kTolerance);
}

// Each of the four coordinates is compared with zero under its own mode, and a single failure
// discards the fragment. The zeros in the cases fix the boundary: zero passes GL_GEQUAL. The last
// case sets the fourth mode apart from the others, so q = -1 passes only if that mode is really
// applied to q.
TEST_F(TextureShaderOnDriver, CullFragmentKeepsOrDiscards) {
    const GLenum L = GL_LESS, G = GL_GEQUAL;
    const struct {
        GLint modes[4];
        Color coord;
        bool kept;
    } cases[] = {
        {{G, G, G, G}, {0, 0.5f, 1, 1}, true},   {{G, G, G, G}, {0.5f, -0.25f, 1, 1}, false},
        {{L, G, L, G}, {-1, 0, -0.5f, 1}, true}, {{L, G, L, G}, {0.25f, 0, -0.5f, 1}, false},
        {{G, G, G, L}, {0, 0, 0, -1}, true},
    };
    glEnable(GL_TEXTURE_SHADER_NV);
    // Units 0 and 1 stay at GL_NONE and the culling unit adds no colour of its own, so a kept
    // fragment shows the plain red primary.
    Operation(2, GL_CULL_FRAGMENT_NV);
    const Color red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    for (const auto& c : cases) {
        procs().ActiveTextureARB(GL_TEXTURE2);
        // The modes belong to the active unit and Operation leaves unit 0 active, so unit 2 has to
        // be selected around this call.
        glTexEnviv(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, c.modes);
        procs().ActiveTextureARB(GL_TEXTURE0);
        const Color texcoords[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, c.coord};
        ExpectColor(Draw(red, texcoords, 3), c.kept ? red : blue,
                    "cull " + std::to_string(c.coord[0]) + "," + std::to_string(c.coord[1]));
    }
    // The unit still holds the modes of the last case, whose fourth is GL_LESS while the other
    // three are GL_GEQUAL.
    GLint modes[4] = {};
    procs().ActiveTextureARB(GL_TEXTURE2);
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, modes);
    procs().ActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(modes[3], GLint(GL_LESS));
}

// While texture shaders are on, the operation alone picks the target and the conventional enables
// do not count. A distinct solid colour on each target shows which one was read, and makes the
// exact coordinate unimportant even for the rectangle target, whose coordinates are in texels.
TEST_F(TextureShaderOnDriver, EachOperationFetchesItsOwnTarget) {
    // One unit with a texture on every target, only 2D enabled the conventional way.
    const Color colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    const GLenum targets[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_NV,
                               GL_TEXTURE_CUBE_MAP};
    for (int i = 0; i < 4; ++i) {
        fragment_gl::SolidTexture(procs(), targets[i], colors[i]);
    }
    // This enable is the bait: if it still decided the target, all four operations would return
    // the green of the 2D texture.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const Color primary = {0.4f, 0.4f, 0.4f, 0.4f};
    const Color coord[1] = {{0.5f, 0.5f, 0.5f, 1}};
    glEnable(GL_TEXTURE_SHADER_NV);
    const GLenum ops[4] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_NV,
                           GL_TEXTURE_CUBE_MAP_ARB};
    for (int i = 0; i < 4; ++i) {
        Operation(0, ops[i]);
        ExpectColor(Draw(primary, coord, 1), colors[i], "operation " + std::to_string(i));
    }
    // NONE gives no colour: the environment passes the fragment's colour on.
    Operation(0, GL_NONE);
    ExpectColor(Draw(primary, coord, 1), primary, "none");
    // Off, the conventional enable rules again.
    glDisable(GL_TEXTURE_SHADER_NV);
    // The cube map operation is set while texture shaders are off, and the expected colour is the
    // green 2D texture, not the yellow cube map: a stored operation has no effect until the mode
    // is enabled.
    Operation(0, GL_TEXTURE_CUBE_MAP_ARB);
    ExpectColor(Draw(primary, coord, 1), colors[1], "texture shaders off");
}

// The same operation is kept throughout while the texture goes from incomplete to complete and
// back, so completeness has to be judged afresh for each draw. While it is incomplete, the stage
// passes the primary colour on as GL_NONE would.
TEST_F(TextureShaderOnDriver, AStageWithAnIncompleteTextureActsAsNone) {
    const Color primary = {0.2f, 0.6f, 0.4f, 1};
    const Color coord[1] = {{0.5f, 0.5f, 0, 1}};
    // A 2x2 level alone under the default mipmapped filter: incomplete.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    uint8_t texels[16];
    for (int i = 0; i < 16; ++i) {
        // Only the green byte of each texel is zero, which makes the texture magenta and easy to
        // tell from the primary.
        texels[i] = i % 4 == 1 ? 0 : 255;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    Operation(0, GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_SHADER_NV);
    ExpectColor(Draw(primary, coord, 1), primary, "incomplete");
    // Completing it behind the layer's back takes effect at the next draw.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ExpectColor(Draw(primary, coord, 1), {1, 0, 1, 1}, "complete");
    // Any mipmapped filter needs the 1x1 level that was never given, so the texture is incomplete
    // once more.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    ExpectColor(Draw(primary, coord, 1), primary, "incomplete again");
}

// Pass-through stages feed the environments known colours without any texture, so the expected
// values follow straight from the coordinates. Unit 1 then runs two combine set-ups, the second
// changing only part of the first.
TEST_F(TextureShaderOnDriver, CombineEnvironmentsFollowTheirSettings) {
    // Unit 0 replaces the colour with its coordinates; unit 1 combines its own with it.
    Operation(0, GL_PASS_THROUGH_NV);
    Operation(1, GL_PASS_THROUGH_NV);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    procs().ActiveTextureARB(GL_TEXTURE1);
    const float constant[4] = {0.2f, 0.6f, 1, 0.5f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // Interpolation gives source0 * source2 + source1 * (1 - source2), with the previous alpha,
    // 0.25, as the weight. For red that is 0.9 * 0.25 + 0.2 * 0.75 = 0.375.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    procs().ActiveTextureARB(GL_TEXTURE0);
    glEnable(GL_TEXTURE_SHADER_NV);
    const Color previous = {0.9f, 0.8f, 0.1f, 0.25f}, texture = {0.9f, 0.3f, 0.5f, 0.6f};
    const Color texcoords[2] = {previous, texture};
    Color want;
    for (int k = 0; k < 3; ++k) {
        want[k] = texture[k] * previous[3] + constant[k] * (1 - previous[3]);
    }
    // The alpha sum is 0.6 + (1 - 0.25) = 1.35, so this case also checks that the sum is clamped
    // to 1.
    want[3] = std::min(texture[3] + (1 - previous[3]), 1.0f);
    ExpectColor(Draw({1, 1, 1, 1}, texcoords, 2), want, "interpolate");
    // A dot product of the two units' colours, through the crossbar, scaled by two.
    procs().ActiveTextureARB(GL_TEXTURE1);
    // GL_DOT3_RGBA writes the dot product to alpha as well, so the GL_ADD alpha set-up above no
    // longer counts. Source 0 is still the unit's own texture colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGBA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
    procs().ActiveTextureARB(GL_TEXTURE0);
    float dot = 0;
    // The terms are 0.4 * 0.4, -0.2 * 0.3 and 0 * -0.4, which add up to 0.1. The factor 8 below is
    // the 4 built into the dot product times the RGB scale of 2.
    for (int k = 0; k < 3; ++k) {
        dot += (texture[k] - 0.5f) * (previous[k] - 0.5f);
    }
    // 8 * 0.1: well inside (0, 1), so neither clamp hides a wrong term.
    const float v = std::clamp(8 * dot, 0.0f, 1.0f);
    ExpectColor(Draw({1, 1, 1, 1}, texcoords, 2), {v, v, v, v}, "dot3");
    // PutBack resets the environment mode but not the scale or the combine function, so a scale of
    // 2 left here would brighten any later test that combines on unit 1.
    procs().ActiveTextureARB(GL_TEXTURE1);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    procs().ActiveTextureARB(GL_TEXTURE0);
}

// An alpha-only texture is seen in two ways. The texture environment leaves the fragment's RGB
// alone and uses only the alpha, while the register combiners see a texture register with white in
// RGB. All three draws therefore expect the same colour.
TEST_F(TextureShaderOnDriver, AlphaTexturesReadAsWhiteWithTheirAlpha) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const uint8_t alpha = 64;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &alpha);
    Operation(0, GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_SHADER_NV);
    const Color primary = {0.8f, 0.4f, 0.2f, 1};
    const Color coord[1] = {{0.5f, 0.5f, 0, 1}};
    const float a = 64 / 255.0f;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ExpectColor(Draw(primary, coord, 1), {0.8f, 0.4f, 0.2f, a}, "modulate");
    // GL_ADD tells the two views apart: if the environment added white, red, green and blue would
    // all saturate at 1. Alpha is still multiplied, not added.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    ExpectColor(Draw(primary, coord, 1), {0.8f, 0.4f, 0.2f, a}, "add");
    // Into the combiners as a texture register: (1, 1, 1, A) times the primary colour.
    procs().FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                                 GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
    ExpectColor(Draw(primary, coord, 1), {0.8f, 0.4f, 0.2f, a}, "combiners");
}

// Unit 1 reads its texture at two components of unit 0's colour instead of at its own coordinates.
// The four components of that colour are chosen so that swapping the pair lands on a different
// texel: alpha-red swapped would read green, and green-blue swapped would read blue.
TEST_F(TextureShaderOnDriver, DependentReadsUseThePreviousResult) {
    const Color first = {0.8f, 0.7f, 0.2f, 0.3f};
    fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, first);
    Operation(0, GL_TEXTURE_2D);
    WhereReadAfterUnitZero(1);
    glEnable(GL_TEXTURE_SHADER_NV);
    // Unit 1's own coordinates, (0.9, 0.9), point at the white texel, so a stage that wrongly used
    // them would be noticed.
    const Color coords[2] = {{0.5f, 0.5f, 0, 1}, {0.9f, 0.9f, 0, 1}};
    // (alpha, red) = (0.3, 0.8): column 0, row 1, the blue texel.
    Operation(1, GL_DEPENDENT_AR_TEXTURE_2D_NV);
    ExpectColor(Draw({1, 1, 1, 1}, coords, 2), {0, 0, 1, 1}, "alpha-red");
    // (green, blue) = (0.7, 0.2): column 1, row 0, the green texel.
    Operation(1, GL_DEPENDENT_GB_TEXTURE_2D_NV);
    ExpectColor(Draw({1, 1, 1, 1}, coords, 2), {0, 1, 0, 1}, "green-blue");
}

// Two stages work together: unit 1's dot product becomes s, and unit 2 computes t and does the
// fetch. Each takes the dot product of its own coordinates with unit 0's colour, so unit vectors
// as coordinates simply pick one component. At (0.25, 0.3) the read is column 0, row 0, the red
// texel.
TEST_F(TextureShaderOnDriver, DotProductTexture2DReadsAtTheTwoDotProducts) {
    Operation(0, GL_PASS_THROUGH_NV);
    Operation(1, GL_DOT_PRODUCT_NV);
    Operation(2, GL_DOT_PRODUCT_TEXTURE_2D_NV);
    WhereReadAfterUnitZero(2);
    glEnable(GL_TEXTURE_SHADER_NV);
    // The previous result is (0.25, 0.3, 0.5); unit 1 takes its red, unit 2 its green.
    const Color texcoords[3] = {{0.25f, 0.3f, 0.5f, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    ExpectColor(Draw({1, 1, 1, 1}, texcoords, 3), {1, 0, 0, 1}, "(0.25, 0.3)");
    // Expanded, unit 2's dot product is 2 * 0.3 - 1 = -0.4, which repeats to 0.6: row 1.
    ShaderParameter(2, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV, GL_EXPAND_NORMAL_NV);
    ExpectColor(Draw({1, 1, 1, 1}, texcoords, 3), {0, 0, 1, 1}, "(0.25, -0.4)");
    // PutBack does not reset this mapping, and left expanded it would shift later dot products on
    // unit 2.
    ShaderParameter(2, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV, GL_UNSIGNED_IDENTITY_NV);
}

// Units 1 to 3 each supply one component of the normal N, and the eye vector E comes from the q
// coordinates of the same three units. Unit 3 then fetches along R = 2 * N * (N . E) / (N . N) -
// E. With N along x, the reflection keeps x and negates y and z.
TEST_F(TextureShaderOnDriver, ReflectCubeMapReadsAlongTheReflectedEyeVector) {
    // N = (1, 0, 0) from three dot products with the pass-through colour (1, 0, 0).
    Operation(0, GL_PASS_THROUGH_NV);
    Operation(1, GL_DOT_PRODUCT_NV);
    Operation(2, GL_DOT_PRODUCT_NV);
    Operation(3, GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV);
    procs().ActiveTextureARB(GL_TEXTURE3);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const uint8_t faces[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    // The face targets are consecutive enums in the order +x, -x, +y, -y, +z, -z, and each face
    // has its own colour, so the result names the face that was read.
    for (int face = 0; face < 6; ++face) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, faces[face]);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    procs().ActiveTextureARB(GL_TEXTURE0);
    glEnable(GL_TEXTURE_SHADER_NV);
    const struct {
        float eye[3];
        Color face;
    } cases[] = {
        // E = (1, 0.2, 0.1): R = (1, -0.2, -0.1), the +x face.
        {{1, 0.2f, 0.1f}, {1, 0, 0, 1}},
        // E = (-1, 0.2, 0.1): R = (-1, -0.2, -0.1), the -x face.
        {{-1, 0.2f, 0.1f}, {0, 1, 0, 1}},
        // E = (0.1, 0.3, -2): R = (0.1, -0.3, 2), the +z face.
        {{0.1f, 0.3f, -2}, {0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        // In the third case E itself points at the -z face, which is magenta, so reading along the
        // unreflected vector would fail there.
        const Color texcoords[4] = {
            {1, 0, 0, 1}, {1, 0, 0, c.eye[0]}, {0, 0, 0, c.eye[1]}, {0, 0, 0, c.eye[2]}};
        ExpectColor(Draw({1, 1, 1, 1}, texcoords, 4), c.face,
                    "eye " + std::to_string(c.eye[0]) + "," + std::to_string(c.eye[2]));
    }
}

// Unit 1 computes the dividend and unit 2 the divisor, and the quotient replaces the fragment's
// depth. A quotient outside the range discards the fragment instead of being clamped, since
// clamping would leave red in every case. The cases give 0.5 and 0.9 inside, 1.5 beyond the far
// end and -0.25 before the near end.
TEST_F(TextureShaderOnDriver, DepthReplaceRejectsDepthsOutsideTheRange) {
    Operation(0, GL_PASS_THROUGH_NV);
    Operation(1, GL_DOT_PRODUCT_NV);
    Operation(2, GL_DOT_PRODUCT_DEPTH_REPLACE_NV);
    glEnable(GL_TEXTURE_SHADER_NV);
    const Color red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    // depth = (s1 . c0) / (s2 . c0) with c0 = (1, 0, 0): s1.x / s2.x.
    const struct {
        float dividend, divisor;
        bool kept;
    } cases[] = {{1, 2, true}, {3, 2, false}, {-1, 4, false}, {0.9f, 1, true}};
    for (const auto& c : cases) {
        const Color texcoords[3] = {{1, 0, 0, 1}, {c.dividend, 0, 0, 1}, {c.divisor, 0, 0, 1}};
        ExpectColor(Draw(red, texcoords, 3), c.kept ? red : blue,
                    "depth " + std::to_string(c.dividend / c.divisor));
    }
}

// Consistency is queried step by step as textures and operations are added, so the order of the
// calls matters: each expectation depends on the state built up so far. It covers a stage's own
// texture as well as the stages it reads from.
TEST_F(TextureShaderOnDriver, ConsistencyFollowsTexturesAndDependencies) {
    // Unit 0 is made active again after each query because the texture calls between the checks
    // are meant for unit 0's texture. The starting value of -1 matches neither answer, so a query
    // that writes nothing fails the check.
    auto consistent = [&](int unit) {
        GLint value = -1;
        procs().ActiveTextureARB(GL_TEXTURE0 + unit);
        glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, &value);
        procs().ActiveTextureARB(GL_TEXTURE0);
        return value;
    };
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_DEPENDENT_AR_TEXTURE_2D_NV);
    procs().ActiveTextureARB(GL_TEXTURE1);
    fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, {1, 1, 1, 1});
    procs().ActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(consistent(0), 0) << "no image";
    EXPECT_EQ(consistent(1), 0) << "depends on an inconsistent stage";
    const uint8_t texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // Redefining level 0 as 2x2 makes a 1x1 level 1 necessary. The null pointer leaves the texels
    // undefined, which does no harm as this test never draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(consistent(0), 0) << "mipmapped filter without the smaller levels";
    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(consistent(0), 1) << "complete pyramid";
    // Nothing changed on unit 1 itself; it became consistent because the stage it depends on did.
    EXPECT_EQ(consistent(1), 1);
    Operation(2, GL_OFFSET_TEXTURE_2D_NV);
    EXPECT_EQ(consistent(2), 0) << "offset of a colour texture, not a texture offset one";
    Operation(3, GL_DOT_PRODUCT_NV);
    // This operation needs a dot product stage just before it, which unit 3 provides, so the
    // texture on unit 4 is the only thing left to decide the answer.
    Operation(4, GL_DOT_PRODUCT_TEXTURE_2D_NV);
    EXPECT_EQ(consistent(3), 1) << "dot product of a complete stage";
    EXPECT_EQ(consistent(4), 0) << "its own 2D texture has no image";
    procs().ActiveTextureARB(GL_TEXTURE4);
    fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, {1, 1, 1, 1});
    procs().ActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(consistent(4), 1);
    EXPECT_EQ(consistent(5), 1) << "NONE";
    // Unit 4 lies beyond the units PutBack covers, so its operation has to be cleared here.
    for (int unit = 2; unit <= 4; ++unit) {
        Operation(unit, GL_NONE);
    }
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Refused calls are each followed by a check of the error they raise, which also clears it for the
// next one. The second half checks which attribute groups save the enable and the operation.
TEST_F(TextureShaderOnDriver, ErrorsQueriesAndAttributeGroups) {
    GLint value = -1;
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_DEPENDENT_GB_TEXTURE_2D_NV);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "dependent in unit 0";
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_MODULATE);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM)) << "not an operation";
    // Consistency is computed by the implementation and can only be queried, so setting it is an
    // invalid enum.
    glTexEnvf(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, 1);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM));
    // Vector parameters have no scalar form; the one value given is all that may be read.
    GLint modes[4] = {};
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, modes);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, GL_GEQUAL);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM)) << "scalar cull modes";
    glTexEnvf(GL_TEXTURE_SHADER_NV, GL_CONST_EYE_NV, 1);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM)) << "scalar eye vector";
    GLint after[4] = {};
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_CULL_MODES_NV, after);
    EXPECT_TRUE(std::equal(modes, modes + 4, after)) << "a refused call changes no state";
    // Both refused operations above were aimed at this unit, which must still have its initial
    // one.
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, &value);
    EXPECT_EQ(value, GLint(GL_NONE));
    procs().ActiveTextureARB(GL_TEXTURE2);
    // A stage may only take its input from a lower-numbered unit, so unit 2 cannot name itself.
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE2_ARB);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION));
    // The float entry points must carry enums unharmed. Values of this size are far below 2^24, so
    // a float holds them exactly and the comparison can be exact.
    glTexEnvf(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, float(GL_TEXTURE1_ARB));
    float previous = 0;
    glGetTexEnvfv(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, &previous);
    EXPECT_EQ(previous, float(GL_TEXTURE1_ARB));
    // The texture environment gains NONE.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_NONE);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GLint(GL_NONE));
    // Setting an ordinary mode afterwards shows that GL_NONE can be left again.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GLint(GL_DECAL));
    procs().ActiveTextureARB(GL_TEXTURE0);

    EXPECT_EQ(glIsEnabled(GL_TEXTURE_SHADER_NV), GL_FALSE);
    // The texture group covers both the enable and the unit's operation, so the pop has to bring
    // back both.
    glPushAttrib(GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_SHADER_NV);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_PASS_THROUGH_NV);
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_SHADER_NV, &on);
    EXPECT_EQ(on, GL_TRUE);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_SHADER_NV), GL_FALSE);
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, &value);
    EXPECT_EQ(value, GLint(GL_NONE));
    // The enable group covers only the enable. After the pop the mode is off again, but the cull
    // operation set in between stays, and PutBack clears it after the test.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_SHADER_NV);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, GL_CULL_FRAGMENT_NV);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_SHADER_NV), GL_FALSE);
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_OPERATION_NV, &value);
    EXPECT_EQ(value, GLint(GL_CULL_FRAGMENT_NV));
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

} // namespace
