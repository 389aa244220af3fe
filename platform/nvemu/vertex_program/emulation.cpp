// The context the vertex program emulation's calls act on.

#include "emulation.h"

namespace nvemu {

// The current context with the emulation active, or null (the caller then does nothing).
Context* Active() {
    Context* context = CurrentContext();
    if (context == nullptr || !context->core.active[kVertexSlot])
        return nullptr;
    return context;
}

// The current context for a call that is not allowed between Begin and End.
Context* OutsideBeginEnd() {
    Context* context = Active();
    if (context != nullptr && context->core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    return context;
}

// The same for a call taking a count of names: a negative count is GL_INVALID_VALUE.
Context* OutsideBeginEndWithCount(GLsizei n) {
    Context* context = OutsideBeginEnd();
    if (context != nullptr && n < 0) {
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return context;
}

VertexProgramState& S(Context& context) {
    return context.vertexProgram;
}

} // namespace nvemu
