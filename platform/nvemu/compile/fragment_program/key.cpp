/*
 * Boils current combiner, texture shader and conventional texture state down to a FragmentKey, the
 * value that fragment program text is generated from. State that cannot affect the text in the
 * chosen mode is left at zero, so settings that differ only there give equal fields. Combiner
 * constant colours are not copied, since the generated text reads them from program local
 * parameters. The divide test is shared by key building and by UnitsThatDivide, which must agree
 * on it.
 */
#include "key.h"

#include "../texture_shader/operations.h"
#include "../texture_shader/stage_rules.h"

#include <algorithm>

namespace nvemu {

namespace {

// The GL enums stored here fit in 16 bits, so narrowing loses nothing.
KeyInput ToKey(const CombinerInput& input) {
    return {static_cast<uint16_t>(input.input), static_cast<uint16_t>(input.mapping),
            static_cast<uint16_t>(input.usage)};
}

KeyPortion ToKey(const CombinerPortion& portion) {
    KeyPortion key{};
    for (int i = 0; i < 4; ++i) {
        key.variable[i] = ToKey(portion.variable[i]);
    }
    key.abOutput = static_cast<uint16_t>(portion.abOutput);
    key.cdOutput = static_cast<uint16_t>(portion.cdOutput);
    key.sumOutput = static_cast<uint16_t>(portion.sumOutput);
    key.scale = static_cast<uint16_t>(portion.scale);
    key.bias = static_cast<uint16_t>(portion.bias);
    key.abDotProduct = portion.abDotProduct;
    key.cdDotProduct = portion.cdDotProduct;
    key.muxSum = portion.muxSum;
    return key;
}

} // namespace

// Fixed-function precedence among the enabled targets of a unit.
GLenum ConventionalTarget(uint8_t enables) {
    // The first row whose bit is set wins, so the order of kTextureTargets is the precedence;
    // reordering it changes which target is sampled when several are enabled.
    for (const TextureTarget& row : kTextureTargets) {
        if (enables & row.enableBit) {
            return row.target;
        }
    }
    return GL_NONE;
}

// Conventional targets and the texture shader operations of the same name share enum values, so
// one test serves both modes. GL_NONE gives false.
bool FetchDivides(GLenum op) {
    return op == GL_TEXTURE_1D || op == GL_TEXTURE_2D || op == GL_TEXTURE_3D ||
           op == GL_TEXTURE_RECTANGLE_NV || IsProjectiveOffsetOperation(op);
}

// Looks at the operation and not at the projective flag, so the answer does not depend on the
// unitQ the key was built with. If only units 0 and 2 divide, the result is binary 101, or 5.
uint8_t UnitsThatDivide(const FragmentKey& key) {
    uint8_t units = 0;
    for (int i = 0; i < key.units; ++i) {
        if (FetchDivides(key.unit[i].operation)) {
            units = static_cast<uint8_t>(units | (1u << i));
        }
    }
    return units;
}

// A set bit i in unitQ clears projective for unit i: with unitQ 2 and GL_TEXTURE_2D on units 0 and
// 1, only unit 0 is projective. The consistent array is read only when shaderOn is true, and then
// needs an entry for each unit in use.
FragmentKey BuildFragmentKey(const CombinerSettings& combiners, bool combinersOn,
                             const TextureShaderSettings& shader, bool shaderOn,
                             const bool* consistent, const ConventionalState& conventional,
                             int textureUnits, uint8_t unitQ) {
    FragmentKey key;
    // Whatever the branches below skip stays zero, which also reads as GL_NONE.
    std::memset(&key, 0, sizeof key);
    const int units = std::clamp(textureUnits, 0, kMaxFragmentUnits);
    key.units = static_cast<uint8_t>(units);
    key.combiners = combinersOn;
    key.textureShader = shaderOn;
    // With fog off the mode is dropped, so changing it then does not alter the key.
    key.fogMode = static_cast<uint16_t>(conventional.fog ? conventional.fogMode : GL_NONE);

    for (int i = 0; i < units; ++i) {
        KeyUnit& unit = key.unit[i];
        GLenum op = GL_NONE;
        if (shaderOn) {
            const TextureShaderUnit& stage = shader.unit[i];
            // An inconsistent stage is keyed as GL_NONE, whatever operation it was given.
            op = consistent[i] ? stage.operation : GL_NONE;
            if (op == GL_CULL_FRAGMENT_NV) {
                for (int k = 0; k < 4; ++k) {
                    // One bit per coordinate: GL_LESS on the first and third gives 1 + 4 = 5, and
                    // other modes leave their bit clear.
                    if (stage.cullModes[k] == GL_LESS) {
                        unit.cullLess |= static_cast<uint8_t>(1u << k);
                    }
                }
            }
            // The operation's row once, for all the unit's properties.
            const TextureOperation* row = FindTextureOperation(op);
            if (row != nullptr && row->ReadsPrevious()) {
                // Stored as a unit index, so GL_TEXTURE1_ARB becomes 1.
                unit.previous = static_cast<uint8_t>(stage.previousInput - GL_TEXTURE0_ARB);
            }
            if (row != nullptr && row->dotProduct) {
                unit.expandDot = stage.rgbaDotProductMapping == GL_EXPAND_NORMAL_NV       ? 1
                                 : stage.rgbaDotProductMapping == GL_FORCE_BLUE_TO_ONE_NV ? 2
                                                                                          : 0;
            }
            // Operations without a texture target keep format zero, so a texture bound there
            // cannot change the key.
            if (row != nullptr && row->target != GL_NONE) {
                unit.format = static_cast<uint16_t>(conventional.shaderFormat[i]);
            }
        } else {
            op = ConventionalTarget(conventional.textureEnables[i]);
            if (op != GL_NONE) {
                unit.format = static_cast<uint16_t>(conventional.conventionalFormat[i]);
            }
        }
        unit.operation = static_cast<uint16_t>(op);
        // Only fetches that divide by q carry the bit, so that it never splits the cache.
        unit.projective = FetchDivides(op) && !(unitQ & (1u << i));
        if (!combinersOn) {
            // Stages that give no colour leave the fragment colour as it is.
            const bool givesColor = GivesRgbaResult(op);
            unit.envMode = static_cast<uint16_t>(givesColor ? conventional.envMode[i] : GL_NONE);
            // Combine settings are copied only while the mode uses them; leftovers under another
            // mode stay out of the key.
            if (unit.envMode == GL_COMBINE) {
                const ConventionalState::Combine& from = conventional.combine[i];
                KeyCombine& to = key.combine[i];
                to.rgb = static_cast<uint16_t>(from.rgb);
                to.alpha = static_cast<uint16_t>(from.alpha);
                for (int k = 0; k < 6; ++k) {
                    to.source[k] = static_cast<uint16_t>(from.source[k]);
                    to.operand[k] = static_cast<uint16_t>(from.operand[k]);
                }
                to.rgbScale = static_cast<uint8_t>(from.rgbScale);
                to.alphaScale = static_cast<uint8_t>(from.alphaScale);
            }
        }
    }

    if (combinersOn) {
        key.numGeneralCombiners = static_cast<uint8_t>(combiners.numGeneralCombiners);
        key.colorSumClamp = combiners.colorSumClamp;
        key.perStageConstants = combiners.perStageConstants;
        key.unclamped = conventional.unclamped;
        // Stages at or past the active count stay zero: with a count of 2, only stages 0 and 1 are
        // copied, and edits to stage 2 leave the key unchanged. The second bound keeps the index
        // inside the array.
        for (int s = 0; s < combiners.numGeneralCombiners && s < kMaxGeneralCombiners; ++s) {
            key.general[s].rgb = ToKey(combiners.general[s].rgb);
            key.general[s].alpha = ToKey(combiners.general[s].alpha);
        }
        for (int v = 0; v < 7; ++v) {
            key.finalInput[v] = ToKey(combiners.finalInput[v]);
        }
    } else {
        // Keyed only without combiners, whose final stage takes the place of the conventional
        // colour sum.
        key.colorSum = conventional.colorSum;
    }
    return key;
}

} // namespace nvemu
