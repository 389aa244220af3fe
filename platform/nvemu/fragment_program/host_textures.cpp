// What the host's textures hold: the active unit, the completeness of texture objects and the
// formats the fetches read.

#include "fragment.h"

#include "units.h"
#include "../compile/texture_shader/formats.h"
#include "../compile/texture_shader/stage_rules.h"
#include "../texture_images/image_hooks.h"
#include "../host/host_table.h"

namespace nvemu {

namespace {

// True for the filters that sample a mipmap chain; the two excluded ones read a single level.
bool MipmapFilter(GLint filter) {
    return filter != GL_NEAREST && filter != GL_LINEAR;
}

// Looks at the texture bound to the host's active unit. Sizes are asked of `face` and parameters
// of `target`, because for a cube map the two differ.
bool LevelsComplete(GLenum target, GLenum face) {
    GLint width = 0, height = 0, depth = 0;
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_WIDTH, &width);
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_HEIGHT, &height);
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_DEPTH, &depth);
    // A level without an image reports size 0.
    if (width <= 0 || height <= 0) {
        return false;
    }
    GLint filter = GL_NEAREST_MIPMAP_LINEAR;
    NVEMU_HOST(glGetTexParameteriv)(target, GL_TEXTURE_MIN_FILTER, &filter);
    if (!MipmapFilter(filter)) {
        return true;
    }
    // 1000 is GL's default for this parameter.
    GLint maxLevel = 1000;
    NVEMU_HOST(glGetTexParameteriv)(target, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    int w = width, h = height;
    // Halves each side down to 1 and compares it with what the host reports: 8 x 2 needs levels of
    // 4 x 1, 2 x 1 and 1 x 1. A missing level reports 0 and fails. The walk ends early at the
    // texture's maximum level.
    for (int level = 1; level <= maxLevel && (w > 1 || h > 1); ++level) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        GLint lw = 0, lh = 0;
        NVEMU_HOST(glGetTexLevelParameteriv)(face, level, GL_TEXTURE_WIDTH, &lw);
        NVEMU_HOST(glGetTexLevelParameteriv)(face, level, GL_TEXTURE_HEIGHT, &lh);
        if (lw != w || (target != GL_TEXTURE_1D && lh != h)) {
            return false;
        }
    }
    return true;
}

bool TargetComplete(GLenum target) {
    if (target != GL_TEXTURE_CUBE_MAP) {
        return LevelsComplete(target, target);
    }
    // -1 means no face has been seen yet; the first face sets the size that the other five must
    // match.
    GLint size = -1;
    for (int face = 0; face < 6; ++face) {
        const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        GLint width = 0, height = 0;
        NVEMU_HOST(glGetTexLevelParameteriv)(faceTarget, 0, GL_TEXTURE_WIDTH, &width);
        NVEMU_HOST(glGetTexLevelParameteriv)(faceTarget, 0, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || width != height || (size >= 0 && width != size) ||
            !LevelsComplete(target, faceTarget)) {
            return false;
        }
        size = width;
    }
    return true;
}

} // namespace

int HostActiveUnit() {
    GLint active = GL_TEXTURE0;
    NVEMU_HOST(glGetIntegerv)(GL_ACTIVE_TEXTURE, &active);
    return active - GL_TEXTURE0;
}

