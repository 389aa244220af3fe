/*
 * Keeps the rules of texture shader state: which value a parameter may take in which unit, and
 * which stages are consistent once all units are seen together. SetTextureShaderEnv checks one
 * parameter and stores it only if it passes, so units that were each legal to set can still form a
 * chain that does not work. ComputeConsistency judges that chain from unit 0 upwards, because a
 * stage rests on the verdicts of earlier ones. GetTextureShaderEnv reads the parameters back,
 * together with a verdict the caller supplies. What is known of each operation comes from its row
 * in kTextureOperations.
 */
#include "stage_rules.h"

#include "formats.h"
#include "operations.h"

#include <algorithm>

namespace nvemu {

namespace {

// An operation of a later revision counts as unknown: GL_DOT_PRODUCT_TEXTURE_1D_NV, of revision 3,
// is refused when `revision` is 2.
bool IsKnownOperation(GLenum operation, int revision) {
    const TextureOperation* row = FindTextureOperation(operation);
    return row != nullptr && row->revision <= revision;
}

// The units an operation may not be placed in: it needs results the earlier units cannot give.
bool AllowedInUnit(GLenum operation, int unit, int textureUnits) {
    // With four units, GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV (firstUnit 3) fits unit 3 only, and
    // GL_DOT_PRODUCT_NV (firstUnit 1, not in the last) fits units 1 and 2. A name without a row
    // passes, as SetTextureShaderEnv has refused it before asking.
    const TextureOperation* row = FindTextureOperation(operation);
    return row == nullptr ||
           (unit >= row->firstUnit && !(row->notInLastUnit && unit == textureUnits - 1));
}

// The type of a stage's texture shader result, given what its texture holds.
ShaderResult StageResult(GLenum operation, GLenum shaderFormat) {
    // Tested before the format, which says nothing of the result when no texture is fetched or
    // when the fetched colour has been scaled.
    if (OperationTarget(operation) == GL_NONE || IsOffsetScaleOperation(operation)) {
        return ShaderResult::UnsignedRgba; // pass-through, or a scaled colour
    }
    return ResultOf(shaderFormat);
}

// Whether a stage of `operation` may take its previous input from a stage of operation
// `previous` whose texture holds `format`.
bool TakesPreviousResult(GLenum operation, GLenum previous, GLenum format) {
    // This also shuts out GL_DOT_PRODUCT_NV as a previous input: later stages use its scalar
    // through its position, which ComputeConsistency checks with dotBefore.
    if (!GivesRgbaResult(previous)) {
        return false;
    }
    const ShaderResult result = StageResult(previous, format);
    if (operation == GL_DEPENDENT_AR_TEXTURE_2D_NV || operation == GL_DEPENDENT_GB_TEXTURE_2D_NV ||
        operation == GL_DEPENDENT_RGB_TEXTURE_3D_NV) {
        return result == ShaderResult::UnsignedRgba;
    }
    if (operation == GL_DEPENDENT_RGB_TEXTURE_CUBE_MAP_NV) {
        return result == ShaderResult::UnsignedRgba || result == ShaderResult::SignedRgba ||
               result == ShaderResult::MixedRgba;
    }
    if (operation == GL_DEPENDENT_HILO_TEXTURE_2D_NV) {
        return result == ShaderResult::UnsignedHilo;
    }
    // The HILO and scaled offsets must be handled before the plain test below, since
    // IsOffsetOperation is true for them as well and would ask a HILO offset for a DSDT result.
    if (IsHiloOffsetOperation(operation)) {
        return result == ShaderResult::SignedHilo;
    }
    if (IsOffsetScaleOperation(operation)) {
        // The scale needs a magnitude.
        return (format == GL_DSDT_MAG_NV || format == GL_DSDT_MAG_INTENSITY_NV) &&
               (result == ShaderResult::TextureOffset ||
                result == ShaderResult::TextureOffsetIntensity);
    }
    if (IsOffsetOperation(operation)) {
        return result == ShaderResult::TextureOffset ||
               result == ShaderResult::TextureOffsetIntensity;
    }
    // The dot products: all signed or all unsigned RGBA, or HILO.
    return result == ShaderResult::UnsignedRgba || result == ShaderResult::SignedRgba ||
           result == ShaderResult::UnsignedHilo || result == ShaderResult::SignedHilo;
}

bool IsReflect(GLenum operation) {
    return operation == GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV ||
           operation == GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV;
}

bool ToEnum(double value, GLenum* result) {
    // Written as a negation so that NaN fails too. The upper bound is 2^32, which keeps the cast
    // within the range of GLenum.
    if (!(value >= 0.0 && value < 4294967296.0)) {
        return false;
    }
    *result = static_cast<GLenum>(value);
    // Refuses fractions: 1.5 is truncated to 1, which no longer equals the input. `*result` has
    // been written by then, so it means nothing when this gives false.
    return static_cast<double>(*result) == value;
}

// The property `field` of `operation`'s row, `none` for a value that names no operation.
template <typename Field>
Field OperationProperty(GLenum operation, Field TextureOperation::*field, Field none) {
    // `field` and `none` must agree on one type for the template to deduce, which is why
    // OperationTarget casts GL_NONE to GLenum.
    const TextureOperation* row = FindTextureOperation(operation);
    return row != nullptr ? row->*field : none;
}

} // namespace

// Goes by the operation alone, so a GL_TEXTURE_2D stage over a HILO or DSDT texture counts too;
// StageResult tells those kinds apart.
bool GivesRgbaResult(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::givesColour, false);
}

