// Where the ARB calls meet the NV model.

#include "emulation.h"

#include <cstring>

namespace nvemu {

// ---------------------------------------------------------------------------------------------
// The ARB calls where the two models meet

bool VertexProgramBindArb(Context& context, GLuint id) {
    // While a list is only being compiled the bind does not take effect, so the state must not
    // change. GL_COMPILE_AND_EXECUTE goes on, since that call also runs now.
    if (context.core.listMode == GL_COMPILE)
        return false;
    // A failed bind returns true and leaves both flags below as they were.
    if (!BindVertexProgram(context, id))
        return true;
    S(context).bindingOverridden = false;
    S(context).hostValid = false;
    return false;
}

void VertexProgramBindFragmentArb(Context& context, GLuint id) {
    if (id == 0 || context.core.listMode == GL_COMPILE)
        return;
    VertexProgramState& s = S(context);
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    // insert reports whether the id is new, so binding the same fragment program again does not
    // signal another change.
    if (s.objects->fragment.insert(id).second)
        Changed(*s.objects);
}

bool VertexProgramStringArb(Context& context, GLsizei len, const void* text) {
    VertexProgramState& s = S(context);
    const char* chars = static_cast<const char*>(text);
    static const char kNv[] = "!!VP1.0";
    // The length is tested before the bytes, so text shorter than the seven characters of the
    // header is never compared. The subtraction drops the terminating null of kNv.
    if (text != nullptr && len >= static_cast<GLsizei>(sizeof kNv - 1) &&
        std::memcmp(chars, kNv, sizeof kNv - 1) == 0) {
        // NV text through the ARB call: LoadProgramNV by its later name.
        if (s.bound == 0)
            SetError(GL_INVALID_OPERATION);
        else
            LoadProgram(context, GL_VERTEX_PROGRAM_NV, s.bound, len,
                        static_cast<const GLubyte*>(text));
        return true;
    }
    // Text that is not NV goes on to the host, which loads into whatever is bound there, so the
    // application's own program has to be bound first.
    EnsureApplicationBinding(s);
    return false;
}

void VertexProgramStringLoaded(Context& context, GLenum target) {
    VertexProgramState& s = S(context);
    // Cleared before the target test, so a load for any target makes the host's error position the
    // current one again.
    s.errorPositionNv = false;
    if (target != GL_VERTEX_PROGRAM_ARB || s.bound == 0)
        return;
    GLint position = 0;
    // The host reports -1 when the last program text loaded without error. On any other value the
    // old NV program keeps its name.
    NVEMU_HOST(glGetIntegerv)(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position != -1)
        return;
    // An ARB program replaces the NV one of that name.
    GLuint id = s.bound;
    // The id is copied first and s.bound is written again afterwards, so the name stays bound
    // whatever forgetting it does to the binding.
    ForgetPrograms(context, 1, &id);
    s.bound = id;
    std::lock_guard<std::mutex> lock(s.objects->mutex);
    s.objects->arbVertex.insert(id);
    Changed(*s.objects);
}

void VertexProgramDeleteArb(Context& context, GLsizei n, const GLuint* ids) {
    if (n > 0 && ids != nullptr)
        ForgetPrograms(context, n, ids);
}

bool VertexProgramGetArb(Context& context, GLenum pname, GLint* params) {
    VertexProgramState& s = S(context);
    ProgramPointer bound = BoundNvProgram(s);
    // With no NV program bound, the host answers the query, and it must have the application's
    // binding in place to answer for the right program.
    if (bound == nullptr) {
        EnsureApplicationBinding(s);
        return false;
    }
    switch (pname) {
    case GL_PROGRAM_LENGTH_ARB:
        *params = static_cast<GLint>(bound->text.size());
        return true;
    case GL_PROGRAM_FORMAT_ARB:
        *params = GL_PROGRAM_FORMAT_ASCII_ARB;
        return true;
    case GL_PROGRAM_BINDING_ARB:
        *params = static_cast<GLint>(s.bound);
        return true;
    default:
        // Resource counts are undefined for NV programs: the translation's are as good.
        return false;
    }
}

bool VertexProgramGetStringArb(Context& context, void* text) {
    VertexProgramState& s = S(context);
    ProgramPointer bound = BoundNvProgram(s);
    if (bound == nullptr) {
        EnsureApplicationBinding(s);
        return false;
    }
    // Copies exactly the program's bytes and adds no terminator; the caller learns the size from
    // GL_PROGRAM_LENGTH_ARB.
    if (text != nullptr && !bound->text.empty())
        std::memcpy(text, bound->text.data(), bound->text.size());
    return true;
}

// Local parameters belong to the bound program, so the application's binding has to be on the host
// before one is set or read.
void VertexProgramBeforeLocalParameter(Context& context) {
    EnsureApplicationBinding(S(context));
}

void VertexProgramEnvParameters(Context& context, GLuint index, GLsizei count, const float* v) {
    VertexProgramState& s = S(context);
    if (context.core.listMode == GL_COMPILE || count < 0 ||
        index + static_cast<GLuint>(count) > static_cast<GLuint>(vp::kParameters))
        return;
    // The host has them at once (the caller forwards the call); tracking overwrites a tracked
    // register again before the next draw.
    ++s.parameterSerial;
    // Each register takes four floats: with index 10, i = 2 fills register 12 from v[8] to v[11].
    for (GLsizei i = 0; i < count; ++i) {
        int r = static_cast<int>(index) + i;
        std::memcpy(s.parameters[r], v + 4 * i, sizeof s.parameters[r]);
        // A write to a tracked register leaves it different from its matrix; zeroing the serial
        // stops it from being taken as up to date.
        if (Tracked(s, r))
            s.trackedSerial = 0;
    }
}

bool VertexProgramGetEnvParameter(Context& context, GLuint index, float* v) {
    VertexProgramState& s = S(context);
    if (index >= static_cast<GLuint>(vp::kParameters))
        return false;
    // Tracked registers are brought up to date first, or the copy could return an old matrix row.
    RefreshTracked(context);
    std::memcpy(v, s.parameters[index], sizeof s.parameters[index]);
    return true;
}

bool VertexProgramArbArray(Context& context, GLuint index, bool enable) {
    VertexProgramState& s = S(context);
    if (!s.arraysOverridden || index >= static_cast<GLuint>(vp::kAttributes))
        return false;
    // The host has the NV enables now: keep the application's for when they are given back.
    std::uint16_t bit = static_cast<std::uint16_t>(1u << index);
    // For index 3 the bit is 0x0008: enabling sets it and disabling clears it, leaving the other
    // attributes' bits alone.
    s.appGeneric = static_cast<std::uint16_t>(enable ? s.appGeneric | bit : s.appGeneric & ~bit);
    return true;
}

// Array enables are held by the bound vertex array object, so the application's are given back
// before that binding changes.
void VertexProgramBeforeVertexArray(Context& context) {
    RestoreArrays(S(context));
}

} // namespace nvemu
