#pragma once

// The vertex program module's part of the attribute evaluator maps (evaluator_hooks.cpp).

#include <GL/gl.h>

namespace nvemu {

struct Context;

// glEnable/glDisable of a MAPn_VERTEX_ATTRIBi_4_NV map: true when handled. GL_AUTO_NORMAL is
// noted and left to the host (false).
bool EvaluatorEnable(Context& context, GLenum cap, bool enable);
bool EvaluatorIsEnabled(Context& context, GLenum cap, GLboolean* result);

// glPushAttrib/glPopAttrib, when the core mirrors them.
void EvaluatorPushAttrib(Context& context);
void EvaluatorPopAttrib(Context& context, GLbitfield mask);

} // namespace nvemu