bool IsOffsetOperation(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::offset, Offset::None) != Offset::None;
}

bool IsOffsetScaleOperation(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::offset, Offset::None) == Offset::Scaled;
}

bool IsHiloOffsetOperation(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::offset, Offset::None) == Offset::Hilo;
}

bool IsProjectiveOffsetOperation(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::projective, false);
}

bool UsesPreviousInput(GLenum operation) {
    const TextureOperation* row = FindTextureOperation(operation);
    return row != nullptr && row->ReadsPrevious();
}

// GL_NONE has a row and so gives true. The revision is not looked at here, only when the operation
// is set.
bool IsEmulatedOperation(GLenum operation) {
    return FindTextureOperation(operation) != nullptr;
}

bool IsDotProductOperation(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::dotProduct, false);
}

GLenum OperationTarget(GLenum operation) {
    return OperationProperty(operation, &TextureOperation::target, GLenum(GL_NONE));
}

// `consistent` needs room for kMaxShaderUnits entries, since it is filled to the end whatever
// `textureUnits` is. `targetComplete` and `shaderFormats` may be null, which stands for complete
// textures and GL_RGBA; otherwise they need an entry for each unit in use.
void ComputeConsistency(const TextureShaderSettings& settings, int textureUnits,
                        const bool* targetComplete, bool* consistent, const GLenum* shaderFormats) {
    const int units = std::min(textureUnits, kMaxShaderUnits);
    // Gives GL_NONE outside the units, so the cases below can ask for a neighbour such as i + 1
    // without a check. `format` has no such guard, so its index must be tested first.
    auto op = [&](int unit) {
        return unit >= 0 && unit < units ? settings.unit[unit].operation : GLenum(GL_NONE);
    };
    auto format = [&](int unit) {
        return shaderFormats != nullptr ? shaderFormats[unit] : GLenum(GL_RGBA);
    };
    // A diffuse stage also needs the reflect stage after it: its own conditions are kept here
    // and joined with that stage's once it is known.
    bool ownConditions[kMaxShaderUnits] = {};
    // Set only by a consistent stage, so a failed depth replacement does not block a later one.
    bool depthReplaced = false;
    for (int i = 0; i < units; ++i) {
        const TextureShaderUnit& unit = settings.unit[i];
        const GLenum operation = unit.operation;
        bool ok = IsEmulatedOperation(operation);
        if (ok && OperationTarget(operation) != GL_NONE && targetComplete) {
            ok = targetComplete[i];
        }
        // The bound `previous < i` below ensures that consistent[previous] was decided in this
        // pass. It also makes every reading operation fail in unit 0, whose default input is unit
        // 0 itself.
        const int previous = static_cast<int>(unit.previousInput - GL_TEXTURE0_ARB);
        const bool dependent = UsesPreviousInput(operation);
        if (ok && dependent) {
            // The previous input must be a consistent stage with a result of a type this
            // operation reads.
            ok = previous >= 0 && previous < i && consistent[previous] &&
                 TakesPreviousResult(operation, op(previous), format(previous));
        }
        // This looks at the stage's own texture in unit i, whereas the test above looked at the
        // previous one.
        if (ok && IsOffsetScaleOperation(operation)) {
            // What it scales must be an unsigned colour.
            ok = ResultOf(format(i)) == ShaderResult::UnsignedRgba;
        }
        auto dotBefore = [&](int back) {
            return i - back >= 0 && op(i - back) == GL_DOT_PRODUCT_NV && consistent[i - back];
        };
        switch (operation) {
        case GL_DOT_PRODUCT_TEXTURE_2D_NV:
        case GL_DOT_PRODUCT_TEXTURE_RECTANGLE_NV:
            ok = ok && dotBefore(1);
            break;
        // The three coordinates are dot products from three stages in a row: in unit 3, units 1
        // and 2 must both be GL_DOT_PRODUCT_NV.
        case GL_DOT_PRODUCT_TEXTURE_CUBE_MAP_NV:
        case GL_DOT_PRODUCT_TEXTURE_3D_NV:
            ok = ok && dotBefore(1) && dotBefore(2);
            break;
        case GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV:
            // The verdict stored for this stage is provisional; the reflect stage that follows
            // overwrites it.
            ok = ok && dotBefore(1) && IsReflect(op(i + 1));
            ownConditions[i] = ok;
            break;
        case GL_DOT_PRODUCT_REFLECT_CUBE_MAP_NV:
        case GL_DOT_PRODUCT_CONST_EYE_REFLECT_CUBE_MAP_NV: {
            // The middle stage of the three may be a dot product or a diffuse stage; for the
            // latter its own conditions count, since its final verdict depends on this stage.
            const bool middle =
                dotBefore(1) ||
                (i >= 1 && op(i - 1) == GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV && ownConditions[i - 1]);
            // In unit 3 the previous input must be unit 0, below both other stages. The bound
            // matters with a diffuse stage in the middle: that one gives a colour, so
            // TakesPreviousResult could accept it.
            ok = ok && previous < i - 2 && dotBefore(2) && middle;
            if (i >= 1 && op(i - 1) == GL_DOT_PRODUCT_DIFFUSE_CUBE_MAP_NV) {
                // Diffuse and reflect stand or fall together: with an incomplete cube map in unit
                // 3, a diffuse stage in unit 2 that met its own conditions becomes inconsistent as
                // well.
                consistent[i - 1] = ownConditions[i - 1] && ok;
            }
            break;
        }
        case GL_DOT_PRODUCT_DEPTH_REPLACE_NV:
            ok = ok && dotBefore(1) && !depthReplaced;
            depthReplaced = depthReplaced || ok;
            break;
        // Needs no dot product stage before it, but shares the limit of one depth replacement with
        // the case above.
        case GL_DOT_PRODUCT_AFFINE_DEPTH_REPLACE_NV:
            ok = ok && !depthReplaced;
            depthReplaced = depthReplaced || ok;
            break;
        default:
            break;
        }
        consistent[i] = ok;
    }
    // Clears the rest, so no verdict from an earlier call survives in the caller's array.
    for (int i = units; i < kMaxShaderUnits; ++i) {
        consistent[i] = false;
    }
}

