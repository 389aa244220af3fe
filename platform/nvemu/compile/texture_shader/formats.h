#pragma once

// The texture formats of the texture shader extensions and what each becomes on the host. Pure:
// no GL calls.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace nvemu {

// How a texture shader stage may use what a texture holds.
enum class FormatType : std::uint8_t { Rgba, Hilo, TextureOffset, RgbaAndTextureOffset };

struct NvFormat {
    GLenum internal;     // as the application names it, sized or not
    GLenum base;         // GL_HILO_NV, GL_DSDT_NV, GL_DSDT_MAG_NV, GL_DSDT_MAG_INTENSITY_NV, or a
                         // conventional base format for the signed ones
    GLenum host;         // the host's internal format holding the components in order
    GLenum external;     // the format uploads must use; GL_NONE: any conventional one
    GLenum hostExternal; // what an upload in `external` becomes for the host
    FormatType type;
    // Component i (in the order the format lists them) is signed.
    std::uint8_t signedMask;
    // Sizes for the level queries: R G B A L I HI LO DS DT MAG.
    std::uint8_t bits[11];
};

enum SizeIndex { kRed, kGreen, kBlue, kAlpha, kLuminance, kIntensity, kHi, kLo, kDs, kDt, kMag };

// The NV format of that internal format, or null for every other one (the host's own).
const NvFormat* FindNvFormat(GLenum internal);

// The error glTexImage raises for `format` and `type` with an internal format of `nv` (null: a
// host format), or GL_NO_ERROR.
GLenum CheckImageFormats(const NvFormat* nv, GLenum format, GLenum type);

// The error glTexSubImage raises for `format` over an image of `nv` (null: a host format).
GLenum CheckSubImageFormat(const NvFormat* nv, GLenum format, GLenum type);

// The error glGetTexImage raises for `format` over an image of `nv` (null: a host format).
GLenum CheckGetImageFormat(const NvFormat* nv, GLenum format);

// True for GL_HILO8_NV and GL_SIGNED_HILO8_NV, which the third revision adds.
bool IsThirdRevisionFormat(GLenum internal);

// True for the formats only texture images take: GL_HILO_NV and the three DSDT ones.
bool IsNvExternalFormat(GLenum format);

// True for the packed types whose first two components are signed.
bool IsNvPackedType(GLenum type);

// Host formats whose texels may lie beyond [-1, 1] (the floating-point ones).
bool IsFloatFormat(GLenum internal);

// The size query `pname` (GL_TEXTURE_RED_SIZE ... GL_TEXTURE_MAG_SIZE_NV) of an NV image, -1
// when `pname` is none of them.
int NvComponentSize(const NvFormat& nv, GLenum pname);

// What a texture shader stage knows of the texture it fetches: a conventional base format
// (GL_ALPHA ... GL_RGBA) for unsigned textures, or one of GL_HILO_NV, GL_SIGNED_HILO_NV,
// GL_DSDT_NV, GL_DSDT_MAG_NV, GL_DSDT_MAG_INTENSITY_NV, GL_SIGNED_RGBA_NV, GL_SIGNED_RGB_NV,
// GL_SIGNED_RGB_UNSIGNED_ALPHA_NV, GL_SIGNED_ALPHA_NV, GL_SIGNED_LUMINANCE_NV,
// GL_SIGNED_LUMINANCE_ALPHA_NV, GL_SIGNED_INTENSITY_NV.
GLenum ShaderFormat(const NvFormat& nv);

enum class ShaderResult : std::uint8_t {
    UnsignedRgba,
    SignedRgba,
    MixedRgba, // signed colour, unsigned alpha
    UnsignedHilo,
    SignedHilo,
    TextureOffset,          // ds, dt (, mag): no colour
    TextureOffsetIntensity, // ds, dt, mag, vib: the colour is the vibrance as intensity
};

ShaderResult ResultOf(GLenum shaderFormat);

// The conventional base format whose texture environment function a fetch of `shaderFormat`
// follows; GL_NONE for the formats whose function is always NONE.
GLenum EnvironmentBase(GLenum shaderFormat);

// The pixel transfer state the extension adds: scale and bias of hi, lo, ds, dt, mag, vib.
struct NvPixelTransfer {
    float scale[6] = {1, 1, 1, 1, 1, 1};
    float bias[6] = {0, 0, 0, 0, 0, 0};
};

// glPixelTransfer's index of an NV scale (0..5) or bias (6..11), -1 for other names.
int NvPixelTransferIndex(GLenum pname);

// The scales and biases an upload in `external` applies to its components, in order (up to 4).
// `count` gets the number of components. False for formats that use the conventional ones.
bool NvTransferFor(const NvPixelTransfer& transfer, GLenum external, float* scale, float* bias,
                   int* count);

} // namespace nvemu
