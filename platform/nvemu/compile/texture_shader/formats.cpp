/*
 * Describes each NV texture format in one row of a constant table and answers questions about the
 * format from that row. A caller finds the row by internal format with FindNvFormat and hands it,
 * or null for a host format, to the upload, sub-image and read-back checks, which return a GL
 * error code and leave raising it to the caller. ShaderFormat reduces a row to the single name a
 * shader stage works with, and ResultOf and EnvironmentBase classify that name. The last two
 * functions deal with pixel transfer and tie parameter names and external formats to slots of
 * NvPixelTransfer.
 */
#include "formats.h"

namespace nvemu {

namespace {

using T = FormatType;

// Signed components kept as signed normalised values of at least their precision; unsigned ones
// beside signed ones in the 16-bit signed format, which holds an 8-bit unsigned value exactly
// enough (15 bits of magnitude).
// The 8-bit HILO formats filter at 16 bits: they are the 16-bit ones.
// clang-format off
const NvFormat kFormats[] = {
    // internal, base, host, external, host external, type, signed components,
    // sizes R G B A L I HI LO DS DT MAG
    {GL_HILO_NV, GL_HILO_NV, GL_RG16, GL_HILO_NV, GL_RG, T::Hilo, 0x0,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_HILO16_NV, GL_HILO_NV, GL_RG16, GL_HILO_NV, GL_RG, T::Hilo, 0x0,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_HILO8_NV, GL_HILO_NV, GL_RG16, GL_HILO_NV, GL_RG, T::Hilo, 0x0,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_SIGNED_HILO_NV, GL_HILO_NV, GL_RG16_SNORM, GL_HILO_NV, GL_RG, T::Hilo, 0x3,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_SIGNED_HILO16_NV, GL_HILO_NV, GL_RG16_SNORM, GL_HILO_NV, GL_RG, T::Hilo, 0x3,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_SIGNED_HILO8_NV, GL_HILO_NV, GL_RG16_SNORM, GL_HILO_NV, GL_RG, T::Hilo, 0x3,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_DSDT_NV, GL_DSDT_NV, GL_RG8_SNORM, GL_DSDT_NV, GL_RG, T::TextureOffset, 0x3,
     {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0}},
    {GL_DSDT8_NV, GL_DSDT_NV, GL_RG8_SNORM, GL_DSDT_NV, GL_RG, T::TextureOffset, 0x3,
     {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0}},
    {GL_DSDT_MAG_NV, GL_DSDT_MAG_NV, GL_RGB16_SNORM, GL_DSDT_MAG_NV, GL_RGB, T::TextureOffset, 0x3,
     {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8}},
    {GL_DSDT8_MAG8_NV, GL_DSDT_MAG_NV, GL_RGB16_SNORM, GL_DSDT_MAG_NV, GL_RGB, T::TextureOffset, 0x3,
     {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8}},
    {GL_DSDT_MAG_INTENSITY_NV, GL_DSDT_MAG_INTENSITY_NV, GL_RGBA16_SNORM, GL_DSDT_MAG_VIB_NV, GL_RGBA, T::RgbaAndTextureOffset, 0x3,
     {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 8}},
    {GL_DSDT8_MAG8_INTENSITY8_NV, GL_DSDT_MAG_INTENSITY_NV, GL_RGBA16_SNORM, GL_DSDT_MAG_VIB_NV, GL_RGBA, T::RgbaAndTextureOffset, 0x3,
     {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 8}},
    {GL_SIGNED_RGBA_NV, GL_RGBA, GL_RGBA8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0xF,
     {8, 8, 8, 8}},
    {GL_SIGNED_RGBA8_NV, GL_RGBA, GL_RGBA8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0xF,
     {8, 8, 8, 8}},
    {GL_SIGNED_RGB_NV, GL_RGB, GL_RGB8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x7,
     {8, 8, 8}},
    {GL_SIGNED_RGB8_NV, GL_RGB, GL_RGB8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x7,
     {8, 8, 8}},
    {GL_SIGNED_RGB_UNSIGNED_ALPHA_NV, GL_RGBA, GL_RGBA16_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x7,
     {8, 8, 8, 8}},
    {GL_SIGNED_RGB8_UNSIGNED_ALPHA8_NV, GL_RGBA, GL_RGBA16_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x7,
     {8, 8, 8, 8}},
    {GL_SIGNED_LUMINANCE_NV, GL_LUMINANCE, GL_LUMINANCE8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x1,
     {0, 0, 0, 0, 8}},
    {GL_SIGNED_LUMINANCE8_NV, GL_LUMINANCE, GL_LUMINANCE8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x1,
     {0, 0, 0, 0, 8}},
    {GL_SIGNED_LUMINANCE_ALPHA_NV, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x3,
     {0, 0, 0, 8, 8}},
    {GL_SIGNED_LUMINANCE8_ALPHA8_NV, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x3,
     {0, 0, 0, 8, 8}},
    {GL_SIGNED_ALPHA_NV, GL_ALPHA, GL_ALPHA8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x1,
     {0, 0, 0, 8}},
    {GL_SIGNED_ALPHA8_NV, GL_ALPHA, GL_ALPHA8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x1,
     {0, 0, 0, 8}},
    {GL_SIGNED_INTENSITY_NV, GL_INTENSITY, GL_INTENSITY8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x1,
     {0, 0, 0, 0, 0, 8}},
    {GL_SIGNED_INTENSITY8_NV, GL_INTENSITY, GL_INTENSITY8_SNORM, GL_NONE, GL_NONE, T::Rgba, 0x1,
     {0, 0, 0, 0, 0, 8}},
};
// clang-format on

bool IsConventionalFormat(GLenum format) {
    switch (format) {
    case GL_COLOR_INDEX:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_RGB:
    case GL_RGBA:
    case GL_BGR:
    case GL_BGRA:
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA:
        return true;
    default:
        return false;
    }
}

// The size queries in the order of SizeIndex.
const GLenum kSizeQueries[] = {
    GL_TEXTURE_RED_SIZE,   GL_TEXTURE_GREEN_SIZE,     GL_TEXTURE_BLUE_SIZE,
    GL_TEXTURE_ALPHA_SIZE, GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_INTENSITY_SIZE,
    GL_TEXTURE_HI_SIZE_NV, GL_TEXTURE_LO_SIZE_NV,     GL_TEXTURE_DS_SIZE_NV,
    GL_TEXTURE_DT_SIZE_NV, GL_TEXTURE_MAG_SIZE_NV,
};
// NvComponentSize walks this array up to kMag, so a missing entry would make it read past the end.
// The assertion checks the length (kMag + 1 = 11) but not the order, which has to be kept by hand.
static_assert(sizeof(kSizeQueries) / sizeof(kSizeQueries[0]) == kMag + 1,
              "a size query for every component");

// The packed NV types go with GL_DSDT_MAG_VIB_NV only, which takes no other packed type.
GLenum CheckType(GLenum format, GLenum type) {
    // The rule runs one way only: GL_DSDT_MAG_VIB_NV with an ordinary type such as GL_BYTE passes.
    if (IsNvPackedType(type) && format != GL_DSDT_MAG_VIB_NV) {
        return GL_INVALID_OPERATION;
    }
    return GL_NO_ERROR;
}

} // namespace

// The result points into the constant table, so it stays valid for the whole run and is not to be
// freed. No internal format has two rows, so the order of the search does not matter.
const NvFormat* FindNvFormat(GLenum internal) {
    for (const NvFormat& format : kFormats) {
        if (format.internal == internal) {
            return &format;
        }
    }
    return nullptr;
}

// Goes by the name because the table cannot tell: the 8-bit HILO rows equal the 16-bit ones apart
// from `internal`, and no row records a revision.
bool IsThirdRevisionFormat(GLenum internal) {
    return internal == GL_HILO8_NV || internal == GL_SIGNED_HILO8_NV;
}

// The four-component format has two names: uploads use GL_DSDT_MAG_VIB_NV, while
// GL_DSDT_MAG_INTENSITY_NV names only the internal and base format and so gives false here.
bool IsNvExternalFormat(GLenum format) {
    return format == GL_HILO_NV || format == GL_DSDT_NV || format == GL_DSDT_MAG_NV ||
           format == GL_DSDT_MAG_VIB_NV;
}

// Matches sized names only. The two packed formats at the end hold no negative values but do reach
// above 1.
bool IsFloatFormat(GLenum internal) {
    switch (internal) {
    case GL_RGBA32F:
    case GL_RGB32F:
    case GL_RG32F:
    case GL_R32F:
    case GL_RGBA16F:
    case GL_RGB16F:
    case GL_RG16F:
    case GL_R16F:
    case GL_ALPHA32F_ARB:
    case GL_ALPHA16F_ARB:
    case GL_INTENSITY32F_ARB:
    case GL_INTENSITY16F_ARB:
    case GL_LUMINANCE32F_ARB:
    case GL_LUMINANCE16F_ARB:
    case GL_LUMINANCE_ALPHA32F_ARB:
    case GL_LUMINANCE_ALPHA16F_ARB:
    case GL_R11F_G11F_B10F:
    case GL_RGB9_E5:
        return true;
    default:
        return false;
    }
}

bool IsNvPackedType(GLenum type) {
    return type == GL_UNSIGNED_INT_S8_S8_8_8_NV || type == GL_UNSIGNED_INT_8_8_S8_S8_REV_NV;
}

GLenum CheckImageFormats(const NvFormat* nv, GLenum format, GLenum type) {
    const GLenum required = nv ? nv->external : GLenum(GL_NONE);
    // A row with a required format accepts exactly that one, so GL_SIGNED_HILO_NV with GL_RGBA is
    // an error. A host format, or a signed colour row whose `external` is GL_NONE, takes whatever
    // is not an NV external format, so GL_RGBA8 with GL_HILO_NV is an error too.
    if (required != GL_NONE ? format != required : IsNvExternalFormat(format)) {
        return GL_INVALID_OPERATION;
    }
    return CheckType(format, type);
}

GLenum CheckSubImageFormat(const NvFormat* nv, GLenum format, GLenum type) {
    const GLenum required = nv ? nv->external : GLenum(GL_NONE);
    // Stricter than CheckImageFormats where nothing is required: the format has to be in the
    // conventional list, and being outside the NV ones is not enough.
    if (required != GL_NONE ? format != required : !IsConventionalFormat(format)) {
        return GL_INVALID_OPERATION;
    }
    return CheckType(format, type);
}

GLenum CheckGetImageFormat(const NvFormat* nv, GLenum format) {
    // The signed colour rows read back like host formats. These are the same rows whose `external`
    // is GL_NONE, so the comparison below is reached only with a real format to compare against.
    if (nv == nullptr || nv->type == FormatType::Rgba) {
        return IsNvExternalFormat(format) ? GLenum(GL_INVALID_OPERATION) : GLenum(GL_NO_ERROR);
    }
    return format == nv->external ? GLenum(GL_NO_ERROR) : GLenum(GL_INVALID_OPERATION);
}

int NvComponentSize(const NvFormat& nv, GLenum pname) {
    // One index serves both arrays, so `bits` and kSizeQueries must keep the order of SizeIndex.
    // GL_TEXTURE_HI_SIZE_NV is found at 6, which gives 16 for a HILO row and 0 for a DSDT row; 0
    // means the component is absent, -1 that the name is no size query.
    for (int i = kRed; i <= kMag; ++i) {
        if (kSizeQueries[i] == pname) {
            return nv.bits[i];
        }
    }
    return -1;
}

GLenum ShaderFormat(const NvFormat& nv) {
    // Signed and unsigned HILO share one base, so the mask decides: 0x3 gives the signed name, 0x0
    // the unsigned one.
    if (nv.base == GL_HILO_NV) {
        return nv.signedMask ? GL_SIGNED_HILO_NV : GL_HILO_NV;
    }
    // For the DSDT rows the base is already one of the names ResultOf and EnvironmentBase know.
    if (nv.type != FormatType::Rgba) {
        return nv.base;
    }
    switch (nv.base) {
    case GL_RGBA:
        // Alpha is bit 3 of the mask: 0xF has it signed, 0x7 has only red, green and blue signed.
        return nv.signedMask == 0xF ? GL_SIGNED_RGBA_NV : GL_SIGNED_RGB_UNSIGNED_ALPHA_NV;
    case GL_RGB:
        return GL_SIGNED_RGB_NV;
    case GL_LUMINANCE:
        return GL_SIGNED_LUMINANCE_NV;
    case GL_LUMINANCE_ALPHA:
        return GL_SIGNED_LUMINANCE_ALPHA_NV;
    case GL_ALPHA:
        return GL_SIGNED_ALPHA_NV;
    // GL_INTENSITY is the one base left among the signed colour rows.
    default:
        return GL_SIGNED_INTENSITY_NV;
    }
}

ShaderResult ResultOf(GLenum shaderFormat) {
    switch (shaderFormat) {
    case GL_HILO_NV:
        return ShaderResult::UnsignedHilo;
    case GL_SIGNED_HILO_NV:
        return ShaderResult::SignedHilo;
    // Both names give the same result, so a stage that needs the magnitude has to look at the
    // shader format as well.
    case GL_DSDT_NV:
    case GL_DSDT_MAG_NV:
        return ShaderResult::TextureOffset;
    case GL_DSDT_MAG_INTENSITY_NV:
        return ShaderResult::TextureOffsetIntensity;
    case GL_SIGNED_RGB_UNSIGNED_ALPHA_NV:
        return ShaderResult::MixedRgba;
    case GL_SIGNED_RGBA_NV:
    case GL_SIGNED_RGB_NV:
    case GL_SIGNED_ALPHA_NV:
    case GL_SIGNED_LUMINANCE_NV:
    case GL_SIGNED_LUMINANCE_ALPHA_NV:
    case GL_SIGNED_INTENSITY_NV:
        return ShaderResult::SignedRgba;
    // Conventional base formats end here, as does 0.
    default:
        return ShaderResult::UnsignedRgba;
    }
}

GLenum EnvironmentBase(GLenum shaderFormat) {
    switch (shaderFormat) {
    case GL_HILO_NV:
    case GL_SIGNED_HILO_NV:
    case GL_DSDT_NV:
    case GL_DSDT_MAG_NV:
        return GL_NONE;
    // The colour of this format is its vibrance used as intensity, so it follows the same function
    // as the signed intensity format.
    case GL_DSDT_MAG_INTENSITY_NV:
    case GL_SIGNED_INTENSITY_NV:
        return GL_INTENSITY;
    case GL_SIGNED_RGBA_NV:
    case GL_SIGNED_RGB_UNSIGNED_ALPHA_NV:
        return GL_RGBA;
    case GL_SIGNED_RGB_NV:
        return GL_RGB;
    case GL_SIGNED_ALPHA_NV:
        return GL_ALPHA;
    case GL_SIGNED_LUMINANCE_NV:
        return GL_LUMINANCE;
    case GL_SIGNED_LUMINANCE_ALPHA_NV:
        return GL_LUMINANCE_ALPHA;
    default:
        // A conventional base format stands for itself. An input of 0 becomes GL_RGBA, so that it
        // is not mistaken for GL_NONE, which is 0 too and here means a function of NONE.
        return shaderFormat == 0 ? GLenum(GL_RGBA) : shaderFormat;
    }
}

int NvPixelTransferIndex(GLenum pname) {
    // The twelve names have consecutive values, six scales and then six biases in the same
    // component order. GL_LO_BIAS_NV therefore gives 7, and 7 - 6 = 1 is its slot in `bias`.
    if (pname >= GL_HI_SCALE_NV && pname <= GL_VIBRANCE_BIAS_NV) {
        return static_cast<int>(pname - GL_HI_SCALE_NV);
    }
    return -1;
}

bool NvTransferFor(const NvPixelTransfer& transfer, GLenum external, float* scale, float* bias,
                   int* count) {
    // `first` is a slot in the order hi, lo, ds, dt, mag, vib. GL_DSDT_MAG_NV starts at 2 and
    // takes 3, so it reads slots 2, 3 and 4; four components from 2 end at the last slot, 5.
    int first = 0;
    switch (external) {
    case GL_HILO_NV:
        first = 0, *count = 2;
        break;
    case GL_DSDT_NV:
        first = 2, *count = 2;
        break;
    case GL_DSDT_MAG_NV:
        first = 2, *count = 3;
        break;
    case GL_DSDT_MAG_VIB_NV:
        first = 2, *count = 4;
        break;
    default:
        // Leaves `scale`, `bias` and `count` unwritten.
        return false;
    }
    for (int i = 0; i < *count; ++i) {
        scale[i] = transfer.scale[first + i];
        bias[i] = transfer.bias[first + i];
    }
    return true;
}

} // namespace nvemu
