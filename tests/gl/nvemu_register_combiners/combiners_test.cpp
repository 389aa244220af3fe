/*
 * Draws quads with the register combiners on a live driver and compares the centre pixel with the
 * NV equations evaluated on the CPU. For the table and random cases, GlCombiners sends each set-up
 * call to the driver and keeps a mirror of the settings, which EvaluateCombiners then runs on the
 * inputs that Reference builds. Textures have to be loaded before Draw, which only clears, draws
 * and reads back. The remaining tests use values worked out by hand for clamping, fog, constants,
 * queries, errors and attribute groups, and a counter to show that known states are not compiled
 * again.
 */
#include <gtest/gtest.h>

#include "fragment_suite.h"
#include "../../support/fragment_reference/combiner_random.h"
#include "../../support/fragment_reference/combiner_reference.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Gives the running value of a named counter. It may already include work from earlier tests, so
// only differences between two readings mean something.
extern "C" unsigned long nvemu_stats(const char* counter);

namespace {

using fragment_gl::Color;
using fragment_gl::GlCombiners;
using fragment_gl::Procs;
using fragment_gl::ResetCombiners;

// Rendering goes through an 8-bit framebuffer from exactly representable inputs; the NV
// equations in float land within this of the CPU result.
constexpr float kTolerance = 2.0f / 255.0f;

// The colours one fragment sees: texture[i] is what unit i samples, as the quads are drawn with
// solid textures.
struct InputSet {
    Color primary, secondary, texture[4];
};

// Mid values, spare0's alpha (texture 0) on both sides of the mux's one half, and extremes.
const InputSet kInputs[] = {
    {{0.8f, 0.6f, 0.4f, 0.9f},
     {0.3f, 0.5f, 0.7f, 0},
     {{0.9f, 0.2f, 0.5f, 0.75f},
      {0.1f, 0.7f, 0.4f, 0.3f},
      {0.6f, 0.3f, 0.9f, 0.6f},
      {0.25f, 0.5f, 0.75f, 0.2f}}},
    {{0.2f, 0.9f, 0.55f, 0.35f},
     {0.8f, 0.1f, 0.45f, 0},
     {{0.35f, 0.65f, 0.05f, 0.25f},
      {0.95f, 0.15f, 0.6f, 0.85f},
      {0.45f, 0.8f, 0.1f, 0.4f},
      {0.7f, 0.05f, 0.3f, 0.9f}}},
    {{1, 0, 1, 1}, {1, 1, 0, 0}, {{0, 1, 1, 0.5f}, {1, 1, 0, 1}, {0, 0, 1, 0}, {1, 0, 0, 1}}},
};

// The targets the units sample: the conventional enables, with a lower-precedence target also
// enabled on unit 1 to show precedence (its texture would give another colour).
const GLenum kTargets[4] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_1D, GL_TEXTURE_CUBE_MAP};

class CombinersOnDriver : public fragment_gl::FragmentOnDriver {
  protected:
    CombinersOnDriver() : FragmentOnDriver("GL_NV_register_combiners") {}

    // The helpers use units 0 to 3 and kTargets has four entries, so fewer than four units cannot
    // run these tests. units_ is also handed to GlCombiners.
    void Prepare() override {
        ASSERT_NE(context_->procs.CombinerInputNV, nullptr);
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units_);
        ASSERT_GE(units_, 4);
    }

    void PutBack() override {
        // Counting down leaves unit 0 active, which is what code that never selects a unit
        // expects.
        for (int unit = 3; unit >= 0; --unit) {
            procs().ActiveTextureARB(GL_TEXTURE0 + unit);
            DisableTextureTargets();
        }
    }

    // Gives each unit a solid texture of the set's colour on its own target, and finishes with
    // unit 0 active. It only turns targets on, so a test that wants fewer units has to disable
    // them afterwards.
    void LoadTextures(const InputSet& in) {
        for (int unit = 3; unit >= 0; --unit) {
            procs().ActiveTextureARB(GL_TEXTURE0 + unit);
            fragment_gl::SolidTexture(procs(), kTargets[unit], in.texture[unit]);
            glEnable(kTargets[unit]);
        }
        procs().ActiveTextureARB(GL_TEXTURE1);
        // Unit 1 now has both its 3D and its 2D target enabled, and 3D must win. If this one were
        // sampled, every component would be 0.5 instead of the set's colour.
        fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, {0.5f, 0.5f, 0.5f, 0.5f});
        glEnable(GL_TEXTURE_2D);
        procs().ActiveTextureARB(GL_TEXTURE0);
    }

    Color Draw(const InputSet& in) {
        // Clearing to zero keeps the pixel of an earlier draw from passing as the result of this
        // one.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        fragment_gl::DrawQuad(procs(), in.primary, in.secondary);
        return fragment_gl::ReadCentre();
    }

    GLint units_ = 0;
};

