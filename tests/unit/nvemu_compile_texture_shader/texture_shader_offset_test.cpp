/*
 * Runs small texture shader set-ups through the fragment program generator and an ARB fragment
 * program interpreter, and compares the texture reads, final colour, kill flag and depth with
 * values worked out by formula. The rendering tests go through one helper, which sets the shader
 * state, computes consistency, builds the key, generates the program text and interprets it with a
 * sampling callback that logs each read. Unit 0 normally supplies the previous result and a later
 * unit consumes it, so the second logged read shows the coordinates that the operation computed.
 * The last two tests skip the generator and check only which settings are accepted and which
 * stages count as consistent.
 */
#include "../../support/fragment_reference/arbfp_interpreter.h"

#include "../../support/test_names.h"

#include "compile/fragment_program/generator.h"
#include "compile/texture_shader/stage_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using nvemu_test::Color;

// Fixes the length of the arrays given to RunShaders; arrays passed to nvemu are sized by
// kMaxShaderUnits instead, and only their first kUnits entries matter here.
constexpr int kUnits = 4;

// One texture read as the interpreter reported it, with the coordinate as the program computed it.
struct Fetch {
    int unit;
    std::string target;
    Color coord;
};

// Reads are kept in execution order, so tests take index 0 as unit 0's own read and index 1 as the
// read of the operation under test. Stages that fetch nothing leave no entry, so the index is not
// a unit number.
struct ShaderRun {
    std::vector<Fetch> fetches;
    nvemu_test::ProgramResult result;
};

// Texture shaders on, combiners off, every unit replacing the colour and reading unit 0 as its
// previous input; unit i's texture holds
// `formats[i]` and gives `texels[i]` wherever it is read.
ShaderRun RunShaders(const GLenum (&ops)[kUnits], const GLenum (&formats)[kUnits],
                     const Color (&texels)[kUnits], nvemu_test::ProgramInputs in,
                     GLenum mapping = GL_UNSIGNED_IDENTITY_NV) {
    nvemu::TextureShaderSettings s;
    for (int unit = 0; unit < kUnits; ++unit) {
        // The setter takes its value through a pointer to double, so the enumerants are copied
        // into doubles first; they are small integers and convert exactly.
        const double op = ops[unit], previous = GL_TEXTURE0_ARB, m = mapping;
        EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_SHADER_OPERATION_NV, &op, false,
                                             nvemu::kTextureShader3),
                  GLenum(GL_NO_ERROR));
        // Unit 0 has no earlier stage to read. All later units point at unit 0 rather than at
        // their neighbour, so that in a dot product chain unit 2 still works on unit 0's result
        // and not on unit 1's.
        if (unit > 0) {
            nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_PREVIOUS_TEXTURE_INPUT_NV, &previous,
                                       false);
        }
        nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV, &m,
                                   false, nvemu::kTextureShader3);
    }
    // Entries beyond kUnits stay zero.
    GLenum shaderFormats[nvemu::kMaxShaderUnits] = {};
    nvemu::ConventionalState conventional;
    // The formats are needed twice: the consistency check judges the previous result's type by
    // them, and the conventional state carries them into the key from which the program is
    // generated.
    for (int unit = 0; unit < kUnits; ++unit) {
        shaderFormats[unit] = formats[unit];
        conventional.shaderFormat[unit] = formats[unit];
        conventional.envMode[unit] = GL_REPLACE;
    }
    // Left uninitialised, so ComputeConsistency must run before the loop and the key builder read
    // it.
    bool consistent[nvemu::kMaxShaderUnits];
    nvemu::ComputeConsistency(s, kUnits, nullptr, consistent, shaderFormats);
    // Checked before generating, so that a wrong set-up is reported per unit instead of showing up
    // only as a puzzling colour or a missing fetch.
    for (int unit = 0; unit < kUnits; ++unit) {
        EXPECT_TRUE(consistent[unit]) << "unit " << unit;
    }
    const nvemu::CombinerSettings combiners;
    const std::string text = nvemu::GenerateFragmentProgram(
        nvemu::BuildFragmentKey(combiners, false, s, true, consistent, conventional, kUnits));
    ShaderRun run;
    // The callback goes into the by-value copy of the inputs and refers to run and texels, so it
    // may be called only while this function is active. It logs the coordinate and returns the
    // unit's fixed texel whatever the coordinate is, which keeps coordinate checks and colour
    // checks independent.
    in.sample = [&](int unit, const std::string& target, const Color& coord) {
        run.fetches.push_back({unit, target, coord});
        return texels[unit];
    };
    run.result = nvemu_test::RunProgram(text, in);
    // The program text is added to the message because a parse or run error is hard to place
    // without it.
    EXPECT_TRUE(run.result.ok) << run.result.error << "\n" << text;
    return run;
}

