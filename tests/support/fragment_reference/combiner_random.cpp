/*
 * Builds a set-up by drawing candidates and testing them: a call is first applied to a private
 * settings record, and goes on to the caller's CombinerCalls only when that record accepts it. The
 * record therefore follows what the receiver has been told, and later candidates are judged
 * against the earlier ones. Run sets the order: constants, clamp and stage count, then the general
 * stages, then the final combiner. Every choice comes from one generator, so adding, removing or
 * moving a draw changes what the same seed gives afterwards.
 */
#include "combiner_random.h"

#include "compile/register_combiners/combiner_rules.h"

#include <cstdlib>
#include <vector>

namespace nvemu_test {

namespace {

const GLenum kMappings[8] = {
    GL_UNSIGNED_IDENTITY_NV, GL_UNSIGNED_INVERT_NV,  GL_EXPAND_NORMAL_NV,   GL_EXPAND_NEGATE_NV,
    GL_HALF_BIAS_NORMAL_NV,  GL_HALF_BIAS_NEGATE_NV, GL_SIGNED_IDENTITY_NV, GL_SIGNED_NEGATE_NV};
const GLenum kScales[4] = {GL_NONE, GL_SCALE_BY_TWO_NV, GL_SCALE_BY_FOUR_NV,
                           GL_SCALE_BY_ONE_HALF_NV};

// Tries enough draws that a call whose rules reject most draws still finds a valid one.
constexpr int kTries = 64;

class Drawer {
  public:
    // The multiplication wraps at 32 bits and spreads neighbouring seeds far apart; seed 0 starts
    // at state 1, seed 1 at 2654435762. The caller's object is held by reference and must outlive
    // the Drawer.
    Drawer(uint32_t seed, int units, CombinerCalls& calls)
        : random_{seed * 2654435761u + 1}, units_(units), calls_(calls) {}

    int Run() {
        // Braced initialisers are evaluated left to right, so the four draws land in the same
        // components with any compiler; function arguments would not promise that.
        const float c0[4] = {Colour(), Colour(), Colour(), Colour()};
        const float c1[4] = {Colour(), Colour(), Colour(), Colour()};
        Parameter(GL_CONSTANT_COLOR0_NV, c0);
        Parameter(GL_CONSTANT_COLOR1_NV, c1);
        const float clamp = static_cast<float>(random_.Choose(2));
        Parameter(GL_COLOR_SUM_CLAMP_NV, &clamp);
        // Choose(8) gives 0 to 7, hence 1 to 8 stages.
        const int stages = 1 + random_.Choose(8);
        const float count = static_cast<float>(stages);
        Parameter(GL_NUM_GENERAL_COMBINERS_NV, &count);
        for (int stage = 0; stage < stages; ++stage) {
            for (GLenum portion : {GL_RGB, GL_ALPHA}) {
                for (int v = 0; v < 4; ++v) {
                    // Some variables keep their initial input.
                    if (random_.Choose(5) != 0) {
                        Input(stage, portion, GL_VARIABLE_A_NV + v);
                    }
                }
                Output(stage, portion);
            }
        }
        // E and F before A to D, so that E x F reads them as set.
        for (int v : {4, 5, 0, 1, 2, 3, 6}) {
            Final(GL_VARIABLE_A_NV + v);
        }
        return stages;
    }

  private:
    // Colours with the values where mappings, clamps and the mux turn over now and then.
    float Colour() {
        switch (random_.Choose(8)) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 0.5f;
        default:
            return random_.Unit();
        }
    }

    // Both spares are listed twice to double their odds: with four texture units a general stage
    // picks from 14 entries, 2 of them GL_SPARE0_NV.
    GLenum Register(bool finalCombiner) {
        std::vector<GLenum> names = {GL_ZERO,      GL_CONSTANT_COLOR0_NV, GL_CONSTANT_COLOR1_NV,
                                     GL_FOG,       GL_PRIMARY_COLOR_NV,   GL_SECONDARY_COLOR_NV,
                                     GL_SPARE0_NV, GL_SPARE1_NV,          GL_SPARE0_NV,
                                     GL_SPARE1_NV};
        for (int i = 0; i < units_; ++i) {
            names.push_back(GL_TEXTURE0_ARB + i);
        }
        if (finalCombiner) {
            names.push_back(GL_E_TIMES_F_NV);
            names.push_back(GL_SPARE0_PLUS_SECONDARY_COLOR_NV);
        }
        return names[random_.Choose(static_cast<int>(names.size()))];
    }