// Builds the CPU side's view of the same fragment. Colours and textures are quantised, so that the
// equations start from values of the precision the draw works with.
nvemu_test::FragmentInputs Reference(const InputSet& in) {
    nvemu_test::FragmentInputs r;
    r.primary = fragment_gl::Quantize(in.primary);
    r.secondary = fragment_gl::Quantize(in.secondary);
    for (int unit = 0; unit < 4; ++unit) {
        r.texture[unit] = fragment_gl::Quantize(in.texture[unit]);
    }
    r.texture0Enabled = true;
    r.fogColor = {0, 0, 0, 0};
    // A factor of 1 gives the fog colour no weight, matching draws made with fog off.
    r.fogFactor = 1;
    return r;
}

TEST_F(CombinersOnDriver, EveryCaseMatchesTheCombinerEquations) {
    float worst = 0;
    for (int index = 0; index < nvemu_test::kCombinerCaseCount; ++index) {
        const nvemu_test::CombinerCase& c = nvemu_test::kCombinerCases[index];
        // The mirror below is new for each case, so the driver has to go back to its initial state
        // as well; otherwise settings left by the previous case would exist on one side only.
        ResetCombiners(procs());
        GlCombiners calls(procs(), units_);
        c.set(calls);
        // Two separate checks: the mirror must accept the set-up by its own rules, and the driver
        // must accept the same calls.
        ASSERT_EQ(calls.mirror.firstError, GLenum(GL_NO_ERROR)) << c.what;
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << c.what;
        glEnable(GL_REGISTER_COMBINERS_NV);
        for (const InputSet& in : kInputs) {
            LoadTextures(in);
            const Color got = Draw(in);
            nvemu_test::FragmentInputs reference = Reference(in);
            const Color want = nvemu_test::EvaluateCombiners(calls.mirror.settings, 4, reference);
            // The secondary colour's alpha is undefined: no case may depend on it.
            reference.secondary[3] = 1;
            // All the input sets have 0 as secondary alpha, so evaluating again with 1 and asking
            // for an exactly equal result finds a case that reads it.
            ASSERT_EQ(nvemu_test::EvaluateCombiners(calls.mirror.settings, 4, reference), want)
                << c.what;
            for (int k = 0; k < 4; ++k) {
                // The framebuffer can only hold [0, 1], so a result beyond it is compared as
                // stored: 1.3 would count as 1.
                const float expected = std::clamp(want[k], 0.0f, 1.0f);
                worst = std::max(worst, std::fabs(got[k] - expected));
                // The difference of the two pointers is the index of the input set, for the
                // message.
                EXPECT_NEAR(got[k], expected, kTolerance)
                    << c.what << ", component " << k << ", inputs " << (&in - kInputs);
            }
        }
        EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << c.what;
    }
    std::printf("largest difference from the CPU equations: %.2f/255\n", worst * 255.0f);
    RecordProperty("largest_difference_in_255ths", static_cast<int>(std::lround(worst * 255)));
}

