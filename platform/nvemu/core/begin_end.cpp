// glBegin/glEnd and the calls that draw between them: validated at glBegin, skipped to the
// matching glEnd when validation fails.

#include "context_registry.h"
#include "display_list.h"
#include "draw_validation.h"
#include "hooks.h"
#include "list_rebase.h"
#include "../host/host_table.h"

namespace nvemu {
namespace hooks {

namespace {

// The modes the host may begin a primitive with (the adjacency modes and patches with later
// GL versions); any other is refused with INVALID_ENUM and begins nothing.
bool BeginsPrimitive(GLenum mode) {
    return mode <= GL_PATCHES;
}

} // namespace

void glBegin(GLenum mode) {
    Context* context = tCurrent;
    if (!BeginsPrimitive(mode)) {
        NVEMU_HOST(glBegin)(mode);
        return;
    }
    if (Drawable(context)) {
        if (!ValidateDraw(*context)) {
            context->core.beginSkipped = true;
            return;
        }
        NoteListBaseAtBegin(*context);
        context->core.inBeginEnd = true;
    } else if (context != nullptr && context->core.listMode == GL_COMPILE) {
        context->core.inBeginEnd = true;
        ListDrawCompiled(*context);
    }
    // A primitive begun after a refused one is what the next glEnd ends.
    if (context != nullptr)
        context->core.beginSkipped = false;
    NVEMU_HOST(glBegin)(mode);
}

void glEnd() {
    Context* context = tCurrent;
    if (context != nullptr) {
        if (context->core.beginSkipped) {
            context->core.beginSkipped = false;
            return;
        }
        context->core.inBeginEnd = false;
    }
    NVEMU_HOST(glEnd)();
    if (context != nullptr && context->core.listEndAsked) {
        GLint list = 0;
        NVEMU_HOST(glGetIntegerv)(GL_LIST_INDEX, &list);
        if (list == 0)
            ListCompilationEnded(*context);
        context->core.listEndAsked = false;
    }
}

void glArrayElement(GLint i) {
    Context* context = tCurrent;
    if (context != nullptr && context->core.beginSkipped)
        return;
    if (Drawable(context) && !ValidateDraw(*context))
        return;
    NVEMU_HOST(glArrayElement)(i);
}

} // namespace hooks
} // namespace nvemu