// Compares all four components, alpha included; the label tells which case failed when called from
// a loop.
void ExpectNear(const Color& got, const Color& want, const std::string& what) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k], want[k], 1e-5) << what << " component " << k;
    }
}

// Offset texture 2D and rectangle: (s, t) perturbed by the matrix times (ds, dt), no division
// by q; the DSDT stage gives no colour, so the last replace shows the offset fetch.
TEST(GeneratedOffsetTextures, PerturbTheCoordinatesByTheMatrix) {
    // Both targets share the same arithmetic, so only the expected target name differs.
    for (GLenum op : {GL_OFFSET_TEXTURE_2D_NV, GL_OFFSET_TEXTURE_RECTANGLE_NV}) {
        nvemu_test::ProgramInputs in;
        // The q of 2 is there to expose a division: with one, s would start from 0.125 instead of
        // 0.25.
        in.texcoord[1] = {0.25f, 0.75f, 0.5f, 2.0f};
        // Local parameters are laid out per unit from a base index, so + 1 addresses unit 1. The
        // four values differ so that a transposed matrix gives other coordinates.
        in.local[nvemu::kLocalOffsetMatrix + 1] = {0.5f, -0.25f, 2.0f, 1.5f}; // a1 a2 a3 a4
        const Color dsdt = {0.4f, -0.6f, 0, 1};
        const Color texel = {0.1f, 0.2f, 0.3f, 0.4f};
        const ShaderRun run =
            RunShaders({GL_TEXTURE_2D, op, GL_NONE, GL_NONE},
                       {GL_DSDT_NV, GL_RGBA, GL_RGBA, GL_RGBA}, {dsdt, texel, {}, {}}, in);
        // Fatal, because the lines below index the second read.
        ASSERT_EQ(run.fetches.size(), 2u);
        EXPECT_EQ(run.fetches[1].target, op == GL_OFFSET_TEXTURE_2D_NV ? "2D" : "RECT");
        // a1 and a3 act on s, a2 and a4 on t: s = 0.25 + 0.2 - 1.2 = -0.75 and t = 0.75 - 0.1 -
        // 0.9 = -0.25.
        const float s = 0.25f + 0.5f * 0.4f + 2.0f * -0.6f;
        const float t = 0.75f + -0.25f * 0.4f + 1.5f * -0.6f;
        EXPECT_NEAR(run.fetches[1].coord[0], s, 1e-6);
        EXPECT_NEAR(run.fetches[1].coord[1], t, 1e-6);
        ExpectNear(run.result.color, texel, "offset fetch");
    }
}

