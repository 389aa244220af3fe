#include "list_names.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace nvemu {

namespace {

template <typename T> void Read(GLuint base, GLsizei n, const GLvoid* lists, GLuint* names) {
    const auto* bytes = static_cast<const unsigned char*>(lists);
    for (GLsizei i = 0; i < n; ++i) {
        T value;
        std::memcpy(&value, bytes + sizeof(T) * static_cast<std::size_t>(i), sizeof(T));
        // A signed id is sign-extended, then added as GL adds it, modulo 2^32.
        names[i] = base + static_cast<GLuint>(static_cast<std::int64_t>(value));
    }
}

// Ids of N bytes each, the first the most significant.
template <int N> void ReadBytes(GLuint base, GLsizei n, const GLvoid* lists, GLuint* names) {
    const auto* bytes = static_cast<const unsigned char*>(lists);
    for (GLsizei i = 0; i < n; ++i) {
        GLuint id = 0;
        for (int b = 0; b < N; ++b)
            id = id << 8u | bytes[static_cast<std::size_t>(N) * i + b];
        names[i] = base + id;
    }
}

bool ReadFloats(GLuint base, GLsizei n, const GLvoid* lists, GLuint* names) {
    const auto* bytes = static_cast<const unsigned char*>(lists);
    for (GLsizei i = 0; i < n; ++i) {
        float value;
        std::memcpy(&value, bytes + sizeof value * static_cast<std::size_t>(i), sizeof value);
        if (!(std::floor(value) == value && std::fabs(value) < 2147483648.0f))
            return false;
        names[i] = base + static_cast<GLuint>(static_cast<std::int64_t>(value));
    }
    return true;
}

} // namespace

bool CallListsNames(GLuint base, GLsizei n, GLenum type, const GLvoid* lists,
                    std::vector<GLuint>& names) {
    names.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0)
        return true;
    GLuint* out = names.data();
    switch (type) {
    case GL_BYTE:
        Read<GLbyte>(base, n, lists, out);
        return true;
    case GL_UNSIGNED_BYTE:
        Read<GLubyte>(base, n, lists, out);
        return true;
    case GL_SHORT:
        Read<GLshort>(base, n, lists, out);
        return true;
    case GL_UNSIGNED_SHORT:
        Read<GLushort>(base, n, lists, out);
        return true;
    case GL_INT:
        Read<GLint>(base, n, lists, out);
        return true;
    case GL_UNSIGNED_INT:
        Read<GLuint>(base, n, lists, out);
        return true;
    case GL_FLOAT:
        return ReadFloats(base, n, lists, out);
    case GL_2_BYTES:
        ReadBytes<2>(base, n, lists, out);
        return true;
    case GL_3_BYTES:
        ReadBytes<3>(base, n, lists, out);
        return true;
    case GL_4_BYTES:
        ReadBytes<4>(base, n, lists, out);
        return true;
    default:
        return false;
    }
}

} // namespace nvemu
