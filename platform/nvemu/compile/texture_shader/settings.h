#pragma once

#include "formats.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <map>

namespace nvemu {

constexpr int kMaxShaderUnits = 8;
constexpr int kShaderAttribStackDepth = 32;

struct TextureShaderUnit {
    GLenum operation = GL_NONE;
    GLenum cullModes[4] = {GL_GEQUAL, GL_GEQUAL, GL_GEQUAL, GL_GEQUAL};
    GLenum rgbaDotProductMapping = GL_UNSIGNED_IDENTITY_NV;
    GLenum previousInput = GL_TEXTURE0_ARB;
    float offsetMatrix[4] = {1, 0, 0, 1};
    float offsetScale = 1;
    float offsetBias = 0;
    float constEye[3] = {0, 0, -1};
};

struct TextureShaderSettings {
    bool enabled = false;
    TextureShaderUnit unit[kMaxShaderUnits];
};

// What glPopAttrib restores of `saved` for GL_ENABLE_BIT alone.
inline void RestoreEnables(TextureShaderSettings& settings, const TextureShaderSettings& saved) {
    settings.enabled = saved.enabled;
}

// A texture image: the texture object (0 for a proxy), the target or cube face, the level.
struct TextureImageKey {
    GLuint name;
    GLenum face;
    GLint level;
    bool operator<(const TextureImageKey& other) const {
        return name != other.name   ? name < other.name
               : face != other.face ? face < other.face
                                    : level < other.level;
    }
};

// The images the layer stored in host formats for an NV format, and the pixel transfer state
// the NV formats add (saved by glPushAttrib's pixel mode group).
struct TextureImages {
    std::map<TextureImageKey, const NvFormat*> nvImages;
    // Border values set through the layer, by texture object (level -1): the host clamps what
    // it reports of its border colour, not what it samples.
    std::map<TextureImageKey, std::array<float, 4>> borders;
    NvPixelTransfer transfer;
    NvPixelTransfer savedTransfer[kShaderAttribStackDepth];
    int transferDepth = 0;
};

struct TextureShaderState {
    TextureShaderSettings settings;
    TextureShaderSettings saved[kShaderAttribStackDepth];
    GLbitfield savedMask[kShaderAttribStackDepth] = {};
    int depth = 0;
    TextureImages images;
};

} // namespace nvemu
