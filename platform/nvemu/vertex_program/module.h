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

} // namespace nvemu