// An unknown name gives 1, so callers have to check the name separately. The largest count, 4, is
// the size of the scratch array in GetTextureShaderEnv.
int TextureShaderValueCount(GLenum pname) {
    switch (pname) {
    case GL_CULL_MODES_NV:
    case GL_OFFSET_TEXTURE_MATRIX_NV:
        return 4;
    case GL_CONST_EYE_NV:
        return 3;
    default:
        return 1;
    }
}

// Errors are looked for in the order name, call form, unit, value, and nothing is stored until
// every check has passed. `values` must hold as many entries as TextureShaderValueCount gives for
// `pname`.
GLenum SetTextureShaderEnv(TextureShaderSettings& settings, int textureUnits, int activeUnit,
                           GLenum pname, const double* values, bool vectorForm, int revision) {
    switch (pname) {
    case GL_SHADER_OPERATION_NV:
    case GL_CULL_MODES_NV:
    case GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV:
    case GL_PREVIOUS_TEXTURE_INPUT_NV:
    case GL_OFFSET_TEXTURE_MATRIX_NV:
    case GL_OFFSET_TEXTURE_SCALE_NV:
    case GL_OFFSET_TEXTURE_BIAS_NV:
    case GL_CONST_EYE_NV:
        break;
    default:
        return GL_INVALID_ENUM;
    }
    if (TextureShaderValueCount(pname) > 1 && !vectorForm) {
        return GL_INVALID_ENUM;
    }
    const int units = std::min(textureUnits, kMaxShaderUnits);
    if (activeUnit < 0 || activeUnit >= units) {
        return GL_INVALID_OPERATION;
    }
    TextureShaderUnit& unit = settings.unit[activeUnit];
    switch (pname) {
    case GL_SHADER_OPERATION_NV: {
        GLenum op = GL_NONE;
        if (!ToEnum(values[0], &op) || !IsKnownOperation(op, revision)) {
            return GL_INVALID_ENUM;
        }
        if (!AllowedInUnit(op, activeUnit, units)) {
            return GL_INVALID_OPERATION;
        }
        unit.operation = op;
        return GL_NO_ERROR;
    }
    case GL_CULL_MODES_NV: {
        // Collected here first, so that a bad third mode does not leave the first two already
        // changed.
        GLenum modes[4];
        for (int i = 0; i < 4; ++i) {
            if (!ToEnum(values[i], &modes[i]) || (modes[i] != GL_LESS && modes[i] != GL_GEQUAL)) {
                return GL_INVALID_ENUM;
            }
        }
        std::copy(modes, modes + 4, unit.cullModes);
        return GL_NO_ERROR;
    }
    case GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV: {
        GLenum mapping = GL_NONE;
        if (!ToEnum(values[0], &mapping) ||
            (mapping != GL_UNSIGNED_IDENTITY_NV && mapping != GL_EXPAND_NORMAL_NV &&
             !(mapping == GL_FORCE_BLUE_TO_ONE_NV && revision >= kTextureShader3))) {
            return GL_INVALID_ENUM;
        }
        unit.rgbaDotProductMapping = mapping;
        return GL_NO_ERROR;
    }
    case GL_PREVIOUS_TEXTURE_INPUT_NV: {
        GLenum input = GL_NONE;
        // With four units and unit 2 active, GL_TEXTURE0_ARB and the one after it are stored,
        // units 2 and 3 give GL_INVALID_OPERATION below, and the fifth name gives GL_INVALID_ENUM
        // here. For unit 0 no value is accepted.
        if (!ToEnum(values[0], &input) || input < GL_TEXTURE0_ARB ||
            input >= GL_TEXTURE0_ARB + static_cast<GLenum>(units)) {
            return GL_INVALID_ENUM;
        }
        if (static_cast<int>(input - GL_TEXTURE0_ARB) >= activeUnit) {
            return GL_INVALID_OPERATION;
        }
        unit.previousInput = input;
        return GL_NO_ERROR;
    }
    case GL_OFFSET_TEXTURE_MATRIX_NV:
        for (int i = 0; i < 4; ++i) {
            unit.offsetMatrix[i] = static_cast<float>(values[i]);
        }
        return GL_NO_ERROR;
    case GL_OFFSET_TEXTURE_SCALE_NV:
        unit.offsetScale = static_cast<float>(values[0]);
        return GL_NO_ERROR;
    case GL_OFFSET_TEXTURE_BIAS_NV:
        unit.offsetBias = static_cast<float>(values[0]);
        return GL_NO_ERROR;
    default: // GL_CONST_EYE_NV
        for (int i = 0; i < 3; ++i) {
            unit.constEye[i] = static_cast<float>(values[i]);
        }
        return GL_NO_ERROR;
    }
}

