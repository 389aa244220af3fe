#include "../../support/fragment_reference/arbfp_interpreter.h"
#include "../../support/fragment_reference/combiner_fragment.h"
#include "../../support/fragment_reference/combiner_mirror.h"
#include "../../support/fragment_reference/combiner_reference.h"

#include "compile/fragment_program/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kUnits = 4;

float Byte(float v) {
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

// Inputs as an 8-bit framebuffer and 8-bit textures give them: exact in both arithmetics.
struct Inputs {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return Byte(static_cast<float>(state >> 8) / 16777215.0f);
    }
    nvemu_test::Color NextColor() { return {Next(), Next(), Next(), Next()}; }
};

// What the generated programs compute (in the host's float) against the same equations in the
// first hardware's 9-bit fixed point, over every case of the combiner table: the largest
// difference of an 8-bit output, in steps of 1/255 (the table is printed). Both keep the
// equations' [-1, 1] and [0, 1] clamps, so only rounding is left: at most two steps, even
// through eight stages, since the float result is the exact one the roundings scatter around.
TEST(CombinerPrecision, FloatStaysWithinTheFixedPointRoundingOfEachCase) {
    std::printf("%-72s %s\n", "case", "largest difference in 1/255 steps");
    for (int index = 0; index < nvemu_test::kCombinerCaseCount; ++index) {
        const nvemu_test::CombinerCase& c = nvemu_test::kCombinerCases[index];
        nvemu_test::CombinerMirror mirror(kUnits);
        c.set(mirror);
        ASSERT_EQ(mirror.firstError, GLenum(GL_NO_ERROR)) << c.what;
        const nvemu::CombinerSettings& s = mirror.settings;
        nvemu::ConventionalState conventional;
        for (int i = 0; i < kUnits; ++i) {
            conventional.textureEnables[i] = nvemu::kEnable2D;
        }
        const nvemu::TextureShaderSettings shader;
        bool consistent[nvemu::kMaxShaderUnits] = {};
        const std::string text = nvemu::GenerateFragmentProgram(
            nvemu::BuildFragmentKey(s, true, shader, false, consistent, conventional, kUnits));
        Inputs random{777u + static_cast<uint32_t>(index)};
        float largest = 0;
        for (int sample = 0; sample < 256; ++sample) {
            const nvemu_test::FragmentInputs in = nvemu_test::RandomFragment(random, kUnits);
            const nvemu_test::ProgramInputs program = nvemu_test::CombinerProgramInputs(in, s);
            const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, program);
            ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
            const nvemu_test::Color fixed =
                nvemu_test::EvaluateCombiners(s, kUnits, in, nvemu_test::RoundToNineBits);
            for (int k = 0; k < 4; ++k) {
                const float host = Byte(result.color[k]);
                largest = std::max(largest, std::fabs(host - Byte(fixed[k])) * 255.0f);
            }
        }
        std::printf("%-72s %.0f\n", c.what, largest);
        EXPECT_LE(largest, 2.0f) << c.what;
    }
}

// The rounding itself: values land on the 1/255 grid, signed, and the grid's points stay.
TEST(CombinerPrecision, NineBitRoundingKeepsTheGridAndTheSign) {
    EXPECT_EQ(nvemu_test::RoundToNineBits(1.0f), 1.0f);
    EXPECT_EQ(nvemu_test::RoundToNineBits(-1.0f), -1.0f);
    EXPECT_EQ(nvemu_test::RoundToNineBits(128 / 255.0f), 128 / 255.0f);
    EXPECT_EQ(nvemu_test::RoundToNineBits(0.5f), 128 / 255.0f);
    EXPECT_EQ(nvemu_test::RoundToNineBits(-0.5f), -128 / 255.0f);
    EXPECT_EQ(nvemu_test::RoundToNineBits(0.25f * 0.25f), 16 / 255.0f);
}

} // namespace