// The seeded random set-ups of the unit tests, drawn by the host: what the generator and the
// optimiser leave must compute the equations on the driver too.
TEST_F(CombinersOnDriver, RandomSetUpsMatchTheCombinerEquations) {
    // Fixed seed for the colours, so a failure comes back on the next run. The set-ups themselves
    // are drawn from the loop's own seed.
    nvemu_test::SeededRandom random{2027};
    auto colour = [&random] {
        // The braces matter: an initialiser list is evaluated from left to right, so the four
        // numbers always land in the same components. Function arguments would have no such order.
        return fragment_gl::Quantize(
            Color{random.Unit(), random.Unit(), random.Unit(), random.Unit()});
    };
    InputSet in{};
    for (Color& texture : in.texture) {
        texture = colour();
    }
    // The textures are loaded once and stay the same for all set-ups; only the primary and
    // secondary colours change between samples.
    LoadTextures(in);
    glEnable(GL_REGISTER_COMBINERS_NV);
    const int count = nvemu_test::RandomSetUpCount(400);
    int failing = 0;
    // Stops after five failing set-ups, as one fault in the generator would otherwise fill the
    // log.
    for (int seed = 0; seed < count && failing < 5; ++seed) {
        ResetCombiners(procs());
        GlCombiners calls(procs(), units_);
        const int stages = nvemu_test::RandomCombinerSetUp(seed, 4, calls);
        ASSERT_EQ(calls.mirror.firstError, GLenum(GL_NO_ERROR)) << "seed " << seed;
        bool wrong = false;
        // Two samples for each set-up, given up at the first wrong component, so a seed reports at
        // most one mismatch and counts once in failing.
        for (int sample = 0; sample < 2 && !wrong; ++sample) {
            in.primary = colour();
            in.secondary = colour();
            const Color got = Draw(in);
            nvemu_test::FragmentInputs reference = Reference(in);
            reference.secondary[3] = 1; // what glSecondaryColor3f leaves on the host
            const Color want = nvemu_test::EvaluateCombiners(calls.mirror.settings, 4, reference);
            for (int k = 0; k < 4 && !wrong; ++k) {
                const float expected = std::clamp(want[k], 0.0f, 1.0f);
                wrong = std::fabs(got[k] - expected) > kTolerance;
                EXPECT_FALSE(wrong) << "seed " << seed << " (" << stages << " stages), sample "
                                    << sample << ", component " << k << ": " << got[k]
                                    << " where the equations give " << expected;
            }
        }
        failing += wrong;
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << "seed " << seed;
    }
}

