/*
 * Runs generated fragment programs on an interpreter and compares the results with values worked
 * out separately: the combiner equations, the texture environment formulas or the coordinates of
 * texture fetches. Settings made through the nvemu setters are reduced to a FragmentKey,
 * GenerateFragmentProgram turns that key into text, and RunProgram executes the text for one
 * fragment. A sampling callback supplies the texels and, in the texture shader and dot product
 * tests, records where each fetch landed. One test compares keys without generating a program, and
 * another also counts the clamping instructions in the text.
 */
#include "../../support/fragment_reference/arbfp_interpreter.h"
#include "../../support/fragment_reference/combiner_fragment.h"
#include "../../support/fragment_reference/combiner_mirror.h"
#include "../../support/fragment_reference/combiner_reference.h"

#include "compile/fragment_program/generator.h"
#include "compile/register_combiners/combiner_rules.h"
#include "compile/texture_shader/stage_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using nvemu::CombinerSettings;
using nvemu_test::Color;

// Passed as the unit count to the setters and the key builder, and the size of the per-unit
// operation tables below, whose rows are written out for four units.
constexpr int kUnits = 4;

// Deterministic pseudo-random values in [0, 1].
struct Random {
    // The whole sequence follows from this seed, so a failing sample comes back on every run.
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. The divisor is 2^24 - 1,
        // so both 0 and 1 can be reached.
        return static_cast<float>(state >> 8) / 16777215.0f;
    }
    // A braced list is evaluated from left to right, which fixes the component each draw goes to;
    // as function arguments the order would be open.
    Color NextColor() { return {Next(), Next(), Next(), Next()}; }
};

// The assertion returns only from this function. A rejected setting marks the test as failed, but
// the calling helper and the test body carry on.
void Check(GLenum error) {
    ASSERT_EQ(error, GLenum(GL_NO_ERROR));
}

// The stage counts from 0 and is added to GL_COMBINER0_NV, since the combiner enums are
// consecutive: stage 5 is GL_COMBINER5_NV.
void In(CombinerSettings& s, int stage, GLenum portion, GLenum variable, GLenum input,
        GLenum mapping, GLenum usage) {
    Check(nvemu::SetCombinerInput(s, kUnits, GL_COMBINER0_NV + stage, portion, variable, input,
                                  mapping, usage));
}

// With the defaults there is no scale or bias, AB and CD are plain products and the third output
// is their sum, not a mux. A call then names just the registers that receive AB, CD and the sum.
void Out(CombinerSettings& s, int stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum,
         GLenum scale = GL_NONE, GLenum bias = GL_NONE, bool abDot = false, bool cdDot = false,
         bool mux = false) {
    Check(nvemu::SetCombinerOutput(s, kUnits, GL_COMBINER0_NV + stage, portion, ab, cd, sum, scale,
                                   bias, abDot, cdDot, mux));
}

// The default mapping and usage suit the RGB variables; an alpha variable such as G needs GL_ALPHA
// passed for its usage.
void Fin(CombinerSettings& s, GLenum variable, GLenum input,
         GLenum mapping = GL_UNSIGNED_IDENTITY_NV, GLenum usage = GL_RGB) {
    Check(nvemu::SetFinalCombinerInput(s, kUnits, variable, input, mapping, usage));
}

// The parameter setter reads its values through a pointer to double, so the count is converted
// first.
void Stages(CombinerSettings& s, int count) {
    const double v = count;
    Check(nvemu::SetCombinerParameter(s, GL_NUM_GENERAL_COMBINERS_NV, &v, false, false));
}

// Combiners are on and texture shaders off, so what varies between two keys made here comes from
// the combiner settings and the conventional state alone.
nvemu::FragmentKey CombinerKey(const CombinerSettings& s, const nvemu::ConventionalState& conv) {
    const nvemu::TextureShaderSettings shader;
    bool consistent[nvemu::kMaxShaderUnits] = {};
    return nvemu::BuildFragmentKey(s, true, shader, false, consistent, conv, kUnits);
}

// The program's colour for one sample against the combiner equations on the same fragment, as
// the framebuffer keeps them: in [0, 1].
void ExpectEquations(const std::string& text, const nvemu_test::ProgramInputs& program,
                     const CombinerSettings& s, const nvemu_test::FragmentInputs& in,
                     const char* what, int sample) {
    // The program and the equations must describe the same fragment: the caller fills both
    // `program` and `in` from the same values, and a mismatch there would look like a generator
    // error.
    const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, program);
    // This leaves only this function, so a caller that should stop at the first broken program has
    // to check for the fatal failure itself.
    ASSERT_TRUE(result.ok) << what << ": " << result.error << "\n" << text;
    const Color expected = nvemu_test::EvaluateCombiners(s, kUnits, in);
    for (int k = 0; k < 4; ++k) {
        const float want = std::min(std::max(expected[k], 0.0f), 1.0f);
        EXPECT_NEAR(result.color[k], want, 1e-5)
            << what << " sample " << sample << " component " << k << "\n"
            << text;
    }
}

// Each case is recorded into a fresh mirror, whose settings feed both sides of the comparison: the
// generator through the key, and the reference equations directly. The four units enable different
// targets, so the generated text has to fetch from more than one kind of texture.
TEST(GeneratedCombiners, ComputeTheCombinerEquations) {
    for (int index = 0; index < nvemu_test::kCombinerCaseCount; ++index) {
        const nvemu_test::CombinerCase& c = nvemu_test::kCombinerCases[index];
        nvemu_test::CombinerMirror mirror(kUnits);
        c.set(mirror);
        ASSERT_EQ(mirror.firstError, GLenum(GL_NO_ERROR)) << c.what;
        const CombinerSettings& s = mirror.settings;
        nvemu::ConventionalState conv;
        conv.textureEnables[0] = nvemu::kEnable2D;
        conv.textureEnables[1] = nvemu::kEnable3D;
        conv.textureEnables[2] = nvemu::kEnable1D;
        conv.textureEnables[3] = nvemu::kEnableCube;
        const std::string text = nvemu::GenerateFragmentProgram(CombinerKey(s, conv));
        // Seeding again for each case keeps its samples independent of the cases before it, so
        // adding or reordering cases does not change them.
        Random random{12345};
        for (int sample = 0; sample < 64; ++sample) {
            nvemu_test::FragmentInputs in = nvemu_test::RandomFragment(random, kUnits);
            in.fogColor = random.NextColor();
            // Edge values where the clamps and the mux switch over.
            if (sample % 4 == 0) {
                // Samples 0, 8, 16 and so on get exactly one half, and samples 4, 12, 20 and so on
                // a value just below it. Each side of the threshold is thus met 8 times in the 64
                // samples.
                in.texture[0][3] = sample % 8 == 0 ? 0.5f : 0.4999f;
                in.texture[1] = {1, 0, 1, 0};
                in.primary = {0, 1, 0.5f, 1};
            }
            // A program that does not run would fail in the same way for every later sample, so
            // the first fatal failure ends the test.
            ASSERT_NO_FATAL_FAILURE(ExpectEquations(text, nvemu_test::CombinerProgramInputs(in, s),
                                                    s, in, c.what, sample));
        }
    }
}