// The scale variants multiply the colour (not alpha) by clamp(bias + scale * mag, 0, 1).
TEST(GeneratedOffsetTextures, ScaleTheColourByTheMagnitude) {
    // The rows cover scale alone (0 + 1 * 0.5 = 0.5), scale with bias (0.25 + 0.5 * 0.5 = 0.5),
    // the upper clamp (2 * 0.8 = 1.6 gives 1) and the lower clamp (-0.5 + 0.2 = -0.3 gives 0).
    const struct {
        float mag, scale, bias, factor;
    } kCases[] = {{0.5f, 1.0f, 0.0f, 0.5f},
                  {0.5f, 0.5f, 0.25f, 0.5f},
                  {0.8f, 2.0f, 0.0f, 1.0f},
                  {0.2f, 1.0f, -0.5f, 0.0f}};
    for (const auto& c : kCases) {
        nvemu_test::ProgramInputs in;
        // An identity matrix together with zero ds and dt leaves the coordinates alone, so only
        // the scaling is under test.
        in.local[nvemu::kLocalOffsetMatrix + 1] = {1, 0, 0, 1};
        // Scale sits in the first component and bias in the second.
        in.local[nvemu::kLocalOffsetScale + 1] = {c.scale, c.bias, 0, 0};
        const Color texel = {0.8f, 0.6f, 0.4f, 0.5f};
        const ShaderRun run = RunShaders(
            {GL_TEXTURE_2D, GL_OFFSET_TEXTURE_2D_SCALE_NV, GL_NONE, GL_NONE},
            {GL_DSDT_MAG_NV, GL_RGBA, GL_RGBA, GL_RGBA}, {{0, 0, c.mag, 1}, texel, {}, {}}, in);
        ExpectNear(run.result.color,
                   {texel[0] * c.factor, texel[1] * c.factor, texel[2] * c.factor, texel[3]},
                   "scaled offset");
    }
}

// The dot products read HILO results as (hi, lo, 1), or (hi, lo, sqrt(1 - hi^2 - lo^2)) when
// signed, and signed colours without the unsigned mapping.
TEST(GeneratedDotProducts, HiloAndSignedResultsTakeTheirOwnThirdComponent) {
    const Color hilo = {0.6f, -0.3f, 0, 1};
    // sqrt(0.55), about 0.742: the third component rebuilt from hi = 0.6 and lo = -0.3.
    const float z = std::sqrt(1 - 0.36f - 0.09f);
    const Color rgb = {0.2f, -0.5f, 0.7f, 1};
    const struct {
        const char* what;
        GLenum format;
        Color texel;
        // The fourth component is never used, since the dot product below takes three.
        Color previous; // what the dot products take
    } kCases[] = {{"unsigned HILO", GL_HILO_NV, {0.6f, 0.3f, 0, 1}, {0.6f, 0.3f, 1, 0}},
                  {"signed HILO", GL_SIGNED_HILO_NV, hilo, {0.6f, -0.3f, z, 0}},
                  {"signed colour", GL_SIGNED_RGB_NV, rgb, rgb}};
    for (const auto& c : kCases) {
        nvemu_test::ProgramInputs in;
        // Both third coordinates are nonzero, so a wrong third component shifts s and t alike. For
        // unsigned HILO, s = 0.3 + 0.075 + 2 = 2.375 and, from the next line, t = -0.6 + 0.225 +
        // 0.5 = 0.125.
        in.texcoord[1] = {0.5f, 0.25f, 2, 0};
        in.texcoord[2] = {-1, 0.75f, 0.5f, 0};
        // The expand mapping would turn a colour c into 2c - 1, for example 0.2 into -0.6, so
        // passing it here proves that signed colours and HILO values bypass it.
        const ShaderRun run =
            RunShaders({GL_TEXTURE_2D, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_TEXTURE_2D_NV, GL_NONE},
                       {c.format, GL_RGBA, GL_RGBA, GL_RGBA},
                       {c.texel, {}, {0.5f, 0.5f, 0.5f, 0.5f}, {}}, in, GL_EXPAND_NORMAL_NV);
        // Unit 1 only computes a dot product and reads no texture, so the second read belongs to
        // unit 2: its s comes from unit 1's dot product and its t from its own.
        ASSERT_EQ(run.fetches.size(), 2u) << c.what;
        auto dot = [&](const Color& coord) {
            return coord[0] * c.previous[0] + coord[1] * c.previous[1] + coord[2] * c.previous[2];
        };
        EXPECT_NEAR(run.fetches[1].coord[0], dot(in.texcoord[1]), 1e-5) << c.what;
        EXPECT_NEAR(run.fetches[1].coord[1], dot(in.texcoord[2]), 1e-5) << c.what;
        // A HILO stage gives no colour: the replace of unit 2 is what shows.
        ExpectNear(run.result.color, {0.5f, 0.5f, 0.5f, 0.5f}, c.what);
    }
}

