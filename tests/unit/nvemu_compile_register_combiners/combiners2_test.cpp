/*
 * Checks the constant colours that a general combiner stage can hold beside the two global ones.
 * The first tests set and query them through the rule functions, with good and bad enums. The
 * later ones build a set-up whose result depends on which constants are read, turn it into program
 * text by way of a fragment key, run that text in the interpreter and compare it with the CPU
 * reference. Both kinds of constant have to be loaded into the program's local parameters before
 * it runs.
 */
#include "../../support/fragment_reference/arbfp_interpreter.h"
#include "../../support/fragment_reference/combiner_reference.h"

#include "compile/fragment_program/generator.h"
#include "compile/register_combiners/combiner_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nvemu::CombinerSettings;
using nvemu_test::Color;

constexpr int kUnits = 4;

TEST(StageConstants, AreSetClampedAndQueriedPerStage) {
    CombinerSettings s;
    // Starting from -1 makes an untouched array sum to -4, so the zero below must come from the
    // query.
    float got[4] = {-1, -1, -1, -1};
    ASSERT_EQ(nvemu::GetCombinerStageParameter(s, GL_COMBINER7_NV, GL_CONSTANT_COLOR1_NV, got),
              GLenum(GL_NO_ERROR));
    EXPECT_EQ(got[0] + got[1] + got[2] + got[3], 0.0f) << "initially zero";
    // One component lies below 0 and one above 1, so both ends of the clamp are met: -0.5 is
    // stored as 0 and 1.5 as 1.
    const float color[4] = {0.25f, -0.5f, 1.5f, 0.75f};
    ASSERT_EQ(nvemu::SetCombinerStageParameter(s, GL_COMBINER3_NV, GL_CONSTANT_COLOR1_NV, color),
              GLenum(GL_NO_ERROR));
    ASSERT_EQ(nvemu::GetCombinerStageParameter(s, GL_COMBINER3_NV, GL_CONSTANT_COLOR1_NV, got),
              GLenum(GL_NO_ERROR));
    const float clamped[4] = {0.25f, 0, 1, 0.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i], clamped[i]) << i;
    }
    // Stages 2 and 4 are the neighbours of the one just set, where an index off by one would land.
    for (GLenum stage : {GL_COMBINER2_NV, GL_COMBINER4_NV}) {
        nvemu::GetCombinerStageParameter(s, stage, GL_CONSTANT_COLOR1_NV, got);
        EXPECT_EQ(got[0], 0.0f) << "other stages keep theirs";
    }
    nvemu::GetCombinerStageParameter(s, GL_COMBINER3_NV, GL_CONSTANT_COLOR0_NV, got);
    EXPECT_EQ(got[0], 0.0f) << "the other constant is apart";
    EXPECT_EQ(s.constantColor[1][0], 0.0f) << "the global constant is apart";
}

TEST(StageConstants, RejectWhatIsNotAStageOrAConstant) {
    // Each row pairs one unacceptable enum with a valid one, so the error has a single cause.
    const struct {
        const char* what;
        GLenum stage;
        GLenum pname;
    } kCases[] = {
        {"stage past the last", GL_COMBINER0_NV + 8, GL_CONSTANT_COLOR0_NV},
        {"stage below the first", GL_COMBINER0_NV - 1, GL_CONSTANT_COLOR0_NV},
        {"the final combiner's variable", GL_VARIABLE_A_NV, GL_CONSTANT_COLOR0_NV},
        {"a global parameter", GL_COMBINER0_NV, GL_NUM_GENERAL_COMBINERS_NV},
        {"an output parameter", GL_COMBINER0_NV, GL_COMBINER_SCALE_NV},
    };
    for (const auto& c : kCases) {
        CombinerSettings s;
        const float color[4] = {1, 1, 1, 1};
        // 5 lies outside the clamped range, so it survives only if the failed query leaves the
        // array alone.
        float got[4] = {5, 5, 5, 5};
        EXPECT_EQ(nvemu::SetCombinerStageParameter(s, c.stage, c.pname, color),
                  GLenum(GL_INVALID_ENUM))
            << c.what;
        EXPECT_EQ(nvemu::GetCombinerStageParameter(s, c.stage, c.pname, got),
                  GLenum(GL_INVALID_ENUM))
            << c.what;
        EXPECT_EQ(got[0], 5.0f) << c.what << ": nothing written";
        for (const auto& stage : s.stageConstantColor) {
            EXPECT_EQ(stage[0][0] + stage[1][0], 0.0f) << c.what << ": nothing changed";
        }
    }
}