// The registers hold [-1, 1]: a float texture's texels and, with the vertex colour clamp off,
// fragment colours beyond it reach the combiners clamped. One stage halves its input: 4 and 3
// give 0.5, where unclamped they would give 2 and 1.5, clamped to 1 by the stage.
TEST_F(CombinersOnDriver, RegistersClampFloatTexelsAndUnclampedColours) {
    PFNGLCLAMPCOLORPROC clampColor = nullptr;
    fragment_gl::Fetch(clampColor, "glClampColor");
    ASSERT_NE(clampColor, nullptr);
    // Puts A*B + C*D, halved, into spare0, with A the input and B one (zero inverted). C and D are
    // not set here, so the result relies on their product being zero in the stage's initial state.
    // The final combiner then passes D alone, as A, B and C are zero, and takes alpha from the
    // primary colour.
    const auto halve = [this](GLenum input) {
        procs().CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, input,
                                GL_SIGNED_IDENTITY_NV, GL_RGB);
        procs().CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_ZERO,
                                GL_UNSIGNED_INVERT_NV, GL_RGB);
        procs().CombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV,
                                 GL_SPARE0_NV, GL_SCALE_BY_ONE_HALF_NV, GL_NONE, GL_FALSE, GL_FALSE,
                                 GL_FALSE);
        for (GLenum v : {GL_VARIABLE_A_NV, GL_VARIABLE_B_NV, GL_VARIABLE_C_NV}) {
            procs().FinalCombinerInputNV(v, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
        }
        procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV,
                                     GL_RGB);
        procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                                     GL_ALPHA);
    };
    procs().ActiveTextureARB(GL_TEXTURE0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter needs mipmaps, and a texture with only one level would be
    // incomplete and not sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const float texel[4] = {4, 0.5f, -3, 1};
    // The float internal format is what keeps 4 and -3; a normalised format would clamp them on
    // upload and the test would prove nothing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_REGISTER_COMBINERS_NV);
    halve(GL_TEXTURE0_ARB);
    InputSet in{};
    in.primary = {1, 1, 1, 1};
    const Color fromTexture = Draw(in);
    // Red 4 clamps to 1 and halves to 0.5; green 0.5 gives 0.25; blue -3 clamps to -1, halves to
    // -0.5, and the final combiner's unsigned mapping makes it 0. Alpha is the primary colour's 1.
    const Color expected = {0.5f, 0.25f, 0, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(fromTexture[k], expected[k], kTolerance) << "float texture, component " << k;
    }
    glDisable(GL_TEXTURE_2D);
    // Must come before the draw, or the vertex stage would already clamp 3 and -2 and the
    // registers' own clamp would not be exercised.
    clampColor(GL_CLAMP_VERTEX_COLOR, GL_FALSE);
    halve(GL_PRIMARY_COLOR_NV);
    // Chosen to give the same result as the texel: 3 and -2 also clamp to 1 and -1, and green is
    // again 0.5.
    in.primary = {3, 0.5f, -2, 1};
    const Color fromColour = Draw(in);
    // Context state, so it is turned back on straight after the draw for the tests that follow.
    clampColor(GL_CLAMP_VERTEX_COLOR, GL_TRUE);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(fromColour[k], expected[k], kTolerance) << "unclamped colour, component " << k;
    }
    glDeleteTextures(1, &name);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(CombinersOnDriver, DisablingReturnsToTheTextureEnvironment) {
    // The first set gives 0.8 * 0.9 = 0.72 for red under modulation, well away from the 1 that the
    // combiners draw.
    InputSet in = kInputs[0];
    LoadTextures(in);
    // Only unit 0, modulating.
    for (int unit = 1; unit < 4; ++unit) {
        procs().ActiveTextureARB(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    procs().ActiveTextureARB(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float white[4] = {1, 1, 1, 1};
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, white);
    // D is one and the terms added to it are not negative, so the combiners give white whatever
    // the other inputs hold.
    procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    glEnable(GL_REGISTER_COMBINERS_NV);
    const Color on = Draw(in);
    EXPECT_NEAR(on[0], 1, kTolerance);
    glDisable(GL_REGISTER_COMBINERS_NV);
    const Color off = Draw(in);
    const nvemu_test::FragmentInputs r = Reference(in);
    // Alpha is compared too, as modulation multiplies all four components: 0.9 * 0.75 = 0.675.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(off[k], r.primary[k] * r.texture[0][k], kTolerance) << k;
    }
}

TEST_F(CombinersOnDriver, ConstantColoursReachEveryProgramTheyAreUsedIn) {
    const InputSet& in = kInputs[0];
    LoadTextures(in);
    const float c0[4] = {0.25f, 0.5f, 0.75f, 1};
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, c0);
    // With A and C zero the result is D alone, whatever B holds, so the pixel is the constant
    // itself.
    procs().FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    glEnable(GL_REGISTER_COMBINERS_NV);
    // Each change of stage count is a program of its own, compiled after the colour was set.
    for (int stages = 1; stages <= 3; ++stages) {
        // The constant is not set again inside the loop, so each new program has to pick up the
        // value already stored.
        procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, stages);
        const Color got = Draw(in);
        // Only the colour is compared; alpha comes from G, which this test does not set.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[k], c0[k], kTolerance) << stages << " stages, component " << k;
        }
    }
}

TEST_F(CombinersOnDriver, AColourMadeOfConstantsOnlyDrawsTheSameEveryTime) {
    // The colour is known before any fragment is seen; the host may take another path for such
    // programs from their second draw on.
    const float c0[4] = {0.25f, 0.5f, 0.75f, 0.4f};
    const float c1[4] = {0.8f, 0.6f, 0.2f, 0.9f};
    const InputSet& in = kInputs[0];
    // Alpha from the primary colour: a fragment's own value beside the constant one.
    const float alpha = fragment_gl::Quantize(in.primary)[3];
    // One FinalCombinerInputNV call, with the fields in the order of its arguments.
    struct Final {
        GLenum variable, input, mapping, component;
    };
    // In the first case A is zero inverted, so one, and 1 * B leaves constant 0. In the last, C
    // takes constant 0's alpha for all three components, so red, green and blue are 0.4 each.
    const struct {
        const char* what;
        Final inputs[4];
        Color want;
    } cases[] = {
        {"A one, B constant 0",
         {{GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB},
          {GL_VARIABLE_B_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB}},
         {c0[0], c0[1], c0[2], alpha}},
        {"D constant 1",
         {{GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_D_NV, GL_CONSTANT_COLOR1_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB}},
         {c1[0], c1[1], c1[2], alpha}},
        {"A zero, C constant 0's alpha",
         {{GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
          {GL_VARIABLE_C_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA},
          {GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB}},
         {c0[3], c0[3], c0[3], alpha}},
    };
    LoadTextures(in);
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, c0);
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, c1);
    procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
    for (const auto& c : cases) {
        // Each case sets A to D in full, so nothing of the case before remains. G is set once for
        // all of them.
        for (const Final& f : c.inputs) {
            procs().FinalCombinerInputNV(f.variable, f.input, f.mapping, f.component);
        }
        // Three draws, so that a program which is replaced after its first use is checked both
        // before and after the change.
        for (int draw = 0; draw < 3; ++draw) {
            const Color got = Draw(in);
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(got[k], c.want[k], kTolerance)
                    << c.what << ", draw " << draw << ", component " << k;
            }
        }
    }
}

