/*
 * Turns GL calls into closures that repeat them when a display list runs. Scalar arguments are
 * captured by value and arrays are copied at once, since the application may change or free its
 * memory as soon as the call returns. Each closure calls the global entry point of the same name,
 * so a replay passes through the exported function again; the leading :: keeps it from naming the
 * builder in this namespace.
 */
#include "display_list_commands.h"

#include "../compile/register_combiners/combiner_rules.h"
#include "../compile/texture_shader/stage_rules.h"

#include <array>
#include <vector>

// The exported entry points a list command calls when the list runs.
#define NVEMU_NV(ret, name, params, args) extern "C" ret APIENTRY name params;
#include "../tables/nv_entry_points.def"

namespace nvemu {
namespace listed {

namespace {

// A list command calling `function` with `leading`, then a copy of the `count` values at
// `values` (null where the application passed null): every array these commands read is their
// last argument.
template <typename Function, typename T, typename... Leading>
std::function<void()> WithCopy(Function function, const T* values, long count, Leading... leading) {
    // The closure owns this copy. It also captures the `values` pointer, but only to test it for
    // null at replay, never to read through it. A count of zero or less copies nothing, while the
    // leading arguments still go on unchanged.
    std::vector<T> copy;
    if (values != nullptr && count > 0)
        copy.assign(values, values + count);
    return [=, copy = std::move(copy)] {
        function(leading..., values == nullptr ? nullptr : copy.data());
    };
}

// The values a glTexEnv*v call reads for `pname`, copied for a list (the rest zero).
template <typename T> std::array<T, 4> TexEnvValues(GLenum pname, const T* params) {
    // The colour takes four values, other names what the texture shader rules say, which must not
    // exceed the array's four. A null `params` leaves four zeros, and the replay then passes those
    // instead of null.
    const int count = pname == GL_TEXTURE_ENV_COLOR ? 4 : TextureShaderValueCount(pname);
    std::array<T, 4> values{};
    for (int i = 0; i < count && params != nullptr; ++i)
        values[i] = params[i];
    return values;
}

} // namespace

std::function<void()> glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params) {
    return [=, v = TexEnvValues(pname, params)] { ::glTexEnvfv(target, pname, v.data()); };
}

std::function<void()> glTexEnviv(GLenum target, GLenum pname, const GLint* params) {
    return [=, v = TexEnvValues(pname, params)] { ::glTexEnviv(target, pname, v.data()); };
}

std::function<void()> glCombinerParameterfvNV(GLenum pname, const GLfloat* params) {
    // The count follows `pname`, because copying a fixed four could read past the end of an
    // application array that holds a single value.
    return WithCopy(::glCombinerParameterfvNV, params, CombinerParameterCount(pname), pname);
}

std::function<void()> glCombinerParameterivNV(GLenum pname, const GLint* params) {
    return WithCopy(::glCombinerParameterivNV, params, CombinerParameterCount(pname), pname);
}

std::function<void()> glCombinerStageParameterfvNV(GLenum stage, GLenum pname,
                                                   const GLfloat* params) {
    return WithCopy(::glCombinerStageParameterfvNV, params, 4, stage, pname);
}

std::function<void()> glExecuteProgramNV(GLenum target, GLuint id, const GLfloat* params) {
    return WithCopy(::glExecuteProgramNV, params, 4, target, id);
}

std::function<void()> glLoadProgramNV(GLenum target, GLuint id, GLsizei len,
                                      const GLubyte* program) {
    // `len` serves twice: as the number of bytes to copy and as an argument of the replayed call.
    // No terminator is added, so the text is bounded by `len` alone.
    return WithCopy(::glLoadProgramNV, program, len, target, id, len);
}

std::function<void()> glProgramParameter4dvNV(GLenum target, GLuint index, const GLdouble* v) {
    return WithCopy(::glProgramParameter4dvNV, v, 4, target, index);
}

std::function<void()> glProgramParameter4fvNV(GLenum target, GLuint index, const GLfloat* v) {
    return WithCopy(::glProgramParameter4fvNV, v, 4, target, index);
}

std::function<void()> glProgramParameters4dvNV(GLenum target, GLuint index, GLsizei count,
                                               const GLdouble* v) {
    // Each parameter is a vector of four, so a count of 3 copies 12 doubles. The 4L makes the
    // product a long, which keeps a large count from overflowing int where long is wider.
    return WithCopy(::glProgramParameters4dvNV, v, 4L * count, target, index, count);
}

std::function<void()> glProgramParameters4fvNV(GLenum target, GLuint index, GLsizei count,
                                               const GLfloat* v) {
    return WithCopy(::glProgramParameters4fvNV, v, 4L * count, target, index, count);
}

std::function<void()> glRequestResidentProgramsNV(GLsizei n, const GLuint* programs) {
    // The first `n` sizes the copy, the second is the call's own leading argument.
    return WithCopy(::glRequestResidentProgramsNV, programs, n, n);
}

} // namespace listed
} // namespace nvemu