    // Of six outcomes two discard, two give spare0, one gives spare1 and one gives another
    // register. The texture register is drawn on each call, used or not, and the remainder by
    // units_ needs at least one texture unit.
    GLenum OutputRegister() {
        // Mostly the spares, which later stages read; DISCARD often.
        const GLenum others[] = {GL_PRIMARY_COLOR_NV, GL_SECONDARY_COLOR_NV,
                                 GL_TEXTURE0_ARB + static_cast<GLenum>(random_.Choose(units_))};
        switch (random_.Choose(6)) {
        case 0:
        case 1:
            return GL_DISCARD_NV;
        case 2:
        case 3:
            return GL_SPARE0_NV;
        case 4:
            return GL_SPARE1_NV;
        default:
            return others[random_.Choose(3)];
        }
    }

    void Parameter(GLenum pname, const float* values) {
        double v[4] = {values[0], 0, 0, 0};
        if (pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV) {
            for (int i = 1; i < 4; ++i) {
                v[i] = values[i];
            }
        }
        // Unlike the other calls, a refused parameter is dropped and not drawn again.
        if (nvemu::SetCombinerParameter(check_, pname, v, true, false) == GL_NO_ERROR) {
            calls_.Parameter(pname, values);
        }
    }

    // When all the tries are refused nothing is issued, and the variable keeps the input it had.
    void Input(int stage, GLenum portion, GLenum variable) {
        for (int t = 0; t < kTries; ++t) {
            const GLenum input = Register(false);
            const GLenum mapping = kMappings[random_.Choose(8)];
            const GLenum usage = portion == GL_RGB ? (random_.Choose(3) == 0 ? GL_ALPHA : GL_RGB)
                                                   : (random_.Choose(3) == 0 ? GL_BLUE : GL_ALPHA);
            if (nvemu::SetCombinerInput(check_, units_, GL_COMBINER0_NV + stage, portion, variable,
                                        input, mapping, usage) == GL_NO_ERROR) {
                calls_.Input(stage, portion, variable, input, mapping, usage);
                return;
            }
        }
    }

    void Output(int stage, GLenum portion) {
        // Repeats are likely here, and the extension refuses two outputs of a portion that name
        // the same register unless it is GL_DISCARD_NV.
        for (int t = 0; t < kTries; ++t) {
            const GLenum ab = OutputRegister(), cd = OutputRegister(), sum = OutputRegister();
            const GLenum scale = kScales[random_.Choose(4)];
            const GLenum bias = random_.Choose(3) == 0 ? GL_BIAS_BY_NEGATIVE_ONE_HALF_NV : GL_NONE;
            const bool rgb = portion == GL_RGB;
            // The alpha portion has no dot products; the short circuit also means that it uses up
            // no draws for them.
            const bool abDot = rgb && random_.Choose(4) == 0;
            const bool cdDot = rgb && random_.Choose(4) == 0;
            const bool mux = random_.Choose(4) == 0;
            if (nvemu::SetCombinerOutput(check_, units_, GL_COMBINER0_NV + stage, portion, ab, cd,
                                         sum, scale, bias, abDot, cdDot, mux) == GL_NO_ERROR) {
                calls_.Output(stage, portion, ab, cd, sum, scale, bias, abDot, cdDot, mux);
                return;
            }
        }
    }

    void Final(GLenum variable) {
        for (int t = 0; t < kTries; ++t) {
            const GLenum input = Register(true);
            // The final combiner takes only the two unsigned mappings, so kMappings is not used
            // here.
            const GLenum mapping =
                random_.Choose(2) == 0 ? GL_UNSIGNED_IDENTITY_NV : GL_UNSIGNED_INVERT_NV;
            const int pick = random_.Choose(4);
            const GLenum usage = pick == 0 ? GL_ALPHA : pick == 1 ? GL_BLUE : GL_RGB;
            if (nvemu::SetFinalCombinerInput(check_, units_, variable, input, mapping, usage) ==
                GL_NO_ERROR) {
                calls_.Final(variable, input, mapping, usage);
                return;
            }
        }
    }

    SeededRandom random_;
    int units_;
    CombinerCalls& calls_;
    nvemu::CombinerSettings check_;
};

} // namespace

int RandomCombinerSetUp(uint32_t seed, int textureUnits, CombinerCalls& calls) {
    return Drawer(seed, textureUnits, calls).Run();
}

int RandomSetUpCount(int fallback) {
    const char* value = std::getenv("NVEMU_TEST_RANDOM_SETUPS");
    const int count = value != nullptr ? std::atoi(value) : 0;
    // Text that is not a number reads as 0, so "abc", "0" and "-3" all give the fallback, while
    // "500" gives 500.
    return count > 0 ? count : fallback;
}

} // namespace nvemu_test