TEST_F(CombinersOnDriver, TheInitialFinalCombinerAppliesFog) {
    // No textures; the quad at eye depth 1 (identity matrices), linear fog from 0 to 2.
    const float fogColor[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 2);
    glEnable(GL_FOG);
    glEnable(GL_REGISTER_COMBINERS_NV);
    const Color primary = {0.8f, 0.6f, 0.2f, 1};
    glColor4f(primary[0], primary[1], primary[2], primary[3]);
    // The initial final combiner uses spare0 plus the secondary colour; zero leaves just the
    // primary colour to be fogged.
    procs().SecondaryColor3f(0, 0, 0);
    // Sets no colour, so every draw uses the one set above. With identity matrices the distance to
    // the quad is -z.
    auto drawAt = [&](float z) {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, z);
        glVertex3f(1, -1, z);
        glVertex3f(1, 1, z);
        glVertex3f(-1, 1, z);
        glEnd();
        return fragment_gl::ReadCentre();
    };
    // The linear factor is (end - distance) / (end - start): distance 1 gives (2-1)/2 = 0.5, 0.5
    // gives 0.75 and 0 gives 1. At factor 0.5 red is 0.5*0.8 = 0.4 and blue 0.5*0.2 + 0.5*1 = 0.6.
    const struct { float z, factor; } cases[] = {{-1, 0.5f}, {-0.5f, 0.75f}, {0, 1}};
    for (const auto& c : cases) {
        const Color got = drawAt(c.z);
        for (int k = 0; k < 3; ++k) {
            const float want = c.factor * primary[k] + (1 - c.factor) * fogColor[k];
            EXPECT_NEAR(got[k], want, kTolerance) << "z " << c.z << ", component " << k;
        }
    }
    // Exponential fog: the factor is exp(-density * distance).
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 1);
    const Color got = drawAt(-1);
    // About 0.368 at distance 1 and density 1, so red falls to about 0.29 and blue rises to about
    // 0.71.
    const float f = std::exp(-1.0f);
    EXPECT_NEAR(got[0], f * primary[0], kTolerance);
    EXPECT_NEAR(got[2], f * primary[2] + (1 - f), kTolerance);
    glDisable(GL_FOG);
    // The combiners stay on: with fog disabled their fog factor must count as 1 and leave the
    // colour unchanged, although the fog parameters are still set.
    const Color clear = drawAt(-1);
    EXPECT_NEAR(clear[0], primary[0], kTolerance);
}

