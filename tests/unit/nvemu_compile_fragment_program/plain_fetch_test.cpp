/*
 * Checks that a generated fragment program divides texture coordinates by q only when q isn't
 * known to be 1. Each case is turned into a fragment key twice, without and with the bit that
 * marks its unit's q as 1, and the keys are compared first. Where the fetch divides, both programs
 * are generated and run in the interpreter, whose sampler records the coordinates that reach it.
 * With q at 1 both must fetch the same place, and with q at 2 the projective one must still
 * divide.
 */
#include "../../support/fragment_reference/arbfp_interpreter.h"

#include "compile/fragment_program/generator.h"
#include "compile/texture_shader/stage_rules.h"

#include "../../support/test_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nvemu_test::Color;

constexpr int kUnits = 4;

// A fetch in `unit` by the conventional enables (`shader` false: `op` is a kEnable* bit) or by
// a texture shader operation; unit 0 holds a DSDT texture for the offset operations to read.
struct FetchCase {
    const char* name;
    bool shader;
    // Enable bits are narrowed to eight bits in KeyFor, while shader operations are passed on as
    // full GL enums.
    unsigned op;
    // The offset operations sit in unit 1 because they read the result of an earlier unit.
    int unit;
    bool divides; // divides by q unless q is known to be 1
};

const FetchCase kCases[] = {
    {"conventional 1D", false, nvemu::kEnable1D, 0, true},
    {"conventional 2D", false, nvemu::kEnable2D, 0, true},
    {"conventional 3D", false, nvemu::kEnable3D, 0, true},
    {"conventional rectangle", false, nvemu::kEnableRectangle, 0, true},
    {"conventional cube map", false, nvemu::kEnableCube, 0, false},
    {"shader 2D", true, GL_TEXTURE_2D, 0, true},
    {"shader 3D", true, GL_TEXTURE_3D, 0, true},
    {"shader cube map", true, GL_TEXTURE_CUBE_MAP_ARB, 0, false},
    {"shader pass through", true, GL_PASS_THROUGH_NV, 0, false},
    {"projective offset", true, GL_OFFSET_PROJECTIVE_TEXTURE_2D_NV, 1, true},
    {"offset", true, GL_OFFSET_TEXTURE_2D_NV, 1, false},
};

void PrintTo(const FetchCase& c, std::ostream* out) {
    *out << c.name;
}

// Case names contain spaces, which test names can't, so they go through TestNameFrom.
std::string Name(const ::testing::TestParamInfo<FetchCase>& info) {
    return TestNameFrom(info.param.name);
}

