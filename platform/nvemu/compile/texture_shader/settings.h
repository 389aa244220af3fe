/*
 * Holds the texture shader state: one switch for the whole feature and a block of parameters for
 * each texture unit, with the member initialisers as starting values.
 */
#pragma once

#include "formats.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

constexpr int kMaxShaderUnits = 8;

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
    // The unit parameters stay as they are; only the switch is put back.
    settings.enabled = saved.enabled;
}

} // namespace nvemu
