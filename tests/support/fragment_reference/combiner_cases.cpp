/*
 * Describes register combiner set-ups as functions that issue their calls on a CombinerCalls
 * object, and lists them with readable names in one table. Small helpers at the top shorten the
 * calls for the stage count, the stage outputs and the final combiner inputs. A case sets just the
 * state it cares about and leaves the rest as the object had it, so a case has to be applied to
 * fresh state, not on top of another. The early cases exercise single features such as mappings,
 * scales and the mux; the last four are complete attenuation set-ups.
 */
#include "combiner_cases.h"

namespace nvemu_test {

namespace {

// Each even entry is followed by its negated or inverted partner. For 0.75 the eight give 0.75,
// 0.25, 0.5, -0.5, 0.25, -0.25, 0.75 and -0.75. Cases pick entries by index modulo 8, so
// reordering the table changes which mappings meet in a stage.
const GLenum kMappings[8] = {
    GL_UNSIGNED_IDENTITY_NV, GL_UNSIGNED_INVERT_NV,  GL_EXPAND_NORMAL_NV,   GL_EXPAND_NEGATE_NV,
    GL_HALF_BIAS_NORMAL_NV,  GL_HALF_BIAS_NEGATE_NV, GL_SIGNED_IDENTITY_NV, GL_SIGNED_NEGATE_NV};

// GL_ZERO read through UINV is 1, which is how the cases below write a constant one.
const GLenum UI = GL_UNSIGNED_IDENTITY_NV, UINV = GL_UNSIGNED_INVERT_NV;
const GLenum A = GL_VARIABLE_A_NV, B = GL_VARIABLE_B_NV, C = GL_VARIABLE_C_NV, D = GL_VARIABLE_D_NV,
             E = GL_VARIABLE_E_NV, F = GL_VARIABLE_F_NV, G = GL_VARIABLE_G_NV;
const GLenum DISCARD = GL_DISCARD_NV;

// Parameter takes a pointer to floats, for a single number as for the four of a colour, hence the
// local.
void Stages(CombinerCalls& c, int count) {
    const float v = static_cast<float>(count);
    c.Parameter(GL_NUM_GENERAL_COMBINERS_NV, &v);
}

// By default the sum AB + CD is stored unscaled and unbiased. A dot flag turns that product into a
// dot product, and mux makes the sum output select one of the products instead of adding them.
void Out(CombinerCalls& c, int stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum,
         GLenum scale = GL_NONE, GLenum bias = GL_NONE, bool abDot = false, bool cdDot = false,
         bool mux = false) {
    c.Output(stage, portion, ab, cd, sum, scale, bias, abDot, cdDot, mux);
}

// The default usage suits A to F. G supplies the alpha, so calls for it pass GL_ALPHA or GL_BLUE.
void Fin(CombinerCalls& c, GLenum variable, GLenum input, GLenum mapping = UI,
         GLenum usage = GL_RGB) {
    c.Final(variable, input, mapping, usage);
}

// The final combiner handing spare0 straight out: rgb through D, alpha through G. Signed values
// reach the framebuffer clamped, so the cases that make them expand them first where needed.
void ShowSpare0(CombinerCalls& c) {
    // The final combiner computes A * B + (1 - A) * C + D. A zero in A alone would still let C
    // through, so C is cleared too.
    Fin(c, A, GL_ZERO);
    Fin(c, B, GL_ZERO);
    Fin(c, C, GL_ZERO);
    Fin(c, D, GL_SPARE0_NV);
    Fin(c, G, GL_SPARE0_NV, UI, GL_ALPHA);
}

void Initial(CombinerCalls&) {}

// With D at one, a stage gives A * B + C. The offsets 3 and 5 give the three inputs different
// mappings in a stage, and over eight stages each input goes through all eight: stage 6 uses
// entries 6, 1 and 3. No output is set, so the sum goes to spare0 by the extension's initial
// state.
void RgbMappings(CombinerCalls& c) {
    Stages(c, 8);
    for (int i = 0; i < 8; ++i) {
        c.Input(i, GL_RGB, A, i % 2 ? GL_TEXTURE1_ARB : GL_SPARE0_NV, kMappings[i], GL_RGB);
        c.Input(i, GL_RGB, B, GL_PRIMARY_COLOR_NV, kMappings[(i + 3) % 8], GL_RGB);
        c.Input(i, GL_RGB, C, GL_TEXTURE0_ARB, kMappings[(i + 5) % 8], GL_ALPHA);
        c.Input(i, GL_RGB, D, GL_ZERO, UINV, GL_RGB);
    }
    ShowSpare0(c);
}

// A reads spare0's alpha in each stage, so a stage's result feeds the next and an error in one
// mapping is carried along. The alpha portion takes its inputs from alpha or blue, and B covers
// the blue route.
void AlphaMappings(CombinerCalls& c) {
    Stages(c, 8);
    for (int i = 0; i < 8; ++i) {
        c.Input(i, GL_ALPHA, A, GL_SPARE0_NV, kMappings[i], GL_ALPHA);
        c.Input(i, GL_ALPHA, B, GL_TEXTURE2_ARB, kMappings[(i + 1) % 8], GL_BLUE);
        c.Input(i, GL_ALPHA, C, GL_PRIMARY_COLOR_NV, kMappings[(i + 6) % 8], GL_ALPHA);
        c.Input(i, GL_ALPHA, D, GL_ZERO, UINV, GL_ALPHA);
    }
    ShowSpare0(c);
}

// Each mapping alone, of a value above one half and one below, seen through expand-normal's
// inverse so negative results show: spare0 = (mapped + 1) / 2 via a scale-by-one-half stage.
void SignedResults(CombinerCalls& c) {
    Stages(c, 8);
    for (int i = 0; i < 8; ++i) {
        // B, C and D are all one, so the sum is mapped + 1 before it is halved. A texture value of
        // 0.25 under expand-normal is -0.5 and is stored as 0.25, where the framebuffer would have
        // clamped -0.5 to zero.
        c.Input(i, GL_RGB, A, GL_TEXTURE0_ARB + (i % 4), kMappings[i], GL_RGB);
        c.Input(i, GL_RGB, B, GL_ZERO, UINV, GL_RGB);
        c.Input(i, GL_RGB, C, GL_ZERO, UINV, GL_RGB);
        c.Input(i, GL_RGB, D, GL_ZERO, UINV, GL_RGB);
        Out(c, i, GL_RGB, DISCARD, DISCARD, i % 2 ? GL_SPARE1_NV : GL_SPARE0_NV,
            GL_SCALE_BY_ONE_HALF_NV);
    }
    // With A at zero the colour is C + D, which puts both registers into one result.
    Fin(c, A, GL_ZERO);
    Fin(c, B, GL_ZERO);
    Fin(c, C, GL_SPARE0_NV);
    Fin(c, D, GL_SPARE1_NV);
}

void ScalesAndBiases(CombinerCalls& c) {
    Stages(c, 4);
    const GLenum scales[] = {GL_SCALE_BY_TWO_NV, GL_SCALE_BY_FOUR_NV, GL_SCALE_BY_ONE_HALF_NV,
                             GL_NONE};
    for (int i = 0; i < 4; ++i) {
        c.Input(i, GL_RGB, A, GL_TEXTURE0_ARB + i, GL_SIGNED_IDENTITY_NV, GL_RGB);
        c.Input(i, GL_RGB, C, GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV, GL_RGB);
        c.Input(i, GL_RGB, D, GL_ZERO, UINV, GL_RGB);
        // The extension accepts the bias only together with no scale or a scale by two; with the
        // other scales the call is an error. The bias comes before the scale, so a sum of 0.75
        // gives (0.75 - 0.5) * 2 = 0.5.
        const bool biased = scales[i] == GL_SCALE_BY_TWO_NV || scales[i] == GL_NONE;
        Out(c, i, GL_RGB, GL_SPARE1_NV, DISCARD, GL_SPARE0_NV, scales[i],
            biased ? GL_BIAS_BY_NEGATIVE_ONE_HALF_NV : GL_NONE);
        // Alpha takes the scales in reverse order, so the portions of a stage differ. At i == 3
        // the scale is by two, which permits the bias.
        Out(c, i, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV, scales[3 - i],
            i == 3 ? GL_BIAS_BY_NEGATIVE_ONE_HALF_NV : GL_NONE);
    }
    ShowSpare0(c);
    Fin(c, A, GL_SPARE1_NV, UINV);
}

// Texture 3 is both an input and the AB destination. That works because a stage reads its inputs
// before it writes its outputs.
void DotProducts(CombinerCalls& c) {
    c.Input(0, GL_RGB, A, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    c.Input(0, GL_RGB, B, GL_PRIMARY_COLOR_NV, GL_EXPAND_NORMAL_NV, GL_RGB);
    c.Input(0, GL_RGB, C, GL_TEXTURE2_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, D, GL_TEXTURE3_ARB, UI, GL_RGB);
    Out(c, 0, GL_RGB, GL_TEXTURE3_ARB, GL_SPARE1_NV, GL_SPARE0_NV, GL_NONE, GL_NONE, true, true);
    // A blends B and C, so both products show in one colour: A = 0.25, B = 0.8 and C = 0.4 give
    // 0.2 + 0.3 = 0.5.
    Fin(c, A, GL_TEXTURE3_ARB);
    Fin(c, B, GL_SPARE1_NV);
    Fin(c, C, GL_SPARE0_NV);
    Fin(c, D, GL_ZERO);
}

// No stage comes before this one, so the alpha that selects is the one spare0 starts with. Both
// portions use it, although the alpha portion also writes spare0, because the write takes effect
// after the stage.
void Mux(CombinerCalls& c) {
    c.Input(0, GL_RGB, A, GL_TEXTURE1_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, C, GL_TEXTURE2_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, D, GL_ZERO, UINV, GL_RGB);
    c.Input(0, GL_ALPHA, A, GL_TEXTURE1_ARB, UI, GL_ALPHA);
    c.Input(0, GL_ALPHA, C, GL_TEXTURE2_ARB, UI, GL_ALPHA);
    c.Input(0, GL_ALPHA, D, GL_ZERO, UINV, GL_ALPHA);
    Out(c, 0, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV, GL_NONE, GL_NONE, false, false, true);
    Out(c, 0, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV, GL_NONE, GL_NONE, false, false, true);
    ShowSpare0(c);
}

// Stage 0 writes spare0's alpha, which the mux of stage 1 reads.
void MuxOnAComputedAlpha(CombinerCalls& c) {
    Stages(c, 2);
    c.Input(0, GL_ALPHA, A, GL_PRIMARY_COLOR_NV, UI, GL_BLUE);
    Out(c, 0, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV);
    c.Input(1, GL_RGB, A, GL_TEXTURE1_ARB, UI, GL_RGB);
    c.Input(1, GL_RGB, C, GL_TEXTURE2_ARB, UI, GL_RGB);
    c.Input(1, GL_RGB, D, GL_ZERO, UINV, GL_RGB);
    Out(c, 1, GL_RGB, DISCARD, DISCARD, GL_SPARE1_NV, GL_NONE, GL_NONE, false, false, true);
    // B can stay unset, as a zero A cancels it.
    Fin(c, A, GL_ZERO);
    Fin(c, C, GL_ZERO);
    Fin(c, D, GL_SPARE1_NV);
}

// Registers that begin as inputs are overwritten and read by later stages. Stage 0 sets secondary
// alpha to 0.5 * 0.8 = 0.4, from the blue of constant 1 and the alpha of constant 0. Stage 1 then
// scales texture 1 by 0.4, and stage 2 scales the alpha of texture 2 by 1 - 0.4 = 0.6.
void ConstantsAndWrittenRegisters(CombinerCalls& c) {
    const float c0[4] = {0.2f, 0.4f, 0.6f, 0.8f}, c1[4] = {0.9f, 0.1f, 0.5f, 0.3f};
    c.Parameter(GL_CONSTANT_COLOR0_NV, c0);
    c.Parameter(GL_CONSTANT_COLOR1_NV, c1);
    Stages(c, 3);
    c.Input(0, GL_RGB, A, GL_CONSTANT_COLOR0_NV, UI, GL_RGB);
    c.Input(0, GL_RGB, B, GL_TEXTURE0_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, C, GL_CONSTANT_COLOR1_NV, UI, GL_ALPHA);
    c.Input(0, GL_RGB, D, GL_SECONDARY_COLOR_NV, UI, GL_RGB);
    Out(c, 0, GL_RGB, GL_PRIMARY_COLOR_NV, GL_TEXTURE1_ARB, GL_DISCARD_NV);
    c.Input(0, GL_ALPHA, A, GL_CONSTANT_COLOR1_NV, UI, GL_BLUE);
    c.Input(0, GL_ALPHA, B, GL_CONSTANT_COLOR0_NV, UI, GL_ALPHA);
    Out(c, 0, GL_ALPHA, GL_SECONDARY_COLOR_NV, DISCARD, GL_TEXTURE2_ARB);
    c.Input(1, GL_RGB, A, GL_PRIMARY_COLOR_NV, UI, GL_RGB);
    c.Input(1, GL_RGB, B, GL_ZERO, UINV, GL_RGB);
    c.Input(1, GL_RGB, C, GL_TEXTURE1_ARB, UI, GL_RGB);
    c.Input(1, GL_RGB, D, GL_SECONDARY_COLOR_NV, UI, GL_ALPHA);
    Out(c, 1, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV);
    c.Input(2, GL_ALPHA, A, GL_TEXTURE2_ARB, UI, GL_ALPHA);
    c.Input(2, GL_ALPHA, B, GL_SECONDARY_COLOR_NV, UINV, GL_ALPHA);
    Out(c, 2, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV);
    ShowSpare0(c);
}

// With the clamp off, spare0 plus secondary can exceed one. At 1.4, D passes on 1.4, while the
// inverting mapping of C clamps first and gives 0. E and F cannot take the product or the colour
// sum themselves, so they read plain registers.
void FinalProductsWithoutClamp(CombinerCalls& c) {
    const float off = 0;
    c.Parameter(GL_COLOR_SUM_CLAMP_NV, &off);
    c.Input(0, GL_RGB, A, GL_TEXTURE0_ARB, UI, GL_RGB);
    Fin(c, E, GL_TEXTURE1_ARB, UINV);
    Fin(c, F, GL_PRIMARY_COLOR_NV, UI, GL_ALPHA);
    Fin(c, A, GL_TEXTURE2_ARB);
    Fin(c, B, GL_E_TIMES_F_NV);
    Fin(c, C, GL_SPARE0_PLUS_SECONDARY_COLOR_NV, UINV);
    Fin(c, D, GL_SPARE0_PLUS_SECONDARY_COLOR_NV);
    Fin(c, G, GL_TEXTURE3_ARB, UINV, GL_BLUE);
}

// B and D keep their initial sources, the colour sum and zero. A sum of 1.4 has to be clamped to 1
// before the multiplication, giving 0.5; clamping afterwards would give 0.7.
void ColourSumClampedThenHalved(CombinerCalls& c) {
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    c.Parameter(GL_CONSTANT_COLOR0_NV, half);
    Fin(c, A, GL_CONSTANT_COLOR0_NV);
    Fin(c, C, GL_ZERO);
}

// Four stages after which the optimiser once added one half where the final combiner's D is
// 1 - CONSTANT_COLOR0 (a copy it had removed still stood for its destination); with A = 1 the
// colour is (1 - CONSTANT_COLOR1) + (1 - CONSTANT_COLOR0), clamped.
void RemovedCopyInAFourStageChain(CombinerCalls& c) {
    // These constants make the expected colour (0.5 + 0.7, 0.75 + 0.4, 0.25 + 0.1), clamped to (1,
    // 1, 0.35). A stray half shows in blue alone, as 0.85, because red and green are already at
    // one.
    const float c0[4] = {0.3f, 0.6f, 0.9f, 0.3f}, c1[4] = {0.5f, 0.25f, 0.75f, 0.7f};
    c.Parameter(GL_CONSTANT_COLOR0_NV, c0);
    c.Parameter(GL_CONSTANT_COLOR1_NV, c1);
    Stages(c, 4);
    // Each stage copies texture 0's alpha into spare0's alpha, so that is the value the mux in
    // stage 2 selects on.
    for (int i = 0; i < 4; ++i) {
        c.Input(i, GL_ALPHA, A, GL_TEXTURE0_ARB, UI, GL_ALPHA);
        c.Input(i, GL_ALPHA, B, GL_ZERO, UINV, GL_ALPHA);
        c.Input(i, GL_ALPHA, C, GL_ZERO, UI, GL_ALPHA);
        c.Input(i, GL_ALPHA, D, GL_ZERO, UI, GL_ALPHA);
        Out(c, i, GL_ALPHA, DISCARD, DISCARD, GL_SPARE0_NV);
    }
    c.Input(0, GL_RGB, A, GL_ZERO, UI, GL_ALPHA);
    c.Input(0, GL_RGB, B, GL_PRIMARY_COLOR_NV, UI, GL_RGB);
    c.Input(0, GL_RGB, C, GL_CONSTANT_COLOR1_NV, GL_HALF_BIAS_NORMAL_NV, GL_RGB);
    c.Input(0, GL_RGB, D, GL_PRIMARY_COLOR_NV, UINV, GL_RGB);
    Out(c, 0, GL_RGB, GL_SPARE0_NV, GL_SPARE1_NV, DISCARD, GL_SCALE_BY_TWO_NV, GL_NONE, true, true);
    // Stage 0 left zero in spare0, as its A is zero, so D is -1 here. B is 1 - 2 * 0.3 = 0.4,
    // which makes spare1 (0.28, 0.16, 0.04).
    c.Input(1, GL_RGB, A, GL_CONSTANT_COLOR0_NV, UINV, GL_RGB);
    c.Input(1, GL_RGB, B, GL_CONSTANT_COLOR0_NV, GL_EXPAND_NEGATE_NV, GL_ALPHA);
    c.Input(1, GL_RGB, C, GL_CONSTANT_COLOR0_NV, GL_HALF_BIAS_NORMAL_NV, GL_RGB);
    c.Input(1, GL_RGB, D, GL_SPARE0_NV, GL_EXPAND_NORMAL_NV, GL_RGB);
    Out(c, 1, GL_RGB, GL_SPARE1_NV, DISCARD, GL_SPARE0_NV);
    c.Input(2, GL_RGB, A, GL_TEXTURE0_ARB, GL_SIGNED_IDENTITY_NV, GL_RGB);
    c.Input(2, GL_RGB, B, GL_SPARE1_NV, UINV, GL_RGB);
    c.Input(2, GL_RGB, C, GL_CONSTANT_COLOR1_NV, UINV, GL_RGB);
    c.Input(2, GL_RGB, D, GL_TEXTURE0_ARB, UI, GL_RGB);
    Out(c, 2, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV, GL_SCALE_BY_ONE_HALF_NV, GL_NONE, false,
        false, true);
    c.Input(3, GL_RGB, A, GL_ZERO, GL_HALF_BIAS_NEGATE_NV, GL_RGB);
    c.Input(3, GL_RGB, B, GL_SPARE0_NV, UINV, GL_ALPHA);
    c.Input(3, GL_RGB, C, GL_SPARE1_NV, GL_HALF_BIAS_NORMAL_NV, GL_RGB);
    c.Input(3, GL_RGB, D, GL_PRIMARY_COLOR_NV, GL_EXPAND_NORMAL_NV, GL_RGB);
    Out(c, 3, GL_RGB, GL_SPARE0_NV, GL_SPARE1_NV, DISCARD);
    // A is one, so C has weight zero: the stages' results are computed and read, yet must not
    // alter the colour.
    Fin(c, A, GL_ZERO, UINV);
    Fin(c, B, GL_CONSTANT_COLOR1_NV, UINV);
    Fin(c, C, GL_SPARE1_NV, UINV);
    Fin(c, D, GL_CONSTANT_COLOR0_NV, UINV);
    Fin(c, E, GL_SPARE0_NV);
    Fin(c, F, GL_CONSTANT_COLOR0_NV);
    Fin(c, G, GL_ZERO, UINV, GL_ALPHA);
}

// The final combiner of the demo's set-ups but the first: the decal texture times the colour,
// by a factor.
void DemoFinal(CombinerCalls& c, GLenum factor, GLenum mapping) {
    Fin(c, E, GL_TEXTURE0_ARB);
    Fin(c, F, GL_PRIMARY_COLOR_NV);
    // The mapping is a parameter so that a set-up can pass either a brightness as it is or a
    // distance to be inverted.
    Fin(c, A, factor, mapping);
    Fin(c, B, GL_E_TIMES_F_NV);
    Fin(c, C, GL_ZERO);
    Fin(c, D, GL_ZERO);
}

} // namespace

// Adds textures 1 and 2 and uses the sum as darkness: placed in A with B at zero, it leaves (1 -
// spare0) * E * F. Values 0.3 and 0.2 halve the lit decal, and a sum of one or more turns it
// black. It stands outside the unnamed namespace, like the three after it, so other source files
// can link to it.
void TextureAttenuation(CombinerCalls& c) {
    Stages(c, 1);
    c.Input(0, GL_RGB, A, GL_TEXTURE1_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, B, GL_ZERO, UINV, GL_RGB);
    c.Input(0, GL_RGB, C, GL_TEXTURE2_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, D, GL_ZERO, UINV, GL_RGB);
    Out(c, 0, GL_RGB, DISCARD, DISCARD, GL_SPARE0_NV);
    Fin(c, E, GL_TEXTURE0_ARB);
    Fin(c, F, GL_PRIMARY_COLOR_NV);
    Fin(c, A, GL_SPARE0_NV);
    Fin(c, B, GL_ZERO);
    Fin(c, C, GL_E_TIMES_F_NV);
    Fin(c, D, GL_ZERO);
}

// The dot product of the expanded vector with itself is its squared length, and the inversion
// gives one minus that. Texture 1 at (0.75, 0.5, 0.5) expands to (0.5, 0, 0), so the factor is 1 -
// 0.25 = 0.75. From length one outwards it is zero.
void PassThroughAttenuation(CombinerCalls& c) {
    Stages(c, 1);
    c.Input(0, GL_RGB, A, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    c.Input(0, GL_RGB, B, GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_RGB);
    Out(c, 0, GL_RGB, GL_SPARE0_NV, DISCARD, DISCARD, GL_NONE, GL_NONE, true);
    DemoFinal(c, GL_SPARE0_NV, UINV);
}

// The factor comes straight from texture 1, so the general stage needs no set-up and its result is
// not used.
void Texture3DAttenuation(CombinerCalls& c) {
    Stages(c, 1);
    DemoFinal(c, GL_TEXTURE1_ARB, UI);
}

// Multiplying suits a gaussian because it separates: exp(-(x*x + y*y)) * exp(-z*z) is the falloff
// for the whole distance. The sum is discarded, so C and D can stay unset.
void GaussianAttenuation(CombinerCalls& c) {
    Stages(c, 1);
    c.Input(0, GL_RGB, A, GL_TEXTURE1_ARB, UI, GL_RGB);
    c.Input(0, GL_RGB, B, GL_TEXTURE2_ARB, UI, GL_RGB);
    Out(c, 0, GL_RGB, GL_SPARE0_NV, DISCARD, DISCARD);
    DemoFinal(c, GL_SPARE0_NV, UI);
}

// A new case needs a row here to be included; its string is the readable name.
const CombinerCase kCombinerCases[] = {
    {"initial state", Initial},
    {"every mapping on the RGB portion", RgbMappings},
    {"every mapping on the alpha portion", AlphaMappings},
    {"signed results of every mapping", SignedResults},
    {"scales and biases", ScalesAndBiases},
    {"both dot products and their sum", DotProducts},
    {"mux on both portions", Mux},
    {"mux on an alpha written by the stage before", MuxOnAComputedAlpha},
    {"constant colours and written primary, secondary and texture registers",
     ConstantsAndWrittenRegisters},
    {"final combiner products, colour sum unclamped", FinalProductsWithoutClamp},
    {"colour sum clamped, then halved", ColourSumClampedThenHalved},
    {"four stages whose final D once lost to a removed copy", RemovedCopyInAFourStageChain},
    {"texture attenuation set-up", TextureAttenuation},
    {"pass-through attenuation set-up", PassThroughAttenuation},
    {"3D texture attenuation set-up", Texture3DAttenuation},
    {"gaussian texture attenuation set-up", GaussianAttenuation},
};

// Computed next to the array because sizeof needs its full extent, and so new rows are counted
// without an edit.
const int kCombinerCaseCount = sizeof kCombinerCases / sizeof kCombinerCases[0];

} // namespace nvemu_test
