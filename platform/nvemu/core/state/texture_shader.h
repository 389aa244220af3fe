#pragma once

#include "../../compile/texture_shader/formats.h"
#include "../../compile/texture_shader/settings.h"

#include <GL/gl.h>

#include <array>
#include <map>

namespace nvemu {

constexpr int kShaderAttribStackDepth = 32;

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
