// The context the vertex program emulation's calls act on.

#include "emulation.h"

namespace nvemu {

// The guards below build on this one: each calls the guard before it, so null from an inactive
// context passes through with no error set. The Begin/End error also comes first, ahead of a
// negative count or a wrong enum, and stops those tests.
Context* Active() {
    Context* context = CurrentContext();
    if (context == nullptr || !context->core.active[kVertexSlot])
        return nullptr;
    return context;
}

Context* OutsideBeginEnd() {
    Context* context = Active();
    if (context != nullptr && context->core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    return context;
}

Context* OutsideBeginEndWithCount(GLsizei n) {
    Context* context = OutsideBeginEnd();
    if (context != nullptr && n < 0) {
        SetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return context;
}

Context* OutsideBeginEndWithEnums(bool valid) {
    Context* context = OutsideBeginEnd();
    if (context != nullptr && !valid) {
        SetError(GL_INVALID_ENUM);
        return nullptr;
    }
    return context;
}

} // namespace nvemu
