#include "display_list_commands.h"

#include <vector>

// The exported entry points a list command calls when the list runs.
#define NVEMU_NV(ret, name, params, args) extern "C" ret APIENTRY name params;
#include "../linkage/nv_entry_points.def"

namespace nvemu {
namespace listed {

namespace {

template <typename T> std::vector<T> Copy(const T* values, long count) {
    if (values == nullptr || count <= 0)
        return {};
    return std::vector<T>(values, values + count);
}

// A copy's data, or null where the application passed null.
template <typename T> const T* Data(const std::vector<T>& copy, const T* original) {
    return original == nullptr ? nullptr : copy.data();
}

int CombinerParameterCount(GLenum pname) {
    return pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV ? 4 : 1;
}

} // namespace

std::function<void()> glCombinerParameterfvNV(GLenum pname, const GLfloat* params) {
    return [pname, copy = Copy(params, CombinerParameterCount(pname)), params] {
        ::glCombinerParameterfvNV(pname, Data(copy, params));
    };
}

std::function<void()> glCombinerParameterivNV(GLenum pname, const GLint* params) {
    return [pname, copy = Copy(params, CombinerParameterCount(pname)), params] {
        ::glCombinerParameterivNV(pname, Data(copy, params));
    };
}

std::function<void()> glCombinerStageParameterfvNV(GLenum stage, GLenum pname,
                                                   const GLfloat* params) {
    return [stage, pname, copy = Copy(params, 4), params] {
        ::glCombinerStageParameterfvNV(stage, pname, Data(copy, params));
    };
}

std::function<void()> glExecuteProgramNV(GLenum target, GLuint id, const GLfloat* params) {
    return [target, id, copy = Copy(params, 4), params] {
        ::glExecuteProgramNV(target, id, Data(copy, params));
    };
}

std::function<void()> glLoadProgramNV(GLenum target, GLuint id, GLsizei len,
                                      const GLubyte* program) {
    return [target, id, len, copy = Copy(program, len), program] {
        ::glLoadProgramNV(target, id, len, Data(copy, program));
    };
}

std::function<void()> glProgramParameter4dvNV(GLenum target, GLuint index, const GLdouble* v) {
    return [target, index, copy = Copy(v, 4), v] {
        ::glProgramParameter4dvNV(target, index, Data(copy, v));
    };
}

std::function<void()> glProgramParameter4fvNV(GLenum target, GLuint index, const GLfloat* v) {
    return [target, index, copy = Copy(v, 4), v] {
        ::glProgramParameter4fvNV(target, index, Data(copy, v));
    };
}

std::function<void()> glProgramParameters4dvNV(GLenum target, GLuint index, GLsizei count,
                                               const GLdouble* v) {
    return [target, index, count, copy = Copy(v, 4L * count), v] {
        ::glProgramParameters4dvNV(target, index, count, Data(copy, v));
    };
}

std::function<void()> glProgramParameters4fvNV(GLenum target, GLuint index, GLsizei count,
                                               const GLfloat* v) {
    return [target, index, count, copy = Copy(v, 4L * count), v] {
        ::glProgramParameters4fvNV(target, index, count, Data(copy, v));
    };
}

std::function<void()> glRequestResidentProgramsNV(GLsizei n, const GLuint* programs) {
    return [n, copy = Copy(programs, n), programs] {
        ::glRequestResidentProgramsNV(n, Data(copy, programs));
    };
}

} // namespace listed
} // namespace nvemu
