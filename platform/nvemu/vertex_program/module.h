#pragma once

// What the core calls in the vertex program emulation besides its Module hooks.

#include "../core/context.h"

namespace nvemu {

// Called once when a context in which the emulation is active is first made current.
void VertexProgramInitialise(Context& context);
// glEnableClientState/glDisableClientState; true when `array` is one of the attribute arrays.
bool VertexProgramClientState(Context& context, GLenum array, bool enable);
void VertexProgramPushClientAttrib(Context& context, GLbitfield mask);
void VertexProgramPopClientAttrib(Context& context, GLbitfield mask);
// Before a forwarded glRasterPos: the raster position goes through the program when the
// program mode is on and a valid program is bound.
void VertexProgramRasterPos(Context& context);
// The host's matrix mode for `mode` (the tracking matrices are the host's program matrices).
GLenum VertexProgramMatrixMode(Context& context, GLenum mode);

// Where the ARB calls meet the NV model: one enable, one binding and program name space, the
// program parameters are the environment parameters. The Bool results say the layer answered
// or refused the call, which is then not forwarded.
bool VertexProgramBindArb(Context& context, GLuint id);
void VertexProgramBindFragmentArb(Context& context, GLuint id);
// glProgramStringARB on the vertex target: NV text is loaded by the layer.
bool VertexProgramStringArb(Context& context, GLsizei len, const void* text);
// After a forwarded glProgramStringARB.
void VertexProgramStringLoaded(Context& context, GLenum target);
void VertexProgramDeleteArb(Context& context, GLsizei n, const GLuint* ids);
bool VertexProgramGetArb(Context& context, GLenum pname, GLint* params);
bool VertexProgramGetStringArb(Context& context, void* text);
void VertexProgramBeforeLocalParameter(Context& context);
// glProgramEnvParameter*ARB on the vertex target, before it is forwarded.
void VertexProgramEnvParameters(Context& context, GLuint index, GLsizei count, const float* v);
bool VertexProgramGetEnvParameter(Context& context, GLuint index, float* v);
// glEnable/DisableVertexAttribArray while the host has the NV array enables.
bool VertexProgramArbArray(Context& context, GLuint index, bool enable);
// Before a vertex array object is bound: the host gets the application's enables back.
void VertexProgramBeforeVertexArray(Context& context);

} // namespace nvemu