TEST_F(CombinersOnDriver, QueriesAndErrorsThroughTheDriver) {
    GLint value = 0;
    glGetIntegerv(GL_MAX_GENERAL_COMBINERS_NV, &value);
    EXPECT_EQ(value, 8);
    glGetIntegerv(GL_NUM_GENERAL_COMBINERS_NV, &value);
    EXPECT_EQ(value, 1);
    GLboolean flag = GL_FALSE;
    glGetBooleanv(GL_COLOR_SUM_CLAMP_NV, &flag);
    EXPECT_EQ(flag, GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_REGISTER_COMBINERS_NV), GL_FALSE);
    glEnable(GL_REGISTER_COMBINERS_NV);
    EXPECT_EQ(glIsEnabled(GL_REGISTER_COMBINERS_NV), GL_TRUE);
    glGetBooleanv(GL_REGISTER_COMBINERS_NV, &flag);
    EXPECT_EQ(flag, GL_TRUE);

    // The last component is above 1 and must be read back as 1, since constants are clamped when
    // they are set.
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.5f};
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, color);
    float got[4] = {};
    glGetFloatv(GL_CONSTANT_COLOR1_NV, got);
    EXPECT_FLOAT_EQ(got[0], 0.25f);
    EXPECT_FLOAT_EQ(got[3], 1.0f);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));

    // One more than the maximum of 8 queried above. The rejected call must leave the count at its
    // initial 1.
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 9);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_VALUE));
    glGetIntegerv(GL_NUM_GENERAL_COMBINERS_NV, &value);
    EXPECT_EQ(value, 1);

    // An alpha portion cannot take a register's RGB. Both enumerants are legal in themselves, so
    // the error is GL_INVALID_OPERATION, and A must still be the primary colour and not the zero
    // passed here.
    procs().CombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_ZERO,
                            GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION));
    procs().GetCombinerInputParameterivNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV,
                                          GL_COMBINER_INPUT_NV, &value);
    EXPECT_EQ(value, GLint(GL_PRIMARY_COLOR_NV));
    // The offset makes a parameter name that the query does not know, while stage and portion are
    // valid.
    procs().GetCombinerOutputParameterivNV(GL_COMBINER7_NV, GL_RGB, GL_COMBINER_MUX_SUM_NV + 100,
                                           &value);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM));
    // Between glBegin and glEnd the entry points are errors.
    glBegin(GL_POINTS);
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 4);
    // The error can only be read after this, as glGetError is not allowed inside the pair either.
    glEnd();
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION));
    glGetIntegerv(GL_NUM_GENERAL_COMBINERS_NV, &value);
    EXPECT_EQ(value, 1);
    float mapping = 0;
    // The float query returns the enumerant's number converted to float, which is exact for values
    // of this size.
    procs().GetFinalCombinerInputParameterfvNV(GL_VARIABLE_G_NV, GL_COMBINER_MAPPING_NV, &mapping);
    EXPECT_EQ(mapping, float(GL_UNSIGNED_IDENTITY_NV));
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(CombinersOnDriver, PushAndPopRestoreTheTextureAndEnableGroups) {
    GLint value = 0;
    // The texture group covers the enable, the stage count and the final combiner's inputs, so one
    // of each is changed and has to come back.
    glPushAttrib(GL_TEXTURE_BIT);
    glEnable(GL_REGISTER_COMBINERS_NV);
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 5);
    procs().FinalCombinerInputNV(GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_INVERT_NV,
                                 GL_ALPHA);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_REGISTER_COMBINERS_NV), GL_FALSE);
    glGetIntegerv(GL_NUM_GENERAL_COMBINERS_NV, &value);
    EXPECT_EQ(value, 1);
    procs().GetFinalCombinerInputParameterivNV(GL_VARIABLE_B_NV, GL_COMBINER_INPUT_NV, &value);
    EXPECT_EQ(value, GLint(GL_SPARE0_PLUS_SECONDARY_COLOR_NV));

    // The enable group holds the enable only.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_REGISTER_COMBINERS_NV);
    // Not part of the enable group, so 3 must outlive the pop while the enable goes back to off.
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 3);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_REGISTER_COMBINERS_NV), GL_FALSE);
    glGetIntegerv(GL_NUM_GENERAL_COMBINERS_NV, &value);
    EXPECT_EQ(value, 3);

    // A group the combiners are not in leaves them alone.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    // Switched on inside the push and never restored by the pop, so it must still be on
    // afterwards.
    glEnable(GL_REGISTER_COMBINERS_NV);
    glPopAttrib();
    EXPECT_EQ(glIsEnabled(GL_REGISTER_COMBINERS_NV), GL_TRUE);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(CombinersOnDriver, APopThatTurnsTheHostsProgramBackOnIsSeen) {
    // The enable group pushed while the combiners drew holds the host's fragment program enable
    // as the layer had set it; the pop gives that back even where the layer or the application
    // turned it off since.
    InputSet in = kInputs[0];
    LoadTextures(in);
    for (int unit = 1; unit < 4; ++unit) {
        procs().ActiveTextureARB(GL_TEXTURE0 + unit);
        DisableTextureTargets();
    }
    procs().ActiveTextureARB(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const float white[4] = {1, 1, 1, 1};
    procs().CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, white);
    // D is white, so a draw with the combiners on gives red 1, which differs from both red values
    // in the table below.
    procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_CONSTANT_COLOR0_NV, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    const auto genPrograms = GlProc<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB");
    const auto bindProgram = GlProc<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
    const auto programString = GlProc<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB");
    ASSERT_TRUE(genPrograms && bindProgram && programString);
    GLuint own = 0;
    genPrograms(1, &own);
    // Bound but not enabled: it must have no effect until the second case turns it on.
    bindProgram(GL_FRAGMENT_PROGRAM_ARB, own);
    const std::string green = "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
    programString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                  static_cast<GLsizei>(green.size()), green.c_str());
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    const nvemu_test::FragmentInputs r = Reference(in);
    // With the combiners off, red is the modulated 0.8 * 0.9 = 0.72. In the second case they are
    // still enabled, and the red of 0 shows that the application's fragment program takes
    // precedence over them.
    const struct {
        const char* what;
        void (*inside)();
        float red; // of the draw inside the push
    } cases[] = {
        {"the combiners turned off", [] { glDisable(GL_REGISTER_COMBINERS_NV); },
         r.primary[0] * r.texture[0][0]},
        {"the application's own program on", [] { glEnable(GL_FRAGMENT_PROGRAM_ARB); }, 0},
    };
    for (const auto& c : cases) {
        glEnable(GL_REGISTER_COMBINERS_NV);
        // This draw has to come before the push: it is what puts the host's program enable into
        // the state that the push saves.
        EXPECT_NEAR(Draw(in)[0], 1, kTolerance) << c.what;
        glPushAttrib(GL_ENABLE_BIT);
        c.inside();
        EXPECT_NEAR(Draw(in)[0], c.red, kTolerance) << c.what << ", inside the push";
        glPopAttrib();
        EXPECT_EQ(glIsEnabled(GL_REGISTER_COMBINERS_NV), GL_TRUE) << c.what;
        // The application never enabled fragment programs outside the push, so it must be told
        // they are off, whatever the host's own enable is after the pop.
        EXPECT_EQ(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB), GL_FALSE) << c.what;
        // Now the restored host enable must not decide the draw: the result has to be plain
        // modulation, not white from the combiners or green from the application's program.
        glDisable(GL_REGISTER_COMBINERS_NV);
        const Color got = Draw(in);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[k], r.primary[k] * r.texture[0][k], kTolerance)
                << c.what << ", after the pop, component " << k;
        }
    }
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