namespace {

// The values of `pname` for `unit` and their count; 0 when `pname` is not a texture shader
// parameter.
int UnitValues(const TextureShaderUnit& unit, bool consistent, GLenum pname, double* values) {
    // Both enums and floats turn into double without loss. For parameters of one value, `first` is
    // the address of a single field and the count is 1.
    const auto copy = [values, pname](const auto* first) {
        const int n = TextureShaderValueCount(pname);
        std::copy(first, first + n, values);
        return n;
    };
    switch (pname) {
    case GL_SHADER_OPERATION_NV:
        return copy(&unit.operation);
    case GL_CULL_MODES_NV:
        return copy(unit.cullModes);
    case GL_RGBA_UNSIGNED_DOT_PRODUCT_MAPPING_NV:
        return copy(&unit.rgbaDotProductMapping);
    case GL_PREVIOUS_TEXTURE_INPUT_NV:
        return copy(&unit.previousInput);
    case GL_OFFSET_TEXTURE_MATRIX_NV:
        return copy(unit.offsetMatrix);
    case GL_OFFSET_TEXTURE_SCALE_NV:
        return copy(&unit.offsetScale);
    case GL_OFFSET_TEXTURE_BIAS_NV:
        return copy(&unit.offsetBias);
    case GL_CONST_EYE_NV:
        return copy(unit.constEye);
    case GL_SHADER_CONSISTENT_NV:
        values[0] = consistent ? 1 : 0;
        return 1;
    default:
        return 0;
    }
}

} // namespace

GLenum GetTextureShaderEnv(const TextureShaderSettings& settings, int textureUnits, int activeUnit,
                           GLenum pname, const bool* consistent, double* values, int* count) {
    const int units = std::min(textureUnits, kMaxShaderUnits);
    const bool unitValid = activeUnit >= 0 && activeUnit < units;
    // Into a scratch array first: a call that raises an error changes nothing.
    double found[4];
    // The values are looked up even for an invalid unit, with unit 0 standing in, so that an
    // unknown name gives GL_INVALID_ENUM before the unit is judged. A null `consistent` reads as
    // not consistent.
    const int n =
        UnitValues(settings.unit[unitValid ? activeUnit : 0],
                   unitValid && consistent != nullptr && consistent[activeUnit], pname, found);
    if (n == 0) {
        return GL_INVALID_ENUM;
    }
    if (!unitValid) {
        return GL_INVALID_OPERATION;
    }
    std::copy(found, found + n, values);
    *count = n;
    return GL_NO_ERROR;
}

} // namespace nvemu