// A texture offset texture with an intensity gives its vibrance as the colour.
TEST(GeneratedOffsetTextures, VibranceIsTheColourOfAnIntensityTextureOffset) {
    // The four texel components differ, so a result of 0.75 throughout can only come from the last
    // one.
    const ShaderRun run =
        RunShaders({GL_TEXTURE_2D, GL_NONE, GL_NONE, GL_NONE},
                   {GL_DSDT_MAG_INTENSITY_NV, GL_RGBA, GL_RGBA, GL_RGBA},
                   {{-0.5f, 0.5f, 0.25f, 0.75f}, {}, {}, {}}, nvemu_test::ProgramInputs{});
    ExpectNear(run.result.color, {0.75f, 0.75f, 0.75f, 0.75f}, "vibrance");
}

// The third revision's operations against their formulas: unit 0 gives `texel`, unit 1 runs
// the operation on it and fetches `fetched` where it reads.
struct Revision3Case {
    const char* what;
    GLenum op;
    GLenum format; // of unit 0's texture
    Color texel;
    Color texcoord; // of unit 1
    GLenum mapping;
    // Null also makes the test expect a single read, the one of unit 0.
    const char* target; // what unit 1 fetches, null for none
    Color coord;        // where (the components the target reads)
    Color color;        // the final colour (unit 1 replaces)
};

// Four different values, so a swapped or scaled component shows. Defined ahead of the table
// because the table copies it during initialisation.
const Color kFetched = {0.1f, 0.3f, 0.5f, 0.7f};