// Three stages, each adding its constant colours to spare0; the final combiner adds the global
// constant 0 to spare0. With per-stage constants on, each stage reads its own, the final one
// still the global.
CombinerSettings SummingStages(bool perStage) {
    // With B at one and D at 2 * c1 - 1, each stage adds c0 * (2 * c1 - 1). In green the per-stage
    // constants add 0, 0.08 and 0.16, and 0.24 plus the global 0.1 gives 0.34. The global
    // constants add -0.06 three times; the final combiner's unsigned mapping clamps that sum to 0,
    // which leaves 0.1.
    CombinerSettings s;
    const double three = 3;
    nvemu::SetCombinerParameter(s, GL_NUM_GENERAL_COMBINERS_NV, &three, false, false);
    const double global0[4] = {0.05, 0.1, 0.15, 0.2}, global1[4] = {0.3, 0.2, 0.1, 0.6};
    nvemu::SetCombinerParameter(s, GL_CONSTANT_COLOR0_NV, global0, true, false);
    nvemu::SetCombinerParameter(s, GL_CONSTANT_COLOR1_NV, global1, true, false);
    for (int stage = 0; stage < 3; ++stage) {
        const GLenum name = GL_COMBINER0_NV + stage;
        const float c0[4] = {0.1f * stage, 0.2f, 0.05f, 0.1f + 0.2f * stage};
        const float c1[4] = {0.6f, 0.5f + 0.2f * stage, 0.9f, 0.7f};
        nvemu::SetCombinerStageParameter(s, name, GL_CONSTANT_COLOR0_NV, c0);
        nvemu::SetCombinerStageParameter(s, name, GL_CONSTANT_COLOR1_NV, c1);
        for (GLenum portion : {GL_RGB, GL_ALPHA}) {
            const GLenum usage = portion == GL_RGB ? GL_RGB : GL_ALPHA;
            // spare0 * 1 + c0 * c1 scaled by two: each stage's constants change the sum.
            nvemu::SetCombinerInput(s, kUnits, name, portion, GL_VARIABLE_A_NV, GL_SPARE0_NV,
                                    GL_SIGNED_IDENTITY_NV, usage);
            // Zero inverted is one, so A * B passes spare0 on unchanged.
            nvemu::SetCombinerInput(s, kUnits, name, portion, GL_VARIABLE_B_NV, GL_ZERO,
                                    GL_UNSIGNED_INVERT_NV, usage);
            nvemu::SetCombinerInput(s, kUnits, name, portion, GL_VARIABLE_C_NV,
                                    GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, usage);
            nvemu::SetCombinerInput(s, kUnits, name, portion, GL_VARIABLE_D_NV,
                                    GL_CONSTANT_COLOR1_NV, GL_EXPAND_NORMAL_NV, usage);
            // Only the sum is kept, and spare0 carries it to the next stage.
            nvemu::SetCombinerOutput(s, kUnits, name, portion, GL_DISCARD_NV, GL_DISCARD_NV,
                                     GL_SPARE0_NV, GL_NONE, GL_NONE, false, false, false);
        }
    }
    // A at zero drops the B term of A * B + (1 - A) * C + D, which leaves C + D in RGB.
    nvemu::SetFinalCombinerInput(s, kUnits, GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    nvemu::SetFinalCombinerInput(s, kUnits, GL_VARIABLE_C_NV, GL_CONSTANT_COLOR0_NV,
                                 GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    nvemu::SetFinalCombinerInput(s, kUnits, GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    // Alpha comes from G alone, so the global constant isn't added there.
    nvemu::SetFinalCombinerInput(s, kUnits, GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_ALPHA);
    s.perStageConstants = perStage;
    return s;
}

Color RunGenerated(const CombinerSettings& s) {
    const nvemu::TextureShaderSettings shader;
    bool consistent[nvemu::kMaxShaderUnits] = {};
    const nvemu::FragmentKey key = nvemu::BuildFragmentKey(s, true, shader, false, consistent,
                                                           nvemu::ConventionalState{}, kUnits);
    const std::string text = nvemu::GenerateFragmentProgram(key);
    nvemu_test::ProgramInputs in;
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 4; ++c) {
            // The per-stage constants sit in pairs after their base index: constant 1 of stage 2
            // is at offset 2 * 2 + 1 = 5.
            in.local[nvemu::kLocalConstantColor0 + k][c] = s.constantColor[k][c];
            for (int stage = 0; stage < nvemu::kMaxGeneralCombiners; ++stage) {
                in.local[nvemu::kLocalStageConstant + 2 * stage + k][c] =
                    s.stageConstantColor[stage][k][c];
            }
        }
    }
    // The set-up reads no texture register, so fetches can return zero.
    in.sample = [](int, const std::string&, const Color&) { return Color{}; };
    const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, in);
    EXPECT_TRUE(result.ok) << result.error << "\n" << text;
    return result.color;
}

TEST(StageConstants, GeneralStagesReadTheirOwnAndTheFinalCombinerTheGlobalOnes) {
    for (bool perStage : {false, true}) {
        const CombinerSettings s = SummingStages(perStage);
        const Color expected = nvemu_test::EvaluateCombiners(s, kUnits, {});
        const Color got = RunGenerated(s);
        for (int k = 0; k < 4; ++k) {
            // The reference result is brought into [0, 1] first, the range of a colour output.
            EXPECT_NEAR(got[k], std::min(std::max(expected[k], 0.0f), 1.0f), 1e-5)
                << (perStage ? "per-stage" : "global") << " component " << k;
        }
    }
    // The two readings differ, so the comparison above tells them apart.
    const Color global = nvemu_test::EvaluateCombiners(SummingStages(false), kUnits, {});
    const Color perStage = nvemu_test::EvaluateCombiners(SummingStages(true), kUnits, {});
    // Green is the component compared, where the two results are about 0.34 and 0.1.
    EXPECT_GT(std::abs(global[1] - perStage[1]), 0.05f);
}

TEST(StageConstants, TheEnableOnlyShapesTheProgramWhileTheCombinersAreOn) {
    // The two settings differ in perStageConstants alone, so a difference between their keys can
    // come only from that flag.
    CombinerSettings on = SummingStages(true), off = SummingStages(false);
    const nvemu::TextureShaderSettings shader;
    bool consistent[nvemu::kMaxShaderUnits] = {};
    const nvemu::ConventionalState conventional;
    auto key = [&](const CombinerSettings& s, bool combinersOn) {
        return nvemu::BuildFragmentKey(s, combinersOn, shader, true, consistent, conventional,
                                       kUnits);
    };
    EXPECT_NE(key(on, true), key(off, true));
    EXPECT_EQ(key(on, false), key(off, false));
}

} // namespace
