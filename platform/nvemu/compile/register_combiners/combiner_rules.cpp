/*
 * Checks the arguments of register combiner calls and stores or reads the result in a
 * CombinerSettings. Small helpers turn GL names into array indices or a portion pointer, with -1
 * or null for a name out of range, and the entry points turn that into GL_INVALID_ENUM. The
 * setters validate first and write last, which is how a refused call leaves the settings
 * untouched. They test for unknown names before they test for forbidden combinations, so a call
 * wrong in both ways reports the unknown name.
 */
#include "combiner_rules.h"

#include <algorithm>

namespace nvemu {

namespace {

// The texture names are consecutive, so with two units just GL_TEXTURE0_ARB and GL_TEXTURE1_ARB
// pass. GL defines 32 such names, and the cap at 32 keeps a larger unit count from accepting
// unrelated enums that follow them.
bool IsTextureRegister(GLenum name, int textureUnits) {
    return name >= GL_TEXTURE0_ARB &&
           name < GL_TEXTURE0_ARB + static_cast<GLenum>(std::min(textureUnits, 32));
}

// Registers an input may read (table 1 of the combiners).
bool IsWritableRegister(GLenum name, int textureUnits) {
    // SetCombinerOutput tests its destinations here, so GL_ZERO, the constant colours and GL_FOG
    // are refused as outputs.
    switch (name) {
    case GL_PRIMARY_COLOR_NV:
    case GL_SECONDARY_COLOR_NV:
    case GL_SPARE0_NV:
    case GL_SPARE1_NV:
        return true;
    default:
        return IsTextureRegister(name, textureUnits);
    }
}

// The writable registers and the read-only ones.
bool IsReadableRegister(GLenum name, int textureUnits) {
    // Adds the read-only names and leaves the rest to IsWritableRegister, so a register added
    // there becomes readable as well.
    switch (name) {
    case GL_ZERO:
    case GL_CONSTANT_COLOR0_NV:
    case GL_CONSTANT_COLOR1_NV:
    case GL_FOG:
        return true;
    default:
        return IsWritableRegister(name, textureUnits);
    }
}

// The mappings a general stage accepts. The final combiner takes just the two unsigned ones and
// tests for them itself.
bool IsGeneralMapping(GLenum mapping) {
    switch (mapping) {
    case GL_UNSIGNED_IDENTITY_NV:
    case GL_UNSIGNED_INVERT_NV:
    case GL_EXPAND_NORMAL_NV:
    case GL_EXPAND_NEGATE_NV:
    case GL_HALF_BIAS_NORMAL_NV:
    case GL_HALF_BIAS_NEGATE_NV:
    case GL_SIGNED_IDENTITY_NV:
    case GL_SIGNED_NEGATE_NV:
        return true;
    default:
        return false;
    }
}

// Tests only that the name is a usage at all. Which usage suits which portion or variable is
// decided by the setters, since that mistake is GL_INVALID_OPERATION and not GL_INVALID_ENUM.
bool IsComponentUsage(GLenum usage) {
    return usage == GL_RGB || usage == GL_ALPHA || usage == GL_BLUE;
}

// Bounded by the size of the `general` array and not by numGeneralCombiners, so a stage can be set
// up before it is switched on.
int StageIndex(GLenum stage) {
    if (stage >= GL_COMBINER0_NV && stage < GL_COMBINER0_NV + kMaxGeneralCombiners) {
        return static_cast<int>(stage - GL_COMBINER0_NV);
    }
    return -1;
}

// Returns a pointer into `settings`, valid as long as that object is. Null stands for a bad stage
// or a bad portion alike, as callers report the same error for both.
CombinerPortion* Portion(CombinerSettings& settings, GLenum stage, GLenum portion) {
    const int index = StageIndex(stage);
    if (index < 0) {
        return nullptr;
    }
    if (portion == GL_RGB) {
        return &settings.general[index].rgb;
    }
    if (portion == GL_ALPHA) {
        return &settings.general[index].alpha;
    }
    return nullptr;
}

const CombinerPortion* Portion(const CombinerSettings& settings, GLenum stage, GLenum portion) {
    // The cast selects the overload above, which only computes an address, and the result becomes
    // const again on return. Nothing is written through it.
    return Portion(const_cast<CombinerSettings&>(settings), stage, portion);
}

// A to D are consecutive enums, so the difference is the slot in CombinerPortion::variable:
// GL_VARIABLE_C_NV gives 2. E to G exist only in the final combiner and give -1 here.
int GeneralVariableIndex(GLenum variable) {
    if (variable >= GL_VARIABLE_A_NV && variable <= GL_VARIABLE_D_NV) {
        return static_cast<int>(variable - GL_VARIABLE_A_NV);
    }
    return -1;
}

// The same for the seven slots of finalInput, where GL_VARIABLE_G_NV gives 6.
int FinalVariableIndex(GLenum variable) {
    if (variable >= GL_VARIABLE_A_NV && variable <= GL_VARIABLE_G_NV) {
        return static_cast<int>(variable - GL_VARIABLE_A_NV);
    }
    return -1;
}

// Shared by the general and final input queries. On an unknown `pname` the caller's `value` is
// left unwritten.
GLenum InputQuery(const CombinerInput& input, GLenum pname, GLint* value) {
    switch (pname) {
    case GL_COMBINER_INPUT_NV:
        *value = static_cast<GLint>(input.input);
        return GL_NO_ERROR;
    case GL_COMBINER_MAPPING_NV:
        *value = static_cast<GLint>(input.mapping);
        return GL_NO_ERROR;
    case GL_COMBINER_COMPONENT_USAGE_NV:
        *value = static_cast<GLint>(input.usage);
        return GL_NO_ERROR;
    default:
        return GL_INVALID_ENUM;
    }
}

} // namespace

// An unknown `pname` counts as one value; SetCombinerParameter is what refuses it.
int CombinerParameterCount(GLenum pname) {
    return pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV ? 4 : 1;
}

GLenum SetCombinerParameter(CombinerSettings& settings, GLenum pname, const double* values,
                            bool vectorForm, bool integerForm) {
    switch (pname) {
    case GL_CONSTANT_COLOR0_NV:
    case GL_CONSTANT_COLOR1_NV: {
        // The scalar entry points carry a single value, so this must be refused before the loop
        // below reads four.
        if (!vectorForm) {
            return GL_INVALID_ENUM;
        }
        float* color = settings.constantColor[pname == GL_CONSTANT_COLOR1_NV ? 1 : 0];
        for (int i = 0; i < 4; ++i) {
            // Integer colours are signed: the full range maps onto [-1, 1].
            const double v = integerForm ? (2.0 * values[i] + 1.0) / 4294967295.0 : values[i];
            // Clamped after conversion, so negative integers end at 0. For example 2147483647
            // gives (4294967294 + 1) / 4294967295 = 1, while -2147483648 gives -1 and is stored as
            // 0.
            color[i] = static_cast<float>(std::clamp(v, 0.0, 1.0));
        }
        return GL_NO_ERROR;
    }
    case GL_NUM_GENERAL_COMBINERS_NV: {
        const double v = values[0];
        // The range is that of values which round to 1 through kMaxGeneralCombiners: 0.5 becomes 1
        // and 8.4 becomes 8, while 8.5 is refused. The negated form also refuses NaN, and testing
        // before the cast keeps huge values out of the int conversion.
        if (!(v >= 0.5 && v < kMaxGeneralCombiners + 0.5)) {
            return GL_INVALID_VALUE;
        }
        settings.numGeneralCombiners = static_cast<int>(v + 0.5);
        return GL_NO_ERROR;
    }
    case GL_COLOR_SUM_CLAMP_NV:
        settings.colorSumClamp = values[0] != 0.0;
        return GL_NO_ERROR;
    default:
        return GL_INVALID_ENUM;
    }
}

GLenum SetCombinerInput(CombinerSettings& settings, int textureUnits, GLenum stage, GLenum portion,
                        GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage) {
    CombinerPortion* target = Portion(settings, stage, portion);
    const int index = GeneralVariableIndex(variable);
    // The null and index tests here are what make the write through `target` at the end valid.
    if (!target || index < 0 || !IsReadableRegister(input, textureUnits) ||
        !IsGeneralMapping(mapping) || !IsComponentUsage(componentUsage)) {
        return GL_INVALID_ENUM;
    }
    // The alpha portion works on a single value and may take it from alpha or blue, but not from a
    // whole colour.
    if (portion == GL_ALPHA && componentUsage == GL_RGB) {
        return GL_INVALID_OPERATION;
    }
    // The RGB portion reads either the colour or alpha spread over it; blue alone is for the alpha
    // portion.
    if (portion == GL_RGB && componentUsage == GL_BLUE) {
        return GL_INVALID_OPERATION;
    }
    // Fog's alpha, the fog factor, reaches only the final combiner.
    if (componentUsage == GL_ALPHA && input == GL_FOG) {
        return GL_INVALID_OPERATION;
    }
    target->variable[index] = {input, mapping, componentUsage};
    return GL_NO_ERROR;
}

GLenum SetCombinerOutput(CombinerSettings& settings, int textureUnits, GLenum stage, GLenum portion,
                         GLenum abOutput, GLenum cdOutput, GLenum sumOutput, GLenum scale,
                         GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                         GLboolean muxSum) {
    CombinerPortion* target = Portion(settings, stage, portion);
    if (!target) {
        return GL_INVALID_ENUM;
    }
    // GL_DISCARD_NV is no register, so it is let through by name before the register test.
    for (GLenum output : {abOutput, cdOutput, sumOutput}) {
        if (output != GL_DISCARD_NV && !IsWritableRegister(output, textureUnits)) {
            return GL_INVALID_ENUM;
        }
    }
    if (scale != GL_NONE && scale != GL_SCALE_BY_TWO_NV && scale != GL_SCALE_BY_FOUR_NV &&
        scale != GL_SCALE_BY_ONE_HALF_NV) {
        return GL_INVALID_ENUM;
    }
    if (bias != GL_NONE && bias != GL_BIAS_BY_NEGATIVE_ONE_HALF_NV) {
        return GL_INVALID_ENUM;
    }
    // A dot product needs three components, so the alpha portion cannot ask for one. This is
    // GL_INVALID_VALUE, unlike the neighbouring checks.
    if (portion == GL_ALPHA && (abDotProduct || cdDotProduct)) {
        return GL_INVALID_VALUE;
    }
    // With the bias of minus one half, only GL_NONE and GL_SCALE_BY_TWO_NV remain as scales.
    if ((scale == GL_SCALE_BY_ONE_HALF_NV || scale == GL_SCALE_BY_FOUR_NV) &&
        bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV) {
        return GL_INVALID_OPERATION;
    }
    // Two results may not land in the same register, though several may be discarded. So AB and CD
    // both to GL_SPARE0_NV fails, and both to GL_DISCARD_NV passes.
    if ((abOutput != GL_DISCARD_NV && (abOutput == cdOutput || abOutput == sumOutput)) ||
        (cdOutput != GL_DISCARD_NV && cdOutput == sumOutput)) {
        return GL_INVALID_OPERATION;
    }
    // Everything has been checked by now, so the fields change together. The GLbooleans are
    // compared with GL_FALSE so that a nonzero value other than GL_TRUE still counts as true.
    target->abOutput = abOutput;
    target->cdOutput = cdOutput;
    target->sumOutput = sumOutput;
    target->scale = scale;
    target->bias = bias;
    target->abDotProduct = abDotProduct != GL_FALSE;
    target->cdDotProduct = cdDotProduct != GL_FALSE;
    target->muxSum = muxSum != GL_FALSE;
    return GL_NO_ERROR;
}

GLenum SetFinalCombinerInput(CombinerSettings& settings, int textureUnits, GLenum variable,
                             GLenum input, GLenum mapping, GLenum componentUsage) {
    const int index = FinalVariableIndex(variable);
    // These two are computed inside the final combiner and are no registers, so IsReadableRegister
    // does not know them and the general stages refuse them.
    const bool pseudo = input == GL_E_TIMES_F_NV || input == GL_SPARE0_PLUS_SECONDARY_COLOR_NV;
    if (index < 0 || !(pseudo || IsReadableRegister(input, textureUnits)) ||
        (mapping != GL_UNSIGNED_IDENTITY_NV && mapping != GL_UNSIGNED_INVERT_NV) ||
        !IsComponentUsage(componentUsage)) {
        return GL_INVALID_ENUM;
    }
    const bool isG = variable == GL_VARIABLE_G_NV;
    // E and F are the factors of GL_E_TIMES_F_NV, so neither can read the product, and G, which
    // supplies alpha, may read neither of the computed inputs.
    if (pseudo && (variable == GL_VARIABLE_E_NV || variable == GL_VARIABLE_F_NV || isG)) {
        return GL_INVALID_OPERATION;
    }
    if (variable == GL_VARIABLE_A_NV && input == GL_SPARE0_PLUS_SECONDARY_COLOR_NV) {
        return GL_INVALID_OPERATION;
    }
    // G is a single value and follows the rule of an alpha portion; A to F follow that of an RGB
    // portion, so blue is refused for them below.
    if (isG && componentUsage == GL_RGB) {
        return GL_INVALID_OPERATION;
    }
    if (!isG && componentUsage == GL_BLUE) {
        return GL_INVALID_OPERATION;
    }
    // The computed inputs are colours without an alpha to select.
    if (pseudo && componentUsage != GL_RGB) {
        return GL_INVALID_OPERATION;
    }
    settings.finalInput[index] = {input, mapping, componentUsage};
    return GL_NO_ERROR;
}

GLenum GetCombinerInput(const CombinerSettings& settings, GLenum stage, GLenum portion,
                        GLenum variable, GLenum pname, GLint* value) {
    const CombinerPortion* source = Portion(settings, stage, portion);
    const int index = GeneralVariableIndex(variable);
    // Both lookups must succeed before `source` is dereferenced; `pname` is checked afterwards by
    // InputQuery.
    if (!source || index < 0) {
        return GL_INVALID_ENUM;
    }
    return InputQuery(source->variable[index], pname, value);
}

GLenum GetCombinerOutput(const CombinerSettings& settings, GLenum stage, GLenum portion,
                         GLenum pname, GLint* value) {
    const CombinerPortion* source = Portion(settings, stage, portion);
    if (!source) {
        return GL_INVALID_ENUM;
    }
    switch (pname) {
    case GL_COMBINER_AB_DOT_PRODUCT_NV:
        *value = source->abDotProduct;
        return GL_NO_ERROR;
    case GL_COMBINER_CD_DOT_PRODUCT_NV:
        *value = source->cdDotProduct;
        return GL_NO_ERROR;
    case GL_COMBINER_MUX_SUM_NV:
        *value = source->muxSum;
        return GL_NO_ERROR;
    case GL_COMBINER_SCALE_NV:
        *value = static_cast<GLint>(source->scale);
        return GL_NO_ERROR;
    case GL_COMBINER_BIAS_NV:
        *value = static_cast<GLint>(source->bias);
        return GL_NO_ERROR;
    case GL_COMBINER_AB_OUTPUT_NV:
        *value = static_cast<GLint>(source->abOutput);
        return GL_NO_ERROR;
    case GL_COMBINER_CD_OUTPUT_NV:
        *value = static_cast<GLint>(source->cdOutput);
        return GL_NO_ERROR;
    case GL_COMBINER_SUM_OUTPUT_NV:
        *value = static_cast<GLint>(source->sumOutput);
        return GL_NO_ERROR;
    default:
        return GL_INVALID_ENUM;
    }
}

GLenum GetFinalCombinerInput(const CombinerSettings& settings, GLenum variable, GLenum pname,
                             GLint* value) {
    const int index = FinalVariableIndex(variable);
    if (index < 0) {
        return GL_INVALID_ENUM;
    }
    return InputQuery(settings.finalInput[index], pname, value);
}

namespace {

// Gives the second index of stageConstantColor, and doubles as the test for a valid `pname`
// through -1.
int StageConstantIndex(GLenum pname) {
    return pname == GL_CONSTANT_COLOR0_NV ? 0 : pname == GL_CONSTANT_COLOR1_NV ? 1 : -1;
}

} // namespace

GLenum SetCombinerStageParameter(CombinerSettings& settings, GLenum stage, GLenum pname,
                                 const float* values) {
    const int index = StageIndex(stage);
    const int which = StageConstantIndex(pname);
    if (index < 0 || which < 0) {
        return GL_INVALID_ENUM;
    }
    // Stored whether or not perStageConstants is on, so the colours can be set before the switch.
    // They are clamped on the way in, and the query below returns the clamped values.
    for (int i = 0; i < 4; ++i) {
        settings.stageConstantColor[index][which][i] = std::clamp(values[i], 0.0f, 1.0f);
    }
    return GL_NO_ERROR;
}

GLenum GetCombinerStageParameter(const CombinerSettings& settings, GLenum stage, GLenum pname,
                                 float* values) {
    const int index = StageIndex(stage);
    const int which = StageConstantIndex(pname);
    if (index < 0 || which < 0) {
        return GL_INVALID_ENUM;
    }
    for (int i = 0; i < 4; ++i) {
        values[i] = settings.stageConstantColor[index][which][i];
    }
    return GL_NO_ERROR;
}

// `color` is written on every path, including the one that returns 0. It becomes true just for the
// constant colours, since counts and flags must not be scaled as colours when read as integers.
int QueryCombinerState(const CombinerSettings& settings, GLenum pname, double* values,
                       bool* color) {
    *color = false;
    switch (pname) {
    case GL_REGISTER_COMBINERS_NV:
        values[0] = settings.enabled ? 1 : 0;
        return 1;
    case GL_NUM_GENERAL_COMBINERS_NV:
        values[0] = settings.numGeneralCombiners;
        return 1;
    case GL_MAX_GENERAL_COMBINERS_NV:
        values[0] = kMaxGeneralCombiners;
        return 1;
    case GL_COLOR_SUM_CLAMP_NV:
        values[0] = settings.colorSumClamp ? 1 : 0;
        return 1;
    case GL_CONSTANT_COLOR0_NV:
    case GL_CONSTANT_COLOR1_NV: {
        const float* c = settings.constantColor[pname == GL_CONSTANT_COLOR1_NV ? 1 : 0];
        for (int i = 0; i < 4; ++i) {
            values[i] = c[i];
        }
        *color = true;
        return 4;
    }
    default:
        return 0;
    }
}

} // namespace nvemu