// The coordinates are written out with the matrix (2, 0.5, 3, 0.25) that the test body sets, so
// the two must change together. Projective rows divide by q first: (1, 0.5) / 2 gives (0.5, 0.25),
// then s = 0.5 + 0.8 - 0.6 = 0.7 and t = 0.25 + 0.2 - 0.05 = 0.4. An unsigned colour is expanded
// for the cube map, 0.25 to -0.5, while a signed one is used as it is. Forcing blue to one gives
// 0.25 + 0.25 + 0.3 = 0.8, where the texel's own blue would give 0.5.
const Revision3Case kRevision3[] = {
    {"offset projective 2D",
     GL_OFFSET_PROJECTIVE_TEXTURE_2D_NV,
     GL_DSDT_NV,
     {0.4f, -0.2f, 0, 1},
     {1, 0.5f, 0, 2},
     GL_UNSIGNED_IDENTITY_NV,
     "2D",
     {0.5f + 0.4f * 2 - 0.2f * 3, 0.25f + 0.4f * 0.5f - 0.2f * 0.25f},
     kFetched},
    {"offset projective rectangle scale",
     GL_OFFSET_PROJECTIVE_TEXTURE_RECTANGLE_SCALE_NV,
     GL_DSDT_MAG_NV,
     {0.4f, -0.2f, 0.5f, 1},
     {4, 2, 0, 4},
     GL_UNSIGNED_IDENTITY_NV,
     "RECT",
     {1 + 0.4f * 2 - 0.2f * 3, 0.5f + 0.4f * 0.5f - 0.2f * 0.25f},
     {0.05f, 0.15f, 0.25f, 0.7f}},
    {"offset HILO 2D",
     GL_OFFSET_HILO_TEXTURE_2D_NV,
     GL_SIGNED_HILO_NV,
     {-0.5f, 0.25f, 0, 1},
     {0.5f, 0.5f, 0, 2},
     GL_UNSIGNED_IDENTITY_NV,
     "2D",
     {0.5f - 0.5f * 2 + 0.25f * 3, 0.5f - 0.5f * 0.5f + 0.25f * 0.25f},
     kFetched},
    {"offset HILO projective rectangle",
     GL_OFFSET_HILO_PROJECTIVE_TEXTURE_RECTANGLE_NV,
     GL_SIGNED_HILO_NV,
     {-0.5f, 0.25f, 0, 1},
     {2, 1, 0, 2},
     GL_UNSIGNED_IDENTITY_NV,
     "RECT",
     {1 - 0.5f * 2 + 0.25f * 3, 0.5f - 0.5f * 0.5f + 0.25f * 0.25f},
     kFetched},
    {"dependent HILO 2D",
     GL_DEPENDENT_HILO_TEXTURE_2D_NV,
     GL_HILO_NV,
     {0.75f, 0.125f, 0, 1},
     {},
     GL_UNSIGNED_IDENTITY_NV,
     "2D",
     {0.75f, 0.125f},
     kFetched},
    {"dependent RGB 3D",
     GL_DEPENDENT_RGB_TEXTURE_3D_NV,
     GL_RGBA,
     {0.2f, 0.4f, 0.6f, 1},
     {},
     GL_UNSIGNED_IDENTITY_NV,
     "3D",
     {0.2f, 0.4f, 0.6f},
     kFetched},
    {"dependent RGB cube map of an unsigned colour",
     GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV,
     GL_RGBA,
     {0.25f, 1, 0.5f, 1},
     {},
     GL_UNSIGNED_IDENTITY_NV,
     "CUBE",
     {-0.5f, 1, 0},
     kFetched},
    {"dependent RGB cube map of a signed colour",
     GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV,
     GL_SIGNED_RGBA_NV,
     {-0.25f, 1, 0.5f, 1},
     {},
     GL_UNSIGNED_IDENTITY_NV,
     "CUBE",
     {-0.25f, 1, 0.5f},
     kFetched},
    {"dot product pass through",
     GL_DOT_PRODUCT_PASS_THROUGH_NV,
     GL_RGBA,
     {0.5f, 0.25f, 1, 1},
     {0.5f, 1, 0.2f, 0},
     GL_UNSIGNED_IDENTITY_NV,
     nullptr,
     {},
     {0.7f, 0.7f, 0.7f, 0.7f}},
    {"dot product pass through clamps",
     GL_DOT_PRODUCT_PASS_THROUGH_NV,
     GL_RGBA,
     {1, 1, 1, 1},
     {1, 1, 0, 0},
     GL_UNSIGNED_IDENTITY_NV,
     nullptr,
     {},
     {1, 1, 1, 1}},
    {"dot product texture 1D",
     GL_DOT_PRODUCT_TEXTURE_1D_NV,
     GL_RGBA,
     {0.5f, 0.25f, 1, 1},
     {0.5f, 1, 0.2f, 0},
     GL_UNSIGNED_IDENTITY_NV,
     "1D",
     {0.7f},
     kFetched},
    {"blue forced to one",
     GL_DOT_PRODUCT_PASS_THROUGH_NV,
     GL_RGBA,
     {0.5f, 0.25f, 0, 1},
     {0.5f, 1, 0.3f, 0},
     GL_FORCE_BLUE_TO_ONE_NV,
     nullptr,
     {},
     {0.8f, 0.8f, 0.8f, 0.8f}},
};

class Revision3 : public ::testing::TestWithParam<Revision3Case> {};