GLenum BaseFormat(GLint internal) {
    switch (internal) {
    case GL_ALPHA:
    case GL_ALPHA4:
    case GL_ALPHA8:
    case GL_ALPHA12:
    case GL_ALPHA16:
        return GL_ALPHA;
    // 1, 2 and 3 are component counts, which GL accepts as internal formats from its first version
    // on.
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE4:
    case GL_LUMINANCE8:
    case GL_LUMINANCE12:
    case GL_LUMINANCE16:
        return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE4_ALPHA4:
    case GL_LUMINANCE6_ALPHA2:
    case GL_LUMINANCE8_ALPHA8:
    case GL_LUMINANCE12_ALPHA4:
    case GL_LUMINANCE12_ALPHA12:
    case GL_LUMINANCE16_ALPHA16:
        return GL_LUMINANCE_ALPHA;
    case GL_INTENSITY:
    case GL_INTENSITY4:
    case GL_INTENSITY8:
    case GL_INTENSITY12:
    case GL_INTENSITY16:
        return GL_INTENSITY;
    case 3:
    case GL_RGB:
    case GL_R3_G3_B2:
    case GL_RGB4:
    case GL_RGB5:
    case GL_RGB8:
    case GL_RGB10:
    case GL_RGB12:
    case GL_RGB16:
        return GL_RGB;
    default:
        // Whatever is not listed above counts as having all four components.
        return GL_RGBA;
    }
}

// What the image at level 0 of `face` of the active unit's texture holds: the NV format the
// layer noted, else (with `hostBase`) the host format's base, else `otherwise`.
GLenum ImageFormat(Context& context, GLenum face, bool hostBase, GLenum otherwise) {
    // The noted format is tried first, since the host would report the format used for storage
    // instead of the NV one.
    if (const NvFormat* nv = BoundImageFormat(context, face, 0)) {
        return ShaderFormat(*nv);
    }
    if (!hostBase) {
        return otherwise;
    }
    GLint internal = GL_RGBA;
    NVEMU_HOST(glGetTexLevelParameteriv)(face, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    return BaseFormat(internal);
}

// The caller must fill `formats` beforehand: a unit with no enabled target keeps its entry, and so
// does one without an NV image when hostBases is false.
void ConventionalFormats(Context& context, GLenum* formats, bool hostBases) {
    const int active = HostActiveUnit();
    for (int i = 0; i < Units(context); ++i) {
        const GLenum target =
            ConventionalTarget(context.fragmentProgram.conventional.textureEnables[i]);
        if (target == GL_NONE) {
            continue;
        }
        // Level queries act on the active unit, so each unit is selected in turn and the earlier
        // selection is put back after the loop.
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + i);
        // Level queries take a face, not the cube map target, and the positive X face stands for
        // all six.
        const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        formats[i] = ImageFormat(context, face, hostBases, formats[i]);
    }
    NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + active);
}

// Gathers completeness and format per unit, then leaves the verdict to ComputeConsistency. Entries
// of `formats` for skipped units keep what the caller put there.
void HostShaderConsistency(Context& context, bool* consistent, GLenum* formats) {
    const TextureShaderSettings& settings = context.textureShader.settings;
    const int units = Units(context);
    bool complete[kMaxShaderUnits] = {};
    GLenum shaderFormats[kMaxShaderUnits] = {GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA,
                                             GL_RGBA, GL_RGBA, GL_RGBA, GL_RGBA};
    // Stays -1 until some unit needs the host, so operations without textures cost no query here
    // and leave nothing to restore.
    int active = -1;
    for (int i = 0; i < units; ++i) {
        const GLenum target = OperationTarget(settings.unit[i].operation);
        // A skipped unit goes into the consistency check with `complete` false and format GL_RGBA.
        if (target == GL_NONE || !IsEmulatedOperation(settings.unit[i].operation)) {
            continue;
        }
        if (active < 0) {
            active = HostActiveUnit();
        }
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + i);
        complete[i] = TargetComplete(target);
        const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        // The NV formats the layer stored in host formats are known by what the layer noted.
        shaderFormats[i] = ImageFormat(context, face, formats != nullptr, shaderFormats[i]);
        if (formats) {
            formats[i] = shaderFormats[i];
        }
    }
    if (active >= 0) {
        NVEMU_HOST(glActiveTexture)(GL_TEXTURE0 + active);
    }
    ComputeConsistency(settings, units, complete, consistent, shaderFormats);
}

} // namespace nvemu
