// The ARB program calls where an application's own programs meet the emulation (one vertex
// program enable, binding, name space and parameter array for both models; an application's
// fragment program in place of the emulated fragment stages).

#include "../core/active_modules.h"
#include "../core/context_registry.h"
#include "../core/hooks.h"
#include "../core/host_changes.h"
#include "../core/host_program.h"
#include "../host/host_table.h"

#include "../fragment_program/fragment.h"
#include "../vertex_program/module.h"

namespace nvemu {
namespace hooks {

namespace {

// The current context when the vertex program emulation is active in it and the call is not
// between Begin and End (where the host reports the error).
Context* VertexContext() {
    Context* context = CurrentContext();
    if (context == nullptr || !context->core.active[kVertexSlot] || context->core.inBeginEnd)
        return nullptr;
    return context;
}

// The same for the fragment side. The two are decided separately, so a hook may find one, both or
// neither.
Context* FragmentContext() {
    Context* context = CurrentContext();
    if (context == nullptr || !FragmentActive(*context) || context->core.inBeginEnd)
        return nullptr;
    return context;
}

// Hands the layer the vertex environment parameters; the fragment ones concern only the host. The
// callers pass the call to the host afterwards in either case, so both hold the value.
void EnvParameter(GLenum target, GLuint index, GLsizei count, const GLfloat* v) {
    if (target != GL_VERTEX_PROGRAM_ARB)
        return;
    if (Context* context = VertexContext())
        VertexProgramEnvParameters(*context, index, count, v);
}

bool AttribArray(GLuint index, bool enable) {
    // Comes before the VertexContext check, so the change is noted even when the emulation is
    // inactive and the host handles the call.
    VertexArraysChanged(CurrentContext());
    Context* context = VertexContext();
    return context != nullptr && VertexProgramArbArray(*context, index, enable);
}

} // namespace

// Before a call that acts on the bound program of `target`.
void BeforeBoundProgramCall(GLenum target) {
    if (target == GL_VERTEX_PROGRAM_ARB) {
        if (Context* context = VertexContext())
            VertexProgramBeforeLocalParameter(*context);
    } else if (target == GL_FRAGMENT_PROGRAM_ARB) {
        Context* context = FragmentContext();
        // While a list is only being compiled the fragment binding is left alone; with
        // GL_COMPILE_AND_EXECUTE it is still ensured.
        if (context != nullptr && context->core.listMode != GL_COMPILE)
            EnsureApplicationFragmentBinding(*context);
    }
}

// False leaves `v` untouched and the query to the caller; this includes every target but the
// vertex one. The value passes through float, so the double form returns float precision.
template <typename T> bool GetProgramEnvParameter(GLenum target, GLuint index, T* v) {
    Context* context = target == GL_VERTEX_PROGRAM_ARB ? VertexContext() : nullptr;
    float value[4];
    if (context == nullptr || !VertexProgramGetEnvParameter(*context, index, value))
        return false;
    for (int c = 0; c < 4; ++c)
        v[c] = static_cast<T>(value[c]);
    return true;
}
template bool GetProgramEnvParameter(GLenum, GLuint, GLfloat*);
template bool GetProgramEnvParameter(GLenum, GLuint, GLdouble*);

bool EnableAttribArray(GLuint index) {
    return AttribArray(index, true);
}
bool DisableAttribArray(GLuint index) {
    return AttribArray(index, false);
}

// A vertex bind can end in the emulation. A fragment bind is reported to both sides, as NV and ARB
// programs share one name space, and still reaches the host.
void glBindProgramARB(GLenum target, GLuint program) {
    if (Context* context = VertexContext()) {
        if (target == GL_VERTEX_PROGRAM_ARB && VertexProgramBindArb(*context, program))
            return;
        if (target == GL_FRAGMENT_PROGRAM_ARB)
            VertexProgramBindFragmentArb(*context, program);
    }
    if (target == GL_FRAGMENT_PROGRAM_ARB)
        if (Context* context = FragmentContext())
            FragmentProgramApplicationBind(*context, program);
    NVEMU_HOST(glBindProgramARB)(target, program);
}

void glProgramStringARB(GLenum target, GLenum format, GLsizei len, const void* text) {
    Context* context = VertexContext();
    if (context != nullptr && target == GL_VERTEX_PROGRAM_ARB &&
        format == GL_PROGRAM_FORMAT_ASCII_ARB && VertexProgramStringArb(*context, len, text))
        return;
    // The host loads the text into whatever program it has bound, which may be one of the layer's
    // while emulation runs; the application's binding has to be dealt with first.
    BeforeBoundProgramCall(target);
    NVEMU_HOST(glProgramStringARB)(target, format, len, text);
    // Told only after the host has had the text, and not at all when the emulation took the string
    // above.
    if (context != nullptr)
        VertexProgramStringLoaded(*context, target);
}

// Both emulations hear of the names before the deletion itself, so they can still let go of
// programs they refer to.
void glDeleteProgramsARB(GLsizei n, const GLuint* programs) {
    if (Context* context = VertexContext())
        VertexProgramDeleteArb(*context, n, programs);
    Context* fragment = FragmentContext();
    if (fragment != nullptr && n > 0 && programs != nullptr)
        FragmentProgramApplicationDelete(*fragment, n, programs);
    Context* current = CurrentContext();
    // The share group's objects are passed even when the emulation is inactive in this context:
    // they record the layer's own programs, which are not the application's to delete.
    DeleteApplicationPrograms(current != nullptr ? current->vertexProgram.objects.get() : nullptr,
                              n, programs);
}

void glGetProgramivARB(GLenum target, GLenum pname, GLint* params) {
    Context* context = VertexContext();
    if (context != nullptr && target == GL_VERTEX_PROGRAM_ARB &&
        VertexProgramGetArb(*context, pname, params))
        return;
    // The host answers for its bound program, so the same preparation is needed as before loading
    // a string.
    BeforeBoundProgramCall(target);
    NVEMU_HOST(glGetProgramivARB)(target, pname, params);
}

void glGetProgramStringARB(GLenum target, GLenum pname, void* text) {
    Context* context = VertexContext();
    // Only the program string itself is offered to the emulation; another `pname` goes to the
    // host, which judges it.
    if (context != nullptr && target == GL_VERTEX_PROGRAM_ARB && pname == GL_PROGRAM_STRING_ARB &&
        VertexProgramGetStringArb(*context, text))
        return;
    BeforeBoundProgramCall(target);
    NVEMU_HOST(glGetProgramStringARB)(target, pname, text);
}

void glProgramEnvParameter4fARB(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                GLfloat w) {
    const GLfloat v[4] = {x, y, z, w};
    EnvParameter(target, index, 1, v);
    NVEMU_HOST(glProgramEnvParameter4fARB)(target, index, x, y, z, w);
}

void glProgramEnvParameter4fvARB(GLenum target, GLuint index, const GLfloat* v) {
    EnvParameter(target, index, 1, v);
    NVEMU_HOST(glProgramEnvParameter4fvARB)(target, index, v);
}

void glProgramEnvParameter4dARB(GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z,
                                GLdouble w) {
    // The layer keeps parameters as floats, so the doubles are narrowed for it, while the host
    // gets them at full precision.
    const GLfloat v[4] = {static_cast<GLfloat>(x), static_cast<GLfloat>(y), static_cast<GLfloat>(z),
                          static_cast<GLfloat>(w)};
    EnvParameter(target, index, 1, v);
    NVEMU_HOST(glProgramEnvParameter4dARB)(target, index, x, y, z, w);
}

void glProgramEnvParameter4dvARB(GLenum target, GLuint index, const GLdouble* v) {
    // The elements are read here, so a null pointer has to be kept from the conversion; the host
    // still receives the call as it was made.
    if (v != nullptr) {
        const GLfloat f[4] = {static_cast<GLfloat>(v[0]), static_cast<GLfloat>(v[1]),
                              static_cast<GLfloat>(v[2]), static_cast<GLfloat>(v[3])};
        EnvParameter(target, index, 1, f);
    }
    NVEMU_HOST(glProgramEnvParameter4dvARB)(target, index, v);
}

// `v` holds four floats per parameter: index 10 with count 3 covers parameters 10 to 12 from 12
// floats.
void glProgramEnvParameters4fvEXT(GLenum target, GLuint index, GLsizei count, const GLfloat* v) {
    if (v != nullptr)
        EnvParameter(target, index, count, v);
    NVEMU_HOST(glProgramEnvParameters4fvEXT)(target, index, count, v);
}

void glBindVertexArray(GLuint array) {
    // Has to run while the old array object is still bound: generic array enables belong to that
    // object, and the emulation may have put its own there.
    if (Context* context = VertexContext())
        VertexProgramBeforeVertexArray(*context);
    NVEMU_HOST(glBindVertexArray)(array);
    // Reported after the switch and regardless of the emulation, because the new object brings its
    // own arrays.
    VertexArraysChanged(CurrentContext());
}

} // namespace hooks
} // namespace nvemu