TEST_P(Revision3, FollowsTheFormula) {
    const Revision3Case& c = GetParam();
    nvemu_test::ProgramInputs in;
    in.texcoord[1] = c.texcoord;
    in.local[nvemu::kLocalOffsetMatrix + 1] = {2, 0.5f, 3, 0.25f};
    // With scale 1 and bias 0 the factor equals the magnitude, so a magnitude of 0.5 halves red,
    // green and blue of the fetched colour and keeps alpha at 0.7.
    in.local[nvemu::kLocalOffsetScale + 1] = {1, 0, 0, 0};
    const ShaderRun run =
        RunShaders({GL_TEXTURE_2D, c.op, GL_NONE, GL_NONE}, {c.format, GL_RGBA, GL_RGBA, GL_RGBA},
                   {c.texel, kFetched, {}, {}}, in, c.mapping);
    // Fatal, as the second read is indexed below whenever a target is expected.
    ASSERT_EQ(run.fetches.size(), c.target ? 2u : 1u) << c.what;
    if (c.target) {
        EXPECT_EQ(run.fetches[1].target, c.target) << c.what;
        // Only the components that the target reads are compared, because the table leaves the
        // others at zero without claiming anything about them.
        const int components = std::string(c.target) == "1D"     ? 1
                               : std::string(c.target) == "2D"   ? 2
                               : std::string(c.target) == "RECT" ? 2
                                                                 : 3;
        for (int k = 0; k < components; ++k) {
            EXPECT_NEAR(run.fetches[1].coord[k], c.coord[k], 1e-5) << c.what << " " << k;
        }
    }
    ExpectNear(run.result.color, c.color, c.what);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Revision3Case.
void PrintTo(const Revision3Case& c, std::ostream* out) {
    *out << c.what;
}

// GoogleTest needs unique test names made of letters, digits and underscores; the descriptions
// contain spaces and cannot serve unchanged.
INSTANTIATE_TEST_SUITE_P(TextureShader3, Revision3, ::testing::ValuesIn(kRevision3),
                         NamedAsPrinted());

TEST(GeneratedTextureShader3, AffineDepthReplaceWritesTheDotProductOrRejects) {
    // Two depths inside the range and one beyond each end.
    for (const float depth : {0.25f, 0.75f, -0.1f, 1.5f}) {
        nvemu_test::ProgramInputs in;
        // Unit 0's texel is (1, 0, 0), so the dot product is simply this first coordinate.
        in.texcoord[1] = {depth, 0, 0, 0};
        const ShaderRun run =
            RunShaders({GL_TEXTURE_2D, GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV, GL_NONE, GL_NONE},
                       {GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA}, {{1, 0, 0, 1}, {}, {}, {}}, in);
        const bool inside = depth >= 0 && depth <= 1;
        EXPECT_EQ(run.result.killed, !inside) << depth;
        // A killed fragment has no depth worth comparing.
        if (inside) {
            EXPECT_TRUE(run.result.depthWritten);
            EXPECT_NEAR(run.result.depth, depth, 1e-6);
        }
    }
}

TEST(TextureShader3State, OperationsAndTheMappingExistOnlyWithTheThirdRevision) {
    // Steps through the enumerants by number, so it relies on the third revision's operations
    // being contiguous; a gap would fail the last expectation in the loop.
    for (GLenum op = GL_OFFSET_PROJECTIVE_TEXTURE_2D_NV;
         op <= GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV; ++op) {
        // Fresh settings for each operation keep one accepted value from influencing the next.
        nvemu::TextureShaderSettings s;
        const double v = op;
        EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, 1, GL_SHADER_OPERATION_NV, &v, false,
                                             nvemu::kTextureShader2),
                  GLenum(GL_INVALID_ENUM))
            << std::hex << op;
        // In unit 0 the value itself is known, but these operations need a previous stage, hence a
        // different error from the one for an unknown enumerant.
        EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, 0, GL_SHADER_OPERATION_NV, &v, false,
                                             nvemu::kTextureShader3),
                  GLenum(GL_INVALID_OPERATION))
            << "unit 0: " << std::hex << op;
        EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, 1, GL_SHADER_OPERATION_NV, &v, false,
                                             nvemu::kTextureShader3),
                  GLenum(GL_NO_ERROR))
            << std::hex << op;
    }
    // The same split for the mapping: refused under the second revision, accepted under the third.
    nvemu::TextureShaderSettings s;
    const double blue = GL_FORCE_BLUE_TO_ONE_NV;
    EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, 1, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
                                         &blue, false, nvemu::kTextureShader2),
              GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, 1, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
                                         &blue, false, nvemu::kTextureShader3),
              GLenum(GL_NO_ERROR));
}