// The expected colour is f * primary + (1 - f) * fog colour. At distance 2 the linear factor is (5
// - 2) / (5 - 1) = 0.75, and both exponential modes give exp(-1) because density times distance is
// 1, which squaring leaves alone.
TEST(GeneratedCombiners, FogFactorFeedsTheFogRegister) {
    CombinerSettings s; // the initial final combiner applies fog: A = fog factor, C = fog colour
    const struct {
        GLenum mode;
        float expected; // fog factor at distance 2, density 0.5, start 1, end 5
    } cases[] = {
        {GL_NONE, 1.0f}, {GL_LINEAR, 0.75f}, {GL_EXP, std::exp(-1.0f)}, {GL_EXP2, std::exp(-1.0f)}};
    for (const auto& c : cases) {
        nvemu::ConventionalState conv;
        // GL_NONE stands for fog switched off, where the factor has to be 1 and the primary colour
        // comes through unchanged.
        conv.fog = c.mode != GL_NONE;
        conv.fogMode = c.mode;
        const std::string text = nvemu::GenerateFragmentProgram(CombinerKey(s, conv));
        nvemu_test::ProgramInputs program;
        program.primary = {0.8f, 0.4f, 0.2f, 1};
        program.fogColor = {0, 0, 1, 0};
        program.fogcoord = 2;
        // Laid out as the fog parameters of ARB_fragment_program: density, start, end and 1 / (end
        // - start), here 1 / (5 - 1) = 0.25. The last value has to be kept in step with start and
        // end by hand.
        program.fogParams = {0.5f, 1, 5, 0.25f};
        const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, program);
        ASSERT_TRUE(result.ok) << result.error << "\n" << text;
        const float f = c.expected;
        // The fog colour has no red, so red shows the factor alone: 0.8 * 0.75 = 0.6 for linear
        // fog.
        EXPECT_NEAR(result.color[0], 0.8f * f, 1e-5) << std::hex << c.mode;
        // Blue is 1 in the fog colour, so it also shows the fog's share: 0.2 * 0.75 + 0.25 = 0.4
        // for linear fog.
        EXPECT_NEAR(result.color[2], 0.2f * f + (1 - f), 1e-5) << std::hex << c.mode;
    }
}

