/*
 * Runs one fragment through a small register file to get its final combiner colour. The fragment's
 * colours and the constants fill the registers; each general stage then maps its variables, forms
 * the products and sums of its rgb and alpha portions, and writes them back for the next stage to
 * read. The final combiner blends what the last stage left. Values pass through the optional
 * rounding on the way, so the same equations serve float and fixed-point comparisons.
 */
#include "combiner_reference.h"

#include <algorithm>
#include <cmath>

namespace nvemu_test {

namespace {

struct Registers {
    Color zero{};
    Color constant[2];
    Color fog;
    Color primary, secondary, spare0, spare1;
    Color texture[8];
};

// Gives one address for both reading and writing a register. Any name not listed is taken as a
// texture register, GL_TEXTURE0_ARB + 2 being texture[2], so the caller must handle GL_DISCARD_NV
// and the final combiner's computed inputs before calling.
Color* Find(Registers& r, GLenum name) {
    switch (name) {
    case GL_ZERO:
        return &r.zero;
    case GL_CONSTANT_COLOR0_NV:
        return &r.constant[0];
    case GL_CONSTANT_COLOR1_NV:
        return &r.constant[1];
    case GL_FOG:
        return &r.fog;
    case GL_PRIMARY_COLOR_NV:
        return &r.primary;
    case GL_SECONDARY_COLOR_NV:
        return &r.secondary;
    case GL_SPARE0_NV:
        return &r.spare0;
    case GL_SPARE1_NV:
        return &r.spare1;
    default:
        return &r.texture[name - GL_TEXTURE0_ARB];
    }
}

// All but the two signed mappings raise negative values to 0 first. For e = -0.5, unsigned invert
// gives 1, expand normal -1 and signed negate 0.5; for e = 0.75, expand normal gives 0.5.
float Map(float e, GLenum mapping) {
    switch (mapping) {
    case GL_UNSIGNED_IDENTITY_NV:
        return std::max(0.0f, e);
    case GL_UNSIGNED_INVERT_NV:
        return 1.0f - std::min(std::max(e, 0.0f), 1.0f);
    case GL_EXPAND_NORMAL_NV:
        return 2.0f * std::max(0.0f, e) - 1.0f;
    case GL_EXPAND_NEGATE_NV:
        return -2.0f * std::max(0.0f, e) + 1.0f;
    case GL_HALF_BIAS_NORMAL_NV:
        return std::max(0.0f, e) - 0.5f;
    case GL_HALF_BIAS_NEGATE_NV:
        return -std::max(0.0f, e) + 0.5f;
    case GL_SIGNED_IDENTITY_NV:
        return e;
    default: // GL_SIGNED_NEGATE_NV
        return -e;
    }
}

float Scale(GLenum scale) {
    switch (scale) {
    case GL_SCALE_BY_TWO_NV:
        return 2;
    case GL_SCALE_BY_FOUR_NV:
        return 4;
    case GL_SCALE_BY_ONE_HALF_NV:
        return 0.5f;
    default:
        return 1;
    }
}

float Clamp1(float v) {
    return std::max(std::min(v, 1.0f), -1.0f);
}

} // namespace

// Halves round away from zero: 0.5 becomes 128/255 and -0.5 becomes -128/255. Nothing is clamped,
// so a value above 1 stays above 1.
float RoundToNineBits(float value) {
    return std::round(value * 255.0f) / 255.0f;
}

Color EvaluateCombiners(const nvemu::CombinerSettings& settings, int textureUnits,
                        const FragmentInputs& in, Rounding rounding) {
    const auto R = [rounding](float v) { return rounding ? rounding(v) : v; };
    Registers r;
    r.constant[0] = {settings.constantColor[0][0], settings.constantColor[0][1],
                     settings.constantColor[0][2], settings.constantColor[0][3]};
    r.constant[1] = {settings.constantColor[1][0], settings.constantColor[1][1],
                     settings.constantColor[1][2], settings.constantColor[1][3]};
    r.fog = {in.fogColor[0], in.fogColor[1], in.fogColor[2], in.fogFactor};
    r.primary = in.primary;
    r.secondary = in.secondary;
    // Spare0 is the one spare with a starting value: its alpha is texture 0's alpha when that unit
    // is enabled.
    r.spare0 = {0, 0, 0, in.texture0Enabled ? in.texture[0][3] : 0};
    r.spare1 = {};
    // Units from textureUnits upwards read as zero, whatever the inputs hold for them.
    for (int i = 0; i < 8; ++i) {
        r.texture[i] = i < textureUnits ? in.texture[i] : Color{};
    }

    const auto constants = [&r](const float(*colors)[4]) {
        for (int k = 0; k < 2; ++k) {
            r.constant[k] = {colors[k][0], colors[k][1], colors[k][2], colors[k][3]};
        }
    };
    for (int s = 0; s < settings.numGeneralCombiners; ++s) {
        const nvemu::GeneralCombiner& stage = settings.general[s];
        // Per-stage constants stand in for the global ones in the general stages only.
        if (settings.perStageConstants) {
            constants(settings.stageConstantColor[s]);
        }
        // Variables: rgb in [0..2], alpha in [3].
        Color v[4];
        // All four variables are copied out before any register is written, so a stage that writes
        // a register it also reads still computes with the old value.
        for (int k = 0; k < 4; ++k) {
            const nvemu::CombinerInput& rgb = stage.rgb.variable[k];
            const nvemu::CombinerInput& alpha = stage.alpha.variable[k];
            const Color& rgbSource = *Find(r, rgb.input);
            const Color& alphaSource = *Find(r, alpha.input);
            for (int c = 0; c < 3; ++c) {
                v[k][c] = R(Map(rgb.usage == GL_ALPHA ? rgbSource[3] : rgbSource[c], rgb.mapping));
            }
            v[k][3] =
                R(Map(alpha.usage == GL_BLUE ? alphaSource[2] : alphaSource[3], alpha.mapping));
        }
        // Taken before the stage writes its outputs: both portions select by the spare0 alpha that
        // the previous stage left.
        const bool muxSelectsCd = r.spare0[3] >= 0.5f;
        Color out[3]; // ab, cd, sum
        // RGB portion.
        {
            const nvemu::CombinerPortion& p = stage.rgb;
            const float bias = p.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV ? -0.5f : 0.0f;
            const float scale = Scale(p.scale);
            float ab[3], cd[3];
            const float abDot = R(v[0][0] * v[1][0] + v[0][1] * v[1][1] + v[0][2] * v[1][2]);
            const float cdDot = R(v[2][0] * v[3][0] + v[2][1] * v[3][1] + v[2][2] * v[3][2]);
            for (int c = 0; c < 3; ++c) {
                // A dot product puts its single value in all three components, and the sum or mux
                // below then uses that value.
                ab[c] = p.abDotProduct ? abDot : R(v[0][c] * v[1][c]);
                cd[c] = p.cdDotProduct ? cdDot : R(v[2][c] * v[3][c]);
                // The sum is built from the products before bias, scale and clamp. With ab = 0.75,
                // cd = 0.5, a bias of -0.5 and no scale it gives 0.75; clamping 1.25 to 1 first
                // would give 0.5.
                const float sum = p.muxSum ? (muxSelectsCd ? cd[c] : ab[c]) : ab[c] + cd[c];
                out[0][c] = R(Clamp1((ab[c] + bias) * scale));
                out[1][c] = R(Clamp1((cd[c] + bias) * scale));
                out[2][c] = R(Clamp1((sum + bias) * scale));
            }
        }
        // Alpha portion.
        {
            const nvemu::CombinerPortion& p = stage.alpha;
            const float bias = p.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV ? -0.5f : 0.0f;
            const float scale = Scale(p.scale);
            const float ab = R(v[0][3] * v[1][3]);
            const float cd = R(v[2][3] * v[3][3]);
            const float sum = p.muxSum ? (muxSelectsCd ? cd : ab) : ab + cd;
            out[0][3] = R(Clamp1((ab + bias) * scale));
            out[1][3] = R(Clamp1((cd + bias) * scale));
            out[2][3] = R(Clamp1((sum + bias) * scale));
        }
        const GLenum rgbOut[3] = {stage.rgb.abOutput, stage.rgb.cdOutput, stage.rgb.sumOutput};
        const GLenum alphaOut[3] = {stage.alpha.abOutput, stage.alpha.cdOutput,
                                    stage.alpha.sumOutput};
        // Written only once both portions are computed. The rgb and alpha outputs go to separately
        // chosen registers, and each leaves the other's components of its target alone.
        for (int o = 0; o < 3; ++o) {
            if (rgbOut[o] != GL_DISCARD_NV) {
                Color& target = *Find(r, rgbOut[o]);
                for (int c = 0; c < 3; ++c) {
                    target[c] = out[o][c];
                }
            }
            if (alphaOut[o] != GL_DISCARD_NV) {
                (*Find(r, alphaOut[o]))[3] = out[o][3];
            }
        }
    }

    // Final combiner.
    constants(settings.constantColor);
    // The lambda below captures these by reference, so E and F must be loaded first and both
    // colours filled before A to D are loaded. Their alpha stays 0.
    Color ef{}, sps{};
    auto load = [&](const nvemu::CombinerInput& input) {
        Color source;
        if (input.input == GL_E_TIMES_F_NV) {
            source = ef;
        } else if (input.input == GL_SPARE0_PLUS_SECONDARY_COLOR_NV) {
            source = sps;
        } else {
            source = *Find(r, input.input);
        }
        Color value;
        for (int c = 0; c < 4; ++c) {
            // Alpha or blue usage copies one component into all four, which is how G gets its
            // value into component 3.
            const float e = input.usage == GL_ALPHA  ? source[3]
                            : input.usage == GL_BLUE ? source[2]
                                                     : source[c];
            value[c] = R(Map(e, input.mapping));
        }
        return value;
    };
    const Color e = load(settings.finalInput[4]);
    const Color f = load(settings.finalInput[5]);
    for (int c = 0; c < 3; ++c) {
        ef[c] = R(e[c] * f[c]);
        // Negative parts count as 0 before adding: -0.5 and 0.5 give 0.5. Without the colour sum
        // clamp, 0.75 and 0.5 stay at 1.25.
        float sum = std::max(0.0f, r.spare0[c]) + std::max(0.0f, r.secondary[c]);
        if (settings.colorSumClamp) {
            sum = std::min(std::max(sum, 0.0f), 1.0f);
        }
        sps[c] = sum;
    }
    const Color a = load(settings.finalInput[0]);
    const Color b = load(settings.finalInput[1]);
    const Color c = load(settings.finalInput[2]);
    const Color d = load(settings.finalInput[3]);
    const Color g = load(settings.finalInput[6]);
    Color result;
    for (int k = 0; k < 3; ++k) {
        // A blends between B and C, and D is added: a = 0.25, b = 1, c = 0.5, d = 0.125 give 0.25
        // + 0.375 + 0.125 = 0.75. Only the upper bound is applied here.
        result[k] = std::min(R(a[k] * b[k]) + R((1.0f - a[k]) * c[k]) + d[k], 1.0f);
    }
    result[3] = g[3];
    return result;
}

} // namespace nvemu_test
