#pragma once

// The texture targets a fragment fetch reads, each once: its enable bit in the key, the query
// of its binding, its name in program text. In fixed function's precedence: of the targets
// enabled on a unit, the first is fetched.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace nvemu {

enum : uint8_t {
    kEnable1D = 1,
    kEnable2D = 2,
    kEnable3D = 4,
    kEnableCube = 8,
    kEnableRectangle = 16,
};

struct TextureTarget {
    GLenum target;
    uint8_t enableBit;
    GLenum binding;
    const char* programName;
};

inline constexpr TextureTarget kTextureTargets[] = {
    {GL_TEXTURE_CUBE_MAP_ARB, kEnableCube, GL_TEXTURE_BINDING_CUBE_MAP_ARB, "CUBE"},
    {GL_TEXTURE_3D, kEnable3D, GL_TEXTURE_BINDING_3D, "3D"},
    {GL_TEXTURE_RECTANGLE_NV, kEnableRectangle, GL_TEXTURE_BINDING_RECTANGLE_NV, "RECT"},
    {GL_TEXTURE_2D, kEnable2D, GL_TEXTURE_BINDING_2D, "2D"},
    {GL_TEXTURE_1D, kEnable1D, GL_TEXTURE_BINDING_1D, "1D"},
};

// The row of `target`, null for a value that names none of them.
inline const TextureTarget* FindTextureTarget(GLenum target) {
    for (const TextureTarget& row : kTextureTargets) {
        if (row.target == target) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace nvemu
