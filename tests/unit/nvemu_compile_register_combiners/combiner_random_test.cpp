// Random combiner set-ups through the generator and the optimiser, run by the interpreter,
// against the combiner equations on the CPU: hand-picked cases miss what only some
// combinations of folded constants, reused values and removed copies bring out.

#include "../../support/fragment_reference/arbfp_interpreter.h"
#include "../../support/fragment_reference/combiner_fragment.h"
#include "../../support/fragment_reference/combiner_mirror.h"
#include "../../support/fragment_reference/combiner_random.h"
#include "../../support/fragment_reference/combiner_reference.h"

#include "compile/fragment_program/generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using nvemu_test::Color;

constexpr int kUnits = 4;
constexpr int kSamples = 8;

struct Fragment {
    nvemu_test::FragmentInputs equations;
    nvemu_test::ProgramInputs program;
};

// Colours, textures and a linear fog factor for one fragment, with the mux's one half and the
// clamps' ends now and then; units that fetch nothing hold zero.
Fragment RandomFragment(nvemu_test::SeededRandom& random, const nvemu::CombinerSettings& s,
                        const bool* fetches) {
    auto value = [&random] {
        const int pick = random.Choose(10);
        return pick == 0 ? 0.0f : pick == 1 ? 1.0f : pick == 2 ? 0.5f : random.Unit();
    };
    auto colour = [&value] { return Color{value(), value(), value(), value()}; };
    Fragment f;
    nvemu_test::FragmentInputs& in = f.equations;
    in.primary = colour();
    in.secondary = colour();
    for (int i = 0; i < kUnits; ++i) {
        in.texture[i] = fetches[i] ? colour() : Color{};
    }
    in.texture0Enabled = fetches[0];
    in.fogColor = colour();
    const float fogcoord = random.Unit();
    in.fogFactor = 1 - fogcoord; // linear fog from 0 to 1
    f.program = nvemu_test::CombinerProgramInputs(in, s);
    f.program.fogcoord = fogcoord;
    f.program.fogParams = {1, 0, 1, 1};
    return f;
}

TEST(RandomCombinerSetUps, ComputeTheCombinerEquations) {
    const int count = nvemu_test::RandomSetUpCount(3000);
    int failing = 0;
    for (int seed = 0; seed < count; ++seed) {
        nvemu_test::CombinerMirror mirror(kUnits);
        const int stages = nvemu_test::RandomCombinerSetUp(seed, kUnits, mirror);
        ASSERT_EQ(mirror.firstError, GLenum(GL_NO_ERROR)) << "seed " << seed;
        const nvemu::CombinerSettings& s = mirror.settings;
        nvemu_test::SeededRandom random{static_cast<uint32_t>(seed) ^ 0x5eedu};
        nvemu::ConventionalState conv;
        bool fetches[kUnits];
        for (int i = 0; i < kUnits; ++i) {
            fetches[i] = random.Choose(4) != 0;
            conv.textureEnables[i] = fetches[i] ? nvemu::kEnable2D : 0;
        }
        conv.fog = true;
        conv.fogMode = GL_LINEAR;
        const nvemu::TextureShaderSettings shader;
        bool consistent[nvemu::kMaxShaderUnits] = {};
        const std::string text = nvemu::GenerateFragmentProgram(
            nvemu::BuildFragmentKey(s, true, shader, false, consistent, conv, kUnits));
        bool wrong = false;
        for (int sample = 0; sample < kSamples && !wrong; ++sample) {
            const Fragment f = RandomFragment(random, s, fetches);
            const nvemu_test::ProgramResult result = nvemu_test::RunProgram(text, f.program);
            ASSERT_TRUE(result.ok) << "seed " << seed << ": " << result.error << "\n" << text;
            const Color expected = nvemu_test::EvaluateCombiners(s, kUnits, f.equations);
            for (int k = 0; k < 4 && !wrong; ++k) {
                const float want = std::clamp(expected[k], 0.0f, 1.0f);
                wrong = std::fabs(result.color[k] - want) > 1e-5f;
                EXPECT_FALSE(wrong) << "seed " << seed << " (" << stages << " stages), sample "
                                    << sample << ", component " << k << ": " << result.color[k]
                                    << " where the equations give " << want << "\n"
                                    << text;
            }
        }
        failing += wrong;
        // A fault that breaks many set-ups shows in the first few; the rest add only noise.
        ASSERT_LT(failing, 5) << "stopped after five failing set-ups of " << seed + 1;
    }
}

} // namespace