// Consistency of the third revision's operations in unit 2 after unit 1's texture.
TEST(TextureShader3State, ConsistencyFollowsThePreviousResultType) {
    const struct {
        const char* what;
        GLenum op;
        GLenum previousFormat;
        bool consistent;
    } kCases[] = {
        {"HILO offset of signed HILO", GL_OFFSET_HILO_TEXTURE_2D_NV, GL_SIGNED_HILO_NV, true},
        {"HILO offset of unsigned HILO", GL_OFFSET_HILO_TEXTURE_2D_NV, GL_HILO_NV, false},
        {"HILO offset of ds, dt", GL_OFFSET_HILO_PROJECTIVE_TEXTURE_2D_NV, GL_DSDT_NV, false},
        {"projective offset of ds, dt", GL_OFFSET_PROJECTIVE_TEXTURE_2D_NV, GL_DSDT_NV, true},
        {"projective scale without a magnitude", GL_OFFSET_PROJECTIVE_TEXTURE_2D_SCALE_NV,
         GL_DSDT_NV, false},
        {"dependent HILO of unsigned HILO", GL_DEPENDENT_HILO_TEXTURE_2D_NV, GL_HILO_NV, true},
        {"dependent HILO of signed HILO", GL_DEPENDENT_HILO_TEXTURE_2D_NV, GL_SIGNED_HILO_NV,
         false},
        {"dependent 3D of a signed colour", GL_DEPENDENT_RGB_TEXTURE_3D_NV, GL_SIGNED_RGBA_NV,
         false},
        {"dependent cube map of a signed colour", GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV,
         GL_SIGNED_RGBA_NV, true},
        {"dependent cube map of HILO", GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV, GL_HILO_NV, false},
        {"dot product 1D of ds, dt", GL_DOT_PRODUCT_TEXTURE_1D_NV, GL_DSDT_NV, false},
        {"dot product pass through of HILO", GL_DOT_PRODUCT_PASS_THROUGH_NV, GL_HILO_NV, true},
    };
    for (const auto& c : kCases) {
        nvemu::TextureShaderSettings s;
        const double two = GL_TEXTURE_2D, op = c.op, one = GL_TEXTURE1_ARB;
        // Unit 1 is a plain 2D texture, so its result type depends only on the format given for it
        // below.
        nvemu::SetTextureShaderEnv(s, kUnits, 1, GL_SHADER_OPERATION_NV, &two, false);
        // The setter accepts the inconsistent combinations too; a mismatch with the previous
        // result appears only in ComputeConsistency.
        ASSERT_EQ(nvemu::SetTextureShaderEnv(s, kUnits, 2, GL_SHADER_OPERATION_NV, &op, false,
                                             nvemu::kTextureShader3),
                  GLenum(GL_NO_ERROR));
        nvemu::SetTextureShaderEnv(s, kUnits, 2, GL_PREVIOUS_TEXTURE_INPUT_NV, &one, false);
        // Only the entry of unit 1 varies. The eight initialisers need kMaxShaderUnits to be at
        // least 8.
        const GLenum formats[nvemu::kMaxShaderUnits] = {
            GL_RGBA, c.previousFormat, GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA};
        bool consistent[nvemu::kMaxShaderUnits];
        nvemu::ComputeConsistency(s, kUnits, nullptr, consistent, formats);
        EXPECT_EQ(consistent[2], c.consistent) << c.what;
    }
    // Only one stage replaces the depth.
    nvemu::TextureShaderSettings s;
    const double affine = GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV, two = GL_TEXTURE_2D;
    nvemu::SetTextureShaderEnv(s, kUnits, 0, GL_SHADER_OPERATION_NV, &two, false);
    // Both units get the same operation, so their position is what decides: the earlier one keeps
    // the depth and the later one becomes inconsistent.
    for (int unit = 1; unit <= 2; ++unit) {
        nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_SHADER_OPERATION_NV, &affine, false,
                                   nvemu::kTextureShader3);
    }
    bool consistent[nvemu::kMaxShaderUnits];
    nvemu::ComputeConsistency(s, kUnits, nullptr, consistent);
    EXPECT_TRUE(consistent[1]);
    EXPECT_FALSE(consistent[2]) << "a second depth replace";
}

} // namespace
