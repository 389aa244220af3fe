/*
 * Turns the raw id array of a glCallLists call into list names. CallListsName picks a reader by id
 * type, decodes one element and adds the base; CallListsNames repeats that over a whole call and
 * stops at the first id refused. WholeFloatIds is a separate test, since CallListsName accepts
 * fractions. Nothing here calls GL or keeps state.
 */
#include "list_names.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace nvemu {

namespace {

// A signed id is sign-extended, then added as GL adds it, modulo 2^32.
template <typename T> GLuint Id(const GLvoid* lists, GLsizei i) {
    T value;
    // The array may not be aligned for T, so the bytes are copied out instead of read through a
    // cast pointer.
    std::memcpy(&value,
                static_cast<const unsigned char*>(lists) + sizeof(T) * static_cast<std::size_t>(i),
                sizeof(T));
    // A GLbyte of -1 becomes 0xFFFFFFFF, so with base 100 the sum wraps to list 99.
    return static_cast<GLuint>(static_cast<std::int64_t>(value));
}

// Ids of N bytes each, the first the most significant.
template <int N> GLuint BytesId(const GLvoid* lists, GLsizei i) {
    const auto* bytes = static_cast<const unsigned char*>(lists) + static_cast<std::size_t>(N) * i;
    GLuint id = 0;
    // Bytes 1 and 2 give 1 * 256 + 2 = 258, whatever the machine's byte order.
    for (int b = 0; b < N; ++b)
        id = id << 8u | bytes[b];
    return id;
}

} // namespace

bool CallListsName(GLuint base, GLenum type, const GLvoid* lists, GLsizei i, GLuint& name) {
    GLuint id = 0;
    switch (type) {
    case GL_BYTE:
        id = Id<GLbyte>(lists, i);
        break;
    case GL_UNSIGNED_BYTE:
        id = Id<GLubyte>(lists, i);
        break;
    case GL_SHORT:
        id = Id<GLshort>(lists, i);
        break;
    case GL_UNSIGNED_SHORT:
        id = Id<GLushort>(lists, i);
        break;
    case GL_INT:
        id = Id<GLint>(lists, i);
        break;
    case GL_UNSIGNED_INT:
        id = Id<GLuint>(lists, i);
        break;
    case GL_FLOAT: {
        float value;
        std::memcpy(&value,
                    static_cast<const unsigned char*>(lists) +
                        sizeof value * static_cast<std::size_t>(i),
                    sizeof value);
        const float whole = std::floor(value);
        // The negated test also refuses NaN, which fails every such comparison, and keeps the cast
        // below defined. An id of -1.5 floors to -2 and with base 10 names list 8.
        if (!(std::fabs(whole) < 2147483648.0f))
            return false;
        id = static_cast<GLuint>(static_cast<std::int64_t>(whole));
        break;
    }
    case GL_2_BYTES:
        id = BytesId<2>(lists, i);
        break;
    case GL_3_BYTES:
        id = BytesId<3>(lists, i);
        break;
    case GL_4_BYTES:
        id = BytesId<4>(lists, i);
        break;
    default:
        return false;
    }
    name = base + id;
    return true;
}

bool WholeFloatIds(GLsizei n, const GLvoid* lists) {
    for (GLsizei i = 0; i < n; ++i) {
        float value;
        std::memcpy(&value,
                    static_cast<const unsigned char*>(lists) +
                        sizeof value * static_cast<std::size_t>(i),
                    sizeof value);
        // NaN differs from itself, so it counts as not whole.
        if (std::floor(value) != value)
            return false;
    }
    return true;
}

bool CallListsNames(GLuint base, GLsizei n, GLenum type, const GLvoid* lists,
                    std::vector<GLuint>& names) {
    // A negative n gives an empty vector and true. After a false return the vector keeps its full
    // length, but only the entries before the refused id are filled.
    names.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (GLsizei i = 0; i < n; ++i)
        if (!CallListsName(base, type, lists, i, names[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

} // namespace nvemu