TEST_F(CombinersOnDriver, AStateSeenBeforeCompilesNothing) {
    const InputSet& in = kInputs[0];
    LoadTextures(in);
    glEnable(GL_REGISTER_COMBINERS_NV);
    GlCombiners calls(procs(), units_);
    nvemu_test::kCombinerCases[1].set(calls); // a state of its own
    Draw(in);
    // Read after the draw, so the first state's program is already counted.
    const unsigned long afterFirst = nvemu_stats("compilations");
    // A different stage count is a different state and must cost exactly one compilation.
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
    Draw(in);
    const unsigned long afterSecond = nvemu_stats("compilations");
    EXPECT_EQ(afterSecond, afterFirst + 1);
    // Back to the first state, then many frames of it, with constant colour changes.
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 8);
    for (int frame = 0; frame < 20; ++frame) {
        const float c[4] = {frame / 20.0f, 0, 0, 1};
        // A new colour for each frame must be handed to the existing program and not become part
        // of what identifies it.
        procs().CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, c);
        // Drawing with the combiners off in between shows that leaving them does not throw the
        // program away, and that these draws compile nothing either.
        glDisable(GL_REGISTER_COMBINERS_NV);
        Draw(in);
        glEnable(GL_REGISTER_COMBINERS_NV);
        Draw(in);
    }
    EXPECT_EQ(nvemu_stats("compilations"), afterSecond);
}

} // namespace