// The generator is given nothing but the key. State missing from the key cannot reach the text,
// and state that is in it needlessly would make equal programs look different; the test checks
// both directions.
TEST(FragmentKey, HoldsOnlyTheStateThatShapesTheProgram) {
    const nvemu::ConventionalState conv;
    CombinerSettings a, b;
    // Stages past the active count and the constant colours' values do not shape the program.
    In(b, 5, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    // The value of a constant colour reaches the program as a local parameter at run time, so
    // changing it must leave the key as it was.
    const double c0[4] = {0.5, 0.5, 0.5, 0.5};
    Check(nvemu::SetCombinerParameter(b, GL_CONSTANT_COLOR0_NV, c0, true, false));
    EXPECT_TRUE(CombinerKey(a, conv) == CombinerKey(b, conv));
    // Active stages, the final combiner and the enables do.
    const std::function<void(CombinerSettings&)> changes[] = {
        [](CombinerSettings& s) { Stages(s, 2); },
        [](CombinerSettings& s) {
            // The input register stays GL_ZERO here and the mapping is a change in its own right,
            // so the key has to hold the mapping as well as the register.
            In(s, 0, GL_ALPHA, GL_VARIABLE_D_NV, GL_ZERO, GL_SIGNED_NEGATE_NV, GL_ALPHA);
        },
        [](CombinerSettings& s) { Out(s, 0, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE1_NV); },
        [](CombinerSettings& s) {
            Fin(s, GL_VARIABLE_G_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
        },
        [](CombinerSettings& s) {
            const double off = 0;
            Check(nvemu::SetCombinerParameter(s, GL_COLOR_SUM_CLAMP_NV, &off, false, false));
        },
    };
    // Each change starts from default settings, so a key that misses one of them cannot be hidden
    // by another.
    for (const auto& change : changes) {
        CombinerSettings c;
        change(c);
        EXPECT_FALSE(CombinerKey(a, conv) == CombinerKey(c, conv));
    }
    nvemu::ConventionalState textured;
    textured.textureEnables[2] = nvemu::kEnable1D;
    EXPECT_FALSE(CombinerKey(a, conv) == CombinerKey(a, textured));
}

// Texture shader stages feeding the conventional environment (combiners off).
struct ShaderRun {
    nvemu_test::ProgramResult result;
    std::vector<std::string> fetches; // "unit:target:s,t" per texture access
};

// Works out which stages are consistent, builds a key with the combiners off, and runs the
// generated text with a sampler that logs every access. With `shaderOn` false the same path tests
// the conventional texture enables instead.
ShaderRun RunShader(const nvemu::TextureShaderSettings& shader,
                    const nvemu::ConventionalState& conv, const nvemu_test::ProgramInputs& base,
                    bool shaderOn = true) {
    bool consistent[nvemu::kMaxShaderUnits];
    nvemu::ComputeConsistency(shader, kUnits, nullptr, consistent);
    const CombinerSettings combiners;
    const nvemu::FragmentKey key =
        nvemu::BuildFragmentKey(combiners, false, shader, shaderOn, consistent, conv, kUnits);
    const std::string text = nvemu::GenerateFragmentProgram(key);
    ShaderRun run;
    // The caller's inputs are const, so a copy takes the sampler.
    nvemu_test::ProgramInputs program = base;
    // The callback writes to the local `run` by reference, which is sound because `program`, its
    // holder, does not outlive this function.
    program.sample = [&](int unit, const std::string& target, const Color& coord) {
        char line[96];
        // Only s and t are kept, rounded to three decimals, so that expected fetches can be
        // written as plain strings and compared exactly.
        std::snprintf(line, sizeof line, "%d:%s:%.3f,%.3f", unit, target.c_str(), coord[0],
                      coord[1]);
        run.fetches.push_back(line);
        // A texel that shows where it was read.
        return Color{coord[0], coord[1], 0.5f, 0.25f};
    };
    run.result = nvemu_test::RunProgram(text, program);
    // Not fatal, so the result is returned even when the program did not run; a caller that needs
    // to stop checks `ok` again.
    EXPECT_TRUE(run.result.ok) << run.result.error << "\n" << text;
    return run;
}

// The environment setter takes doubles too, and a double holds any GLenum value exactly.
void Op(nvemu::TextureShaderSettings& s, int unit, GLenum op) {
    const double v = op;
    Check(nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_SHADER_OPERATION_NV, &v, false));
}

// Unit 0 replaces the colour with its clamped coordinates: -0.5 becomes 0, 1.5 becomes 1, and the
// other two stay. The primary colour's 0.3 matches none of the expected components, so it would
// show if it leaked through.
TEST(GeneratedTextureShader, PassThroughClampsTheCoordinates) {
    nvemu::TextureShaderSettings s;
    Op(s, 0, GL_PASS_THROUGH_NV);
    nvemu::ConventionalState conv;
    conv.envMode[0] = GL_REPLACE;
    nvemu_test::ProgramInputs in;
    in.primary = {0.3f, 0.3f, 0.3f, 0.3f};
    in.texcoord[0] = {-0.5f, 0.25f, 1.5f, 0.75f};
    const ShaderRun run = RunShader(s, conv, in);
    const Color expected = {0, 0.25f, 1, 0.75f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(run.result.color[k], expected[k]) << k;
    }
    // The coordinates themselves are the result, so no texture may be read.
    EXPECT_TRUE(run.fetches.empty());
}

// GL_LESS passes a component below 0 and GL_GEQUAL one that is 0 or more; a single failing
// component kills the fragment. Zero is used on both sides, since it passes GL_GEQUAL and fails
// GL_LESS.
TEST(GeneratedTextureShader, CullFragmentComparesEachComponent) {
    struct Case {
        GLenum modes[4];
        Color coord;
        bool killed;
    };
    const GLenum L = GL_LESS, G = GL_GEQUAL;
    const Case cases[] = {
        {{G, G, G, G}, {0, 0.5f, 1, 2}, false},   {{G, G, G, G}, {0, 0.5f, -0.01f, 2}, true},
        {{L, G, L, G}, {-1, 0, -0.5f, 0}, false}, {{L, G, L, G}, {0, 0, -0.5f, 0}, true},
        {{L, L, L, L}, {-1, -1, -1, -1}, false},  {{L, L, L, L}, {-1, -1, -1, 0}, true},
    };
    for (const Case& c : cases) {
        nvemu::TextureShaderSettings s;
        Op(s, 1, GL_CULL_FRAGMENT_NV);
        const double modes[4] = {double(c.modes[0]), double(c.modes[1]), double(c.modes[2]),
                                 double(c.modes[3])};
        Check(nvemu::SetTextureShaderEnv(s, kUnits, 1, GL_CULL_MODES_NV, modes, true));
        nvemu::ConventionalState conv;
        nvemu_test::ProgramInputs in;
        in.primary = {0.2f, 0.4f, 0.6f, 0.8f};
        in.texcoord[1] = c.coord;
        const ShaderRun run = RunShader(s, conv, in);
        // The colour check that follows holds for killed fragments too, so it relies on the
        // interpreter computing the colour even after a kill.
        EXPECT_EQ(run.result.killed, c.killed) << c.coord[0] << " " << c.coord[3];
        // The cull stage gives no colour: the environment passes the primary colour.
        EXPECT_FLOAT_EQ(run.result.color[1], 0.4f);
    }
}

// The sampler returns (s, t, 0.5, 0.25), so a dependent fetch shows which components it took. In
// the green-blue case, unit 2 reads at (0.25, 0.5) and gets (0.25, 0.5, 0.5, 0.25), which sends
// unit 3 to (0.5, 0.5).
TEST(GeneratedTextureShader, OperationsFetchTheirTargetsAndDependentCoordinates) {
    struct Case {
        const char* what;
        GLenum ops[kUnits];
        // The stage whose result unit 3 reads; the other units keep their initial previous input.
        GLenum previous3;
        std::vector<std::string> fetches;
    };
    const Case cases[] = {
        {"plain targets",
         {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_NV, GL_TEXTURE_CUBE_MAP_ARB},
         GL_TEXTURE0_ARB,
         {"0:1D:0.250,0.500", "1:2D:0.250,0.500", "2:RECT:0.250,0.500", "3:CUBE:0.500,1.000"}},
        {"dependent alpha-red of a pass-through",
         {GL_PASS_THROUGH_NV, GL_NONE, GL_NONE, GL_DEPENDENT_AR_TEXTURE_2D_NV},
         GL_TEXTURE0_ARB,
         {"3:2D:0.700,0.100"}},
        {"dependent green-blue of a fetch",
         {GL_NONE, GL_NONE, GL_TEXTURE_2D, GL_DEPENDENT_GB_TEXTURE_2D_NV},
         GL_TEXTURE2_ARB,
         {"2:2D:0.250,0.500", "3:2D:0.500,0.500"}},
        {"inconsistent stages fetch nothing",
         {GL_NONE, GL_OFFSET_TEXTURE_2D_NV, GL_NONE, GL_DEPENDENT_GB_TEXTURE_2D_NV},
         GL_TEXTURE0_ARB,
         {}},
    };
    for (const Case& c : cases) {
        nvemu::TextureShaderSettings s;
        const double previous = c.previous3;
        Check(nvemu::SetTextureShaderEnv(s, kUnits, 3, GL_PREVIOUS_TEXTURE_INPUT_NV, &previous,
                                         false));
        for (int unit = 0; unit < kUnits; ++unit) {
            Op(s, unit, c.ops[unit]);
        }
        nvemu::ConventionalState conv;
        nvemu_test::ProgramInputs in;
        for (int unit = 0; unit < kUnits; ++unit) {
            // q = 2: the projective targets divide, cube maps do not.
            in.texcoord[unit] = {0.5f, 1, 0, 2};
        }
        // These suit a pass-through: all four lie in [0, 1], so they are not clamped, and they
        // differ, so alpha-red gives (0.7, 0.1) and nothing else does.
        in.texcoord[0] = {0.1f, 0.2f, 0.3f, 0.7f};
        // A unit 0 that samples would divide by the 0.7, so in the other cases it takes the common
        // coordinate back.
        if (c.ops[0] != GL_PASS_THROUGH_NV) {
            in.texcoord[0] = {0.5f, 1, 0, 2};
        }
        const ShaderRun run = RunShader(s, conv, in);
        // The order counts as well: a stage has to be sampled before the stage that depends on it.
        EXPECT_EQ(run.fetches, c.fetches) << c.what;
    }
}

// With several targets enabled on one unit, cube map wins over 3D, then rectangle, 2D and 1D. Each
// case takes another environment mode as well; for GL_BLEND, red is 0.5 * (1 - 0.2) + 1 * 0.2 =
// 0.6.
TEST(GeneratedConventional, TargetPrecedenceAndTheTextureEnvironment) {
    struct Case {
        const char* what;
        uint8_t enables;
        GLenum env;
        std::string target;
        Color expected; // with primary (0.5, 0.5, 0.5, 0.5), texel (s, t, 0.5, 0.25), env colour 1
    };
    const Case cases[] = {
        {"cube over 3D",
         nvemu::kEnableCube | nvemu::kEnable3D | nvemu::kEnable2D,
         GL_REPLACE,
         "CUBE",
         {0.2f, 0.4f, 0.5f, 0.25f}},
        {"3D over rectangle",
         nvemu::kEnable3D | nvemu::kEnableRectangle,
         GL_MODULATE,
         "3D",
         {0.1f, 0.2f, 0.25f, 0.125f}},
        {"rectangle over 2D",
         nvemu::kEnableRectangle | nvemu::kEnable2D,
         GL_DECAL,
         "RECT",
         {0.5f * 0.75f + 0.05f, 0.5f * 0.75f + 0.1f, 0.5f, 0.5f}},
        {"2D over 1D",
         nvemu::kEnable2D | nvemu::kEnable1D,
         GL_BLEND,
         "2D",
         {0.6f, 0.7f, 0.75f, 0.125f}},
        {"1D alone", nvemu::kEnable1D, GL_ADD, "1D", {0.7f, 0.9f, 1, 0.125f}},
    };
    for (const Case& c : cases) {
        nvemu::ConventionalState conv;
        conv.textureEnables[1] = c.enables;
        conv.envMode[1] = c.env;
        // Left at its initial state and switched off in the call below, so the enables alone
        // choose the target.
        nvemu::TextureShaderSettings unused;
        nvemu_test::ProgramInputs in;
        in.primary = {0.5f, 0.5f, 0.5f, 0.5f};
        // With q = 1 the projective division changes nothing, and the texel is (0.2, 0.4, 0.5,
        // 0.25) for every target.
        in.texcoord[1] = {0.2f, 0.4f, 0, 1};
        in.texenvColor[1] = {1, 1, 1, 1};
        const ShaderRun run = RunShader(unused, conv, in, false);
        // Exactly one fetch is allowed even with three targets enabled, and the next line indexes
        // the first entry.
        ASSERT_EQ(run.fetches.size(), 1u) << c.what;
        // The colons on both sides make the whole target name match, not just a part of it.
        EXPECT_NE(run.fetches[0].find(":" + c.target + ":"), std::string::npos) << c.what;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(run.result.color[k], c.expected[k], 1e-5) << c.what << " " << k;
        }
    }
}

} // namespace

