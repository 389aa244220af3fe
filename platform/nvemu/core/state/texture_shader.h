#pragma once

#include "../../compile/texture_shader/formats.h"
#include "../../compile/texture_shader/settings.h"

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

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

// The images the layer stored in host formats for an NV format, and the border values set
// through the layer, by texture object (level -1): the host clamps what it reports of its
// border colour, not what it samples. Texture objects belong to the share group, so their
// records do too; the default textures (name 0) and proxies are each context's own.
struct ImageRecords {
    std::mutex mutex;
    std::map<TextureImageKey, const NvFormat*> nvImages;
    std::map<TextureImageKey, std::array<float, 4>> borders;
    // A floating-point image has been defined through the layer's calls (never reset: the
    // combiners then clamp every texture register to its range).
    std::atomic<bool> floatImages{false};
};

// The image records and the pixel transfer state the NV formats add (saved by glPushAttrib's
// pixel mode group).
struct TextureImages {
    std::shared_ptr<ImageRecords> shared = std::make_shared<ImageRecords>();
    ImageRecords own;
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
