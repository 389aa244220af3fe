#pragma once

// What the files of the vertex program emulation share.

#include "module.h"

#include "../core/host_program.h"
#include "../core/active_modules.h"
#include "../core/state_calls.h"
#include "../host/host_table.h"
#include "../core/layer_entry_points.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace nvemu {

// The current context with the emulation active, or null (the caller then does nothing).
Context* Active();
// The current context for a call that is not allowed between Begin and End.
Context* OutsideBeginEnd();
// The same for a call taking a count of names: a negative count is GL_INVALID_VALUE.
Context* OutsideBeginEndWithCount(GLsizei n);
// The same for a call whose enums `valid` says are right: GL_INVALID_ENUM otherwise.
Context* OutsideBeginEndWithEnums(bool valid);
inline VertexProgramState& S(Context& context) {
    return context.vertexProgram;
}

// Program objects (programs.cpp).
using ProgramPointer = std::shared_ptr<const VertexProgramObject>;
ProgramPointer FindProgram(VertexProgramState& s, GLuint id);
bool Named(VertexProgramState& s, const std::unordered_set<GLuint> ProgramObjects::*set, GLuint id);
void LookUpBound(VertexProgramState& s);
// The bound program when it is an NV vertex program, else null.
inline const ProgramPointer& BoundNvProgram(VertexProgramState& s) {
    if (s.lookedUp != s.bound ||
        s.lookedUpGeneration != s.objects->generation.load(std::memory_order_acquire))
        LookUpBound(s);
    return s.lookedUpNv;
}
bool BoundArbProgram(VertexProgramState& s);
void Changed(ProgramObjects& objects);
bool BindVertexProgram(Context& context, GLuint id);
void ForgetPrograms(Context& context, GLsizei n, const GLuint* ids);
void LoadProgram(Context& context, GLenum target, GLuint id, GLsizei len, const GLubyte* program);

// Parameters and tracked matrices (parameters.cpp).
void MarkDirty(VertexProgramState& s, int index);
bool Tracked(const VertexProgramState& s, int index);
void RefreshTracked(Context& context);
void UploadChangedParameters(Context& context);
// The same, when any may have changed (a test at every draw).
inline void UploadIfChanged(Context& context) {
    const VertexProgramState& s = context.vertexProgram;
    if ((s.anyTracked && s.trackedSerial != context.core.matrixSerial) ||
        (s.parametersDirty[0] | s.parametersDirty[1]))
        UploadChangedParameters(context);
}

// Draw-time validation (validation.cpp).
VertexProgramKey KeyFor(const VertexProgramState& s, const VertexProgramObject& object);
GLuint CompileFor(VertexProgramState& s, const VertexProgramObject& object,
                  const VertexProgramKey& key);
void RestoreArrays(VertexProgramState& s);
bool IsClipPlane(const VertexProgramState& s, GLenum cap);
void RestoreApplicationState(Context& context);
void EnsureApplicationBinding(VertexProgramState& s);
bool Validate(Context& context);
void InvalidateHost(Context& context);

// Enables, queries, attribute stacks (enables.cpp).
bool EnableHook(Context& context, GLenum cap, bool enable);
bool IsEnabledHook(Context& context, GLenum cap, GLboolean* result);
bool GetHook(Context& context, GLenum pname, ValueType type, void* params);
void PushAttribHook(Context& context, GLbitfield mask);
void PopAttribHook(Context& context, GLbitfield mask);

} // namespace nvemu