namespace {

// Texture shader chains that compute dot products, run on the interpreter. Unit 0 passes its
// coordinates through, so the previous result the dot products read is known exactly.
struct DotRun {
    nvemu_test::ProgramResult result;
    // Kept as unit and full coordinate rather than as text, because dot products are compared
    // within a tolerance.
    std::vector<std::pair<int, Color>> fetches;
};

// Sets the same mapping and the given operation on every unit, then generates and runs the chain.
// Taking the array by reference to its exact size makes the compiler refuse a list without kUnits
// entries.
DotRun RunDots(const GLenum (&ops)[kUnits], GLenum mapping, const nvemu_test::ProgramInputs& base) {
    nvemu::TextureShaderSettings s;
    for (int unit = 0; unit < kUnits; ++unit) {
        const double m = mapping;
        Check(nvemu::SetTextureShaderEnv(s, kUnits, unit, GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV,
                                         &m, false));
        Op(s, unit, ops[unit]);
    }
    bool consistent[nvemu::kMaxShaderUnits];
    nvemu::ComputeConsistency(s, kUnits, nullptr, consistent);
    // An inconsistent stage fetches nothing, so a badly built chain is reported here and not as a
    // puzzling missing fetch later.
    for (int unit = 0; unit < kUnits; ++unit) {
        EXPECT_TRUE(consistent[unit]) << unit;
    }
    const CombinerSettings combiners;
    const nvemu::ConventionalState conv;
    const std::string text = nvemu::GenerateFragmentProgram(
        nvemu::BuildFragmentKey(combiners, false, s, true, consistent, conv, kUnits));
    DotRun run;
    nvemu_test::ProgramInputs program = base;
    program.sample = [&](int unit, const std::string&, const Color& coord) {
        run.fetches.push_back({unit, coord});
        // One fixed texel is enough: the tests look at where the fetches land, not at what they
        // return.
        return Color{0.5f, 0.5f, 0.5f, 1};
    };
    run.result = nvemu_test::RunProgram(text, program);
    EXPECT_TRUE(run.result.ok) << run.result.error << "\n" << text;
    return run;
}

// The fourth component is left out on purpose, since q carries the eye vector for the reflecting
// stages.
float Dot3(const Color& a, const Color& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The expand-normal mapping takes [0, 1] to [-1, 1] for the first three components: (0.2, 0.9,
// 0.6) becomes (-0.6, 0.8, 0.2). The fourth is passed on as it is.
Color Expanded(const Color& c) {
    return {2 * c[0] - 1, 2 * c[1] - 1, 2 * c[2] - 1, c[3]};
}

// A 2D fetch has just two meaningful components, so the caller says how many to compare.
void ExpectCoord(const Color& got, const Color& want, int components, const char* what) {
    for (int k = 0; k < components; ++k) {
        EXPECT_NEAR(got[k], want[k], 1e-5) << what << " " << k;
    }
}

// Unit 0's coordinates lie in [0, 1], so the pass-through returns them unclamped. The q values of
// units 1 to 3 together form the eye vector (0.3, -0.7, 0.9).
nvemu_test::ProgramInputs DotInputs() {
    nvemu_test::ProgramInputs in;
    in.texcoord[0] = {0.2f, 0.9f, 0.6f, 1};
    in.texcoord[1] = {0.5f, -1, 2, 0.3f};
    in.texcoord[2] = {1.5f, 0.25f, -0.5f, -0.7f};
    in.texcoord[3] = {-0.4f, 0.8f, 1, 0.9f};
    return in;
}

// Each dot product stage contributes one coordinate, its own texture coordinates times the mapped
// result of unit 0. With the unsigned mapping d1 = 0.1 - 0.9 + 1.2 = 0.4 and d2 = 0.3 + 0.225 -
// 0.3 = 0.225; with the expanding one they are -0.7 and -0.8.
TEST(GeneratedDotProducts, TextureFetchesAtDotProductCoordinates) {
    const nvemu_test::ProgramInputs in = DotInputs();
    const Color previous = in.texcoord[0]; // pass-through, all inside [0, 1]
    for (GLenum mapping : {GL_UNSIGNED_IDENTITY_NV, GL_EXPAND_NORMAL_NV}) {
        const Color p = mapping == GL_EXPAND_NORMAL_NV ? Expanded(previous) : previous;
        const float d1 = Dot3(in.texcoord[1], p), d2 = Dot3(in.texcoord[2], p),
                    d3 = Dot3(in.texcoord[3], p);
        {
            const GLenum ops[kUnits] = {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV,
                                        GL_DOT_PRODUCT_TEXTURE_2D_NV, GL_NONE};
            const DotRun run = RunDots(ops, mapping, in);
            ASSERT_EQ(run.fetches.size(), 1u);
            EXPECT_EQ(run.fetches[0].first, 2);
            ExpectCoord(run.fetches[0].second, {d1, d2, 0, 0}, 2, "2D");
        }
        {
            const GLenum ops[kUnits] = {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV,
                                        GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV};
            const DotRun run = RunDots(ops, mapping, in);
            ASSERT_EQ(run.fetches.size(), 1u);
            ExpectCoord(run.fetches[0].second, {d1, d2, d3, 0}, 3, "cube map");
        }
        {
            // The diffuse stage on unit 2 needs all three dot products, and the third belongs to
            // unit 3. The program therefore has to compute the later unit's product before it
            // samples unit 2.
            const GLenum ops[kUnits] = {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV,
                                        GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV,
                                        GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV};
            const DotRun run = RunDots(ops, mapping, in);
            ASSERT_EQ(run.fetches.size(), 2u);
            ExpectCoord(run.fetches[0].second, {d1, d2, d3, 0}, 3, "diffuse");
            const Color n = {d1, d2, d3, 0};
            const Color e = {in.texcoord[1][3], in.texcoord[2][3], in.texcoord[3][3], 0};
            // The reflection is 2 (n.e) / (n.n) n - e. Dividing by n.n means the normal need not
            // have unit length, and these normals do not.
            const float f = 2 * Dot3(n, e) / Dot3(n, n);
            ExpectCoord(run.fetches[1].second,
                        {f * n[0] - e[0], f * n[1] - e[1], f * n[2] - e[2], 0}, 3, "reflect");
        }
    }
}

TEST(GeneratedDotProducts, ConstantEyeReflectUsesTheUnitsEyeVector) {
    nvemu_test::ProgramInputs in = DotInputs();
    // Each unit has its own slot for the constant eye, so the last unit of the chain reads at
    // offset 3. The value differs from the eye vector in the q components, so taking the wrong one
    // would show.
    in.local[nvemu::kLocalConstEye + 3] = {0.1f, -0.3f, 0.8f, 0};
    const GLenum ops[kUnits] = {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV, GL_DOT_PRODUCT_NV,
                                GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV};
    const DotRun run = RunDots(ops, GL_UNSIGNED_IDENTITY_NV, in);
    ASSERT_EQ(run.fetches.size(), 1u);
    const Color p = in.texcoord[0];
    const Color n = {Dot3(in.texcoord[1], p), Dot3(in.texcoord[2], p), Dot3(in.texcoord[3], p), 0};
    const Color& e = in.local[nvemu::kLocalConstEye + 3];
    const float f = 2 * Dot3(n, e) / Dot3(n, n);
    ExpectCoord(run.fetches[0].second, {f * n[0] - e[0], f * n[1] - e[1], f * n[2] - e[2], 0}, 3,
                "reflect");
}

// The depth is the dot product of unit 1 over that of unit 2, and the fragment is killed if it
// falls outside the depth range. The first product is 0.4, so the four cases give about 0.235,
// 2.35, 0.059 and 0.059.
TEST(GeneratedDotProducts, DepthReplaceWritesTheQuotientOrRejects) {
    const struct {
        Color texcoord2;
        // Near, far, far - near and 1, as ARB_fragment_program lays out the depth range. In the
        // last case near is 1 and far is 0, so 0.059 is inside even though it is below near.
        Color range;
        bool killed;
    } cases[] = {
        {{1, 1, 1, 1}, {0, 1, 1, 1}, false},
        {{0.1f, 0.1f, 0.1f, 1}, {0, 1, 1, 1}, true}, // quotient above the far value
        {{4, 4, 4, 1}, {0.5f, 1, 0.5f, 1}, true},    // below the near value
        {{4, 4, 4, 1}, {1, 0, -1, 1}, false},        // reversed range
    };
    for (const auto& c : cases) {
        nvemu_test::ProgramInputs in = DotInputs();
        in.texcoord[2] = c.texcoord2;
        in.depthRange = c.range;
        const GLenum ops[kUnits] = {GL_PASS_THROUGH_NV, GL_DOT_PRODUCT_NV,
                                    GL_DOT_PRODUCT_DEPTH_REPLACE_NV, GL_NONE};
        const DotRun run = RunDots(ops, GL_UNSIGNED_IDENTITY_NV, in);
        const Color p = in.texcoord[0];
        const float depth = Dot3(in.texcoord[1], p) / Dot3(c.texcoord2, p);
        EXPECT_EQ(run.result.killed, c.killed) << depth;
        // Depth has to be written in the killed cases as well, and the value compared below is the
        // plain quotient, not clamped to the range.
        ASSERT_TRUE(run.result.depthWritten);
        EXPECT_NEAR(run.result.depth, depth, 1e-5);
    }
}

} // namespace

namespace {

// GL_COMBINE on unit 1, after unit 0 replaced the colour: both units pass their coordinates
// through, so previous, texture and the crossbar's texture 0 are known values.
struct CombineCase {
    const char* what;
    GLenum rgb, alpha;
    // The first three entries are the RGB arguments and the last three the alpha arguments;
    // `operand` follows the same order. All six are filled in even where the function reads fewer.
    GLenum source[6];
    GLenum operand[6];
    float rgbScale, alphaScale;
};

// Gives one component of an argument. For alpha arguments the caller passes component 3, where the
// colour and alpha operands come to the same value.
float CombineOperand(const Color& c, GLenum operand, int component) {
    switch (operand) {
    case GL_ONE_MINUS_SRC_COLOR:
        return 1 - c[component];
    case GL_SRC_ALPHA:
        return c[3];
    case GL_ONE_MINUS_SRC_ALPHA:
        return 1 - c[3];
    default:
        return c[component];
    }
}

// Returns the value before scaling and clamping. GL_MODULATE is the default branch, and the dot3
// modes are handled by the caller because they mix components.
float CombineFunction(GLenum f, const float a[3]) {
    switch (f) {
    case GL_REPLACE:
        return a[0];
    case GL_ADD:
        return a[0] + a[1];
    case GL_ADD_SIGNED:
        return a[0] + a[1] - 0.5f;
    case GL_INTERPOLATE:
        // The third argument is the weight of the first: 1 gives a[0] and 0 gives a[1].
        return a[0] * a[2] + a[1] * (1 - a[2]);
    case GL_SUBTRACT:
        return a[0] - a[1];
    default:
        return a[0] * a[1];
    }
}

// The expected colour is rebuilt from the same inputs in the order of the texture environment:
// choose sources, apply operands, combine, scale, and clamp once at the end.
TEST(GeneratedConventional, CombineEnvironment) {
    const GLenum T = GL_TEXTURE, P = GL_PREVIOUS, C = GL_CONSTANT, Q = GL_PRIMARY_COLOR;
    const GLenum SC = GL_SRC_COLOR, MSC = GL_ONE_MINUS_SRC_COLOR, SA = GL_SRC_ALPHA,
                 MSA = GL_ONE_MINUS_SRC_ALPHA;
    const CombineCase cases[] = {
        {"modulate", GL_MODULATE, GL_MODULATE, {T, P, C, T, P, C}, {SC, SC, SA, SA, SA, SA}, 1, 1},
        {"replace of inverted sources",
         GL_REPLACE,
         GL_REPLACE,
         {T, P, C, C, P, C},
         {MSC, SC, SA, MSA, SA, SA},
         1,
         1},
        {"add, scaled by two", GL_ADD, GL_ADD, {T, Q, C, T, Q, C}, {SC, SA, SA, SA, SA, SA}, 2, 2},
        {"add signed and subtract",
         GL_ADD_SIGNED,
         GL_SUBTRACT,
         {Q, T, C, P, T, C},
         {SC, MSC, SA, SA, MSA, SA},
         1,
         4},
        {"interpolate by the previous alpha",
         GL_INTERPOLATE,
         GL_INTERPOLATE,
         {T, C, P, T, C, P},
         {SC, SC, MSA, SA, SA, MSA},
         1,
         1},
        {"crossbar",
         GL_SUBTRACT,
         GL_MODULATE,
         {T, GL_TEXTURE0, C, GL_TEXTURE0, T, C},
         {SC, SC, SA, SA, SA, SA},
         4,
         1},
        {"dot3 rgb", GL_DOT3_RGB, GL_MODULATE, {T, C, C, T, C, C}, {SC, SC, SA, SA, SA, SA}, 1, 1},
        {"dot3 rgba",
         GL_DOT3_RGBA,
         GL_REPLACE,
         {T, P, C, Q, P, C},
         {SC, MSC, SA, SA, SA, SA},
         2,
         1},
    };
    for (const CombineCase& c : cases) {
        nvemu::TextureShaderSettings shader;
        Op(shader, 0, GL_PASS_THROUGH_NV);
        Op(shader, 1, GL_PASS_THROUGH_NV);
        nvemu::ConventionalState conv;
        conv.envMode[0] = GL_REPLACE;
        conv.envMode[1] = GL_COMBINE;
        nvemu::ConventionalState::Combine& combine = conv.combine[1];
        combine.rgb = c.rgb;
        combine.alpha = c.alpha;
        for (int k = 0; k < 6; ++k) {
            combine.source[k] = c.source[k];
            combine.operand[k] = c.operand[k];
        }
        combine.rgbScale = c.rgbScale;
        combine.alphaScale = c.alphaScale;
        nvemu_test::ProgramInputs in;
        in.primary = {0.9f, 0.2f, 0.6f, 0.3f};
        // Both coordinate sets stay inside [0, 1], so the pass-through stages return them
        // unclamped and `source` below can use them directly as texture values.
        in.texcoord[0] = {0.3f, 0.8f, 0.1f, 0.6f};
        in.texcoord[1] = {0.7f, 0.4f, 0.95f, 0.25f};
        in.texenvColor[1] = {0.2f, 0.5f, 0.75f, 0.8f};
        const ShaderRun run = RunShader(shader, conv, in);
        ASSERT_TRUE(run.result.ok) << c.what;

        auto source = [&](GLenum s) -> Color {
            switch (s) {
            case GL_TEXTURE:
                return in.texcoord[1];
            case GL_CONSTANT:
                return in.texenvColor[1];
            case GL_PRIMARY_COLOR:
                return in.primary;
            case GL_TEXTURE0:
                return in.texcoord[0];
            default: // previous: unit 0 replaced the colour with its texture
                return in.texcoord[0];
            }
        };
        Color want;
        if (c.rgb == GL_DOT3_RGB || c.rgb == GL_DOT3_RGBA) {
            float dot = 0;
            for (int k = 0; k < 3; ++k) {
                // Worked through for "dot3 rgb": 0.2 * -0.3 + -0.1 * 0 + 0.45 * 0.25 = 0.0525, and
                // four times that gives 0.21.
                dot += (CombineOperand(source(c.source[0]), c.operand[0], k) - 0.5f) *
                       (CombineOperand(source(c.source[1]), c.operand[1], k) - 0.5f);
            }
            // The alpha of 0 is just a filler; one of the two branches further down sets it.
            want = {4 * dot, 4 * dot, 4 * dot, 0};
        } else {
            for (int k = 0; k < 3; ++k) {
                float a[3];
                for (int i = 0; i < 3; ++i) {
                    a[i] = CombineOperand(source(c.source[i]), c.operand[i], k);
                }
                want[k] = CombineFunction(c.rgb, a);
            }
        }
        for (int k = 0; k < 3; ++k) {
            want[k] *= c.rgbScale;
        }
        // GL_DOT3_RGBA overrides the alpha function. Alpha is copied after the RGB scaling, so it
        // carries rgbScale and not alphaScale.
        if (c.rgb == GL_DOT3_RGBA) {
            want[3] = want[0];
        } else {
            float a[3];
            for (int i = 0; i < 3; ++i) {
                a[i] = CombineOperand(source(c.source[3 + i]), c.operand[3 + i], 3);
            }
            want[3] = CombineFunction(c.alpha, a) * c.alphaScale;
        }
        for (int k = 0; k < 4; ++k) {
            // Scaled values run past both ends. In the crossbar case red is (0.7 - 0.3) * 4 = 1.6
            // and clamps to 1, while green is (0.4 - 0.8) * 4 = -1.6 and clamps to 0.
            EXPECT_NEAR(run.result.color[k], std::clamp(want[k], 0.0f, 1.0f), 1e-5)
                << c.what << " " << k;
        }
    }
}

} // namespace

namespace {

// The sampler returns the same four-component texel for each format, so the differences have to
// come from the program. A GL_RGB replace keeps the primary alpha, and GL_DECAL leaves the primary
// colour alone for alpha and luminance textures.
TEST(GeneratedTextureShader, EnvironmentFunctionsFollowTheBaseFormat) {
    struct Case {
        GLenum format, env;
        Color expected; // primary (0.5, 0.5, 0.5, 0.5), texel (0.2, 0.4, 0.5, 0.25)
    };
    const Case cases[] = {
        // Texture shaders read an alpha texture as (1, 1, 1, A).
        {GL_ALPHA, GL_REPLACE, {0.5f, 0.5f, 0.5f, 0.25f}},
        {GL_ALPHA, GL_MODULATE, {0.5f, 0.5f, 0.5f, 0.125f}},
        {GL_ALPHA, GL_ADD, {0.5f, 0.5f, 0.5f, 0.125f}},
        {GL_ALPHA, GL_BLEND, {0.5f, 0.5f, 0.5f, 0.125f}},
        {GL_ALPHA, GL_DECAL, {0.5f, 0.5f, 0.5f, 0.5f}},
        {GL_RGB, GL_REPLACE, {0.2f, 0.4f, 0.5f, 0.5f}},
        {GL_LUMINANCE, GL_DECAL, {0.5f, 0.5f, 0.5f, 0.5f}},
        {GL_INTENSITY, GL_REPLACE, {0.2f, 0.4f, 0.5f, 0.25f}},
        {GL_RGBA, GL_DECAL, {0.5f * 0.75f + 0.05f, 0.5f * 0.75f + 0.1f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        nvemu::TextureShaderSettings shader;
        Op(shader, 0, GL_TEXTURE_2D);
        nvemu::ConventionalState conv;
        conv.envMode[0] = c.env;
        conv.shaderFormat[0] = c.format;
        nvemu_test::ProgramInputs in;
        in.primary = {0.5f, 0.5f, 0.5f, 0.5f};
        in.texcoord[0] = {0.2f, 0.4f, 0, 1};
        in.texenvColor[0] = {1, 1, 1, 1};
        const ShaderRun run = RunShader(shader, conv, in);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(run.result.color[k], c.expected[k], 1e-5)
                << std::hex << c.format << " " << c.env << " " << k;
        }
    }
}

// How many instructions of the program use `opcode`, saturated or not.
int CountOpcode(const std::string& text, const std::string& opcode) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; `start` then moves past the end and stops the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        // Matching from the start of the line up to the space keeps longer opcodes and mentions
        // elsewhere in a line out of the count. The 5 is the length of "_SAT ".
        if (line.compare(0, opcode.size() + 1, opcode + " ") == 0 ||
            line.compare(0, opcode.size() + 5, opcode + "_SAT ") == 0) {
            ++count;
        }
        start = end + 1;
    }
    return count;
}

// Instructions that clamp: MIN, MAX and every saturating instruction.
int CountClamps(const std::string& text) {
    // A saturated MIN or MAX is counted here and again by the loop below. That does no harm while
    // callers only ask whether the total is above zero.
    int count = CountOpcode(text, "MIN") + CountOpcode(text, "MAX");
    for (size_t at = text.find("_SAT "); at != std::string::npos; at = text.find("_SAT ", at + 1))
        ++count;
    return count;
}

// The demo's four combiner set-ups, applied one after the other as the demo switches through
// them (the 3D one keeps the previous general stage, unread).
struct DemoSetUp {
    const char* what;
    void (*set)(nvemu_test::CombinerCalls&);
    bool passThrough; // unit 1 passes its coordinates through a texture shader
};

// The order matters twice: the settings carry over from one entry to the next, and the clamp test
// below picks its programs by index.
const DemoSetUp kDemoSetUps[4] = {
    {"texture", nvemu_test::TextureAttenuation, false},
    {"pass-through", nvemu_test::PassThroughAttenuation, true},
    {"3D texture", nvemu_test::Texture3DAttenuation, false},
    {"gaussian", nvemu_test::GaussianAttenuation, false},
};

// The program of one demo set-up, checked against the combiner equations on samples that
// include sums above one and pass-through coordinates outside [0, 1].
std::string CheckDemoSetUp(const CombinerSettings& s, const DemoSetUp& setUp) {
    nvemu::TextureShaderSettings shader;
    nvemu::ConventionalState conv;
    if (setUp.passThrough) {
        Op(shader, 0, GL_TEXTURE_2D);
        Op(shader, 1, GL_PASS_THROUGH_NV);
    } else {
        conv.textureEnables[0] = nvemu::kEnable2D;
        // Selects the 3D target by the first character of the label, so renaming that set-up would
        // also change which texture is enabled.
        conv.textureEnables[1] = setUp.what[0] == '3' ? nvemu::kEnable3D : nvemu::kEnable2D;
        conv.textureEnables[2] = nvemu::kEnable1D;
    }
    bool consistent[nvemu::kMaxShaderUnits];
    // Filled in directly rather than computed, which declares every stage of these set-ups
    // consistent.
    for (bool& c : consistent) {
        c = true;
    }
    const std::string text = nvemu::GenerateFragmentProgram(
        nvemu::BuildFragmentKey(s, true, shader, setUp.passThrough, consistent, conv, kUnits));
    Random random{777};
    for (int sample = 0; sample < 64; ++sample) {
        nvemu_test::FragmentInputs in;
        in.primary = random.NextColor();
        in.texture0Enabled = true;
        in.texture[0] = random.NextColor();
        in.texture[1] = random.NextColor();
        if (!setUp.passThrough) {
            in.texture[2] = random.NextColor();
        }
        // Every second sample uses bright texels, whose sum (1.7, 1.05, 1.6) passes one in each
        // colour component; random values alone might seldom do so.
        if (sample % 2 == 0) {
            in.texture[1] = {0.9f, 1, 0.6f, 1};
            in.texture[2] = {0.8f, 0.05f, 1, 1};
        }
        nvemu_test::ProgramInputs program;
        program.primary = in.primary;
        Color coordinates = in.texture[1];
        if (setUp.passThrough) {
            // Coordinates outside [0, 1], which the pass-through clamps.
            for (float& c : coordinates) {
                // Stretches [0, 1] to [-0.5, 1.5]: 0.9 becomes 1.3 and 0.1 becomes -0.3.
                c = c * 2 - 0.5f;
            }
            for (int k = 0; k < 4; ++k) {
                // The equations know nothing of the stage's clamping, so they are given the result
                // that the pass-through should hand to the combiners.
                in.texture[1][k] = std::min(std::max(coordinates[k], 0.0f), 1.0f);
            }
        }
        program.texcoord[1] = coordinates;
        // The coordinates are ignored, so each unit reads the texel that the reference equations
        // use for it.
        program.sample = [&](int unit, const std::string&, const Color&) {
            return in.texture[unit];
        };
        ExpectEquations(text, program, s, in, setUp.what, sample);
    }
    return text;
}

TEST(GeneratedCombiners, DemoSetUpsComputeTheirEquations) {
    // One mirror serves all the set-ups and is not reset in between, so state left by one is
    // present in the next.
    nvemu_test::CombinerMirror mirror(kUnits);
    for (const DemoSetUp& setUp : kDemoSetUps) {
        setUp.set(mirror);
        ASSERT_EQ(mirror.firstError, GLenum(GL_NO_ERROR)) << setUp.what;
        CheckDemoSetUp(mirror.settings, setUp);
    }
}

TEST(GeneratedCombiners, ValuesKnownToBeInRangeAreNotClamped) {
    nvemu_test::CombinerMirror mirror(kUnits);
    std::string texts[4];
    for (int i = 0; i < 4; ++i) {
        kDemoSetUps[i].set(mirror);
        ASSERT_EQ(mirror.firstError, GLenum(GL_NO_ERROR)) << kDemoSetUps[i].what;
        // The text is checked against the equations before its clamps are counted, so a clamp that
        // was dropped wrongly fails there.
        texts[i] = CheckDemoSetUp(mirror.settings, kDemoSetUps[i]);
    }
    // Texture fetches, the primary colour and constants are in [0, 1]: an unsigned mapping of
    // them and a product of them need no clamp.
    EXPECT_EQ(CountOpcode(texts[3], "MAX"), 0) << texts[3];
    EXPECT_EQ(CountOpcode(texts[3], "MIN"), 0) << texts[3];
    EXPECT_EQ(CountOpcode(texts[2], "MAX"), 0) << texts[2];
    EXPECT_EQ(CountOpcode(texts[2], "MIN"), 0) << texts[2];
    // A sum of two such values can exceed one but not fall below minus one: it is clamped
    // from above (a saturate, as it cannot be negative).
    EXPECT_EQ(CountOpcode(texts[0], "MAX"), 0) << texts[0];
    EXPECT_GT(CountClamps(texts[0]), 0) << texts[0];
    // The dot product of expanded values reaches below minus one and above one; the final
    // combiner's unsigned read of it clamps it to [0, 1], which subsumes the clamp to [-1, 1].
    EXPECT_GT(CountClamps(texts[1]), 0) << texts[1];
    // The clamping must come from saturating instructions alone, with no separate MIN or MAX.
    EXPECT_EQ(CountOpcode(texts[1], "MAX") + CountOpcode(texts[1], "MIN"), 0) << texts[1];
}

TEST(GeneratedCombiners, SignedValuesAreStillClampedByUnsignedMappings) {
    // spare0 = expand(tex0) in [-1, 1]; the final A reads it unsigned, so a negative spare0
    // must count as 0: (1 - A) * constant colour 0.
    CombinerSettings s;
    Stages(s, 1);
    In(s, 0, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    // Zero under the inverting mapping reads as 1, so the product AB is simply A.
    In(s, 0, GL_RGB, GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
    Out(s, 0, GL_RGB, GL_SPARE0_NV, GL_DISCARD_NV, GL_DISCARD_NV);
    const double half[4] = {0.5, 0.5, 0.5, 0.5};
    Check(nvemu::SetCombinerParameter(s, GL_CONSTANT_COLOR0_NV, half, true, false));
    // The final combiner computes A * B + (1 - A) * C + D. With B and D zero only (1 - A) * C is
    // left, which makes a wrongly read A visible.
    Fin(s, GL_VARIABLE_A_NV, GL_SPARE0_NV);
    Fin(s, GL_VARIABLE_B_NV, GL_ZERO);
    Fin(s, GL_VARIABLE_C_NV, GL_CONSTANT_COLOR0_NV);
    Fin(s, GL_VARIABLE_D_NV, GL_ZERO);
    nvemu::ConventionalState conv;
    conv.textureEnables[0] = nvemu::kEnable2D;
    const std::string text = nvemu::GenerateFragmentProgram(CombinerKey(s, conv));
    nvemu_test::ProgramInputs program;
    // The constant colour has to be supplied here as well, because the key and the text do not
    // carry its value.
    program.local[0] = {0.5f, 0.5f, 0.5f, 0.5f};
    program.sample = [](int, const std::string&, const Color&) {
        return Color{0.1f, 0.5f, 0.75f, 1}; // spare0 = (-0.8, 0, 0.5)
    };
    const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, program);
    ASSERT_TRUE(result.ok) << result.error << "\n" << text;
    // A negative spare0 counts as 0, giving (1 - 0) * 0.5 = 0.5. Without the clamp red would be (1
    // + 0.8) * 0.5 = 0.9.
    EXPECT_NEAR(result.color[0], 0.5f, 1e-5) << text;
    EXPECT_NEAR(result.color[1], 0.5f, 1e-5) << text;
    EXPECT_NEAR(result.color[2], 0.25f, 1e-5) << text;
}

} // namespace