// Bit n of `unitQ` says that unit n's q is known to be 1. All else depends on the case alone, so
// two keys for one case can differ only through that argument.
nvemu::FragmentKey KeyFor(const FetchCase& c, uint8_t unitQ) {
    nvemu::TextureShaderSettings shader;
    nvemu::ConventionalState conventional;
    for (int unit = 0; unit < kUnits; ++unit)
        conventional.envMode[unit] = GL_REPLACE;
    if (c.shader) {
        auto set = [&](int unit, GLenum pname, double value) {
            EXPECT_EQ(nvemu::SetTextureShaderEnv(shader, kUnits, unit, pname, &value, false,
                                                 nvemu::kTextureShader3),
                      GLenum(GL_NO_ERROR));
        };
        if (c.unit == 1) {
            set(0, GL_SHADER_OPERATION_NV, GL_TEXTURE_2D);
            // Set before consistency is computed, which takes these formats as an input.
            conventional.shaderFormat[0] = GL_DSDT_NV;
            set(1, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
        }
        set(c.unit, GL_SHADER_OPERATION_NV, c.op);
    } else {
        conventional.textureEnables[c.unit] = static_cast<uint8_t>(c.op);
    }
    bool consistent[nvemu::kMaxShaderUnits];
    // Has to follow all the settings above, and its result goes into the key. The check after it
    // makes sure the case really sets up a usable fetch.
    nvemu::ComputeConsistency(shader, kUnits, nullptr, consistent, conventional.shaderFormat);
    EXPECT_TRUE(consistent[c.unit]);
    const nvemu::CombinerSettings combiners;
    return nvemu::BuildFragmentKey(combiners, false, shader, c.shader, consistent, conventional,
                                   kUnits, unitQ);
}

struct FetchRun {
    std::string text;
    std::vector<Color> fetched; // coordinates of the unit's fetches, as the sampler sees them
    Color color{};
};

// Generates the program for `key` and runs it once, with `q` in the given unit and 1 in the
// others.
FetchRun RunWithQ(const nvemu::FragmentKey& key, int unit, float q) {
    FetchRun run;
    run.text = nvemu::GenerateFragmentProgram(key);
    nvemu_test::ProgramInputs in;
    for (Color& coord : in.texcoord)
        coord = {0.5f, 0.5f, 0.5f, 1};
    // Scaled by q so that dividing always gives 0.25, 0.5, 0.75. For q = 2 the input is 0.5, 1,
    // 1.5, 2, and a missing division shows as doubled coordinates.
    in.texcoord[unit] = {0.25f * q, 0.5f * q, 0.75f * q, q};
    // The other units' texels are zero: an offset operation adds nothing.
    in.sample = [&](int u, const std::string&, const Color& coord) {
        // Returns before recording, so an offset case still counts one fetch although unit 0 is
        // sampled too.
        if (u != unit)
            return Color{0, 0, 0, 1};
        run.fetched.push_back(coord);
        return Color{coord[0], coord[1], 0.5f, 1};
    };
    const nvemu_test::ProgramResult result = nvemu_test::RunProgram(run.text, in);
    EXPECT_TRUE(result.ok) << result.error << "\n" << run.text;
    run.color = result.color;
    return run;
}

class PlainFetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(PlainFetch, DividesByQOnlyWhereItIsNotKnownToBeOne) {
    const FetchCase& c = GetParam();
    const uint8_t bit = static_cast<uint8_t>(1u << c.unit);
    const nvemu::FragmentKey projective = KeyFor(c, 0);
    const nvemu::FragmentKey plain = KeyFor(c, bit);
    EXPECT_EQ(projective.unit[c.unit].projective != 0, c.divides);
    EXPECT_EQ(plain.unit[c.unit].projective, 0);
    // Selects the units above the tested one: 0xFE for unit 0 and 0xFC for unit 1. Unit 0 is left
    // out in the second case because it fetches as well.
    const uint8_t unused = static_cast<uint8_t>(0xFF & ~((bit << 1) - 1));
    EXPECT_TRUE(KeyFor(c, unused) == projective) << "units that fetch nothing take no bit";
    if (!c.divides) {
        EXPECT_TRUE(plain == projective) << "the bit stays out of the key";
        // Equal keys give the same program, so there is nothing left to compare.
        return;
    }
    const FetchRun divided = RunWithQ(projective, c.unit, 1);
    const FetchRun direct = RunWithQ(plain, c.unit, 1);
    EXPECT_NE(divided.text, direct.text);
    // Division can appear as a TXP fetch or as a reciprocal in MX.w, and neither may remain. The
    // unit number matters: in an offset case unit 0's q isn't marked as 1, so its own fetch may
    // still be projective.
    EXPECT_EQ(direct.text.find("TXP T" + std::to_string(c.unit)), std::string::npos) << direct.text;
    EXPECT_EQ(direct.text.find("RCP MX.w"), std::string::npos) << direct.text;
    // The size checks must stop the test, since element 0 is read next.
    ASSERT_EQ(divided.fetched.size(), 1u) << divided.text;
    ASSERT_EQ(direct.fetched.size(), 1u) << direct.text;
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(direct.fetched[0][k], divided.fetched[0][k]) << "component " << k;
    EXPECT_EQ(direct.color, divided.color);
    // With q = 2 the projective program still divides.
    const FetchRun twice = RunWithQ(projective, c.unit, 2);
    ASSERT_EQ(twice.fetched.size(), 1u);
    EXPECT_FLOAT_EQ(twice.fetched[0][0], 0.25f);
    EXPECT_FLOAT_EQ(twice.fetched[0][1], 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Fetches, PlainFetch, ::testing::ValuesIn(kCases), Name);

} // namespace
