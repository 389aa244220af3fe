// The display list calls: the layer's own records beside the host's lists.

#include "active_modules.h"
#include "context_registry.h"
#include "display_list.h"
#include "draw_validation.h"
#include "glyph_lists.h"
#include "hooks.h"
#include "host_changes.h"
#include "list_rebase.h"
#include "text_batch.h"
#include "../host/host_table.h"

namespace nvemu {

void ListCompilationEnded(Context& context) {
    ListDefinitionEnds(&context);
    GlyphDefinitionEnds(context);
    ListEnded(context);
    context.core.listMode = 0;
    context.core.listEndAsked = false;
}

namespace hooks {

namespace {

// A called list runs now, inside Begin/End too, and is not being compiled.
bool Runs(Context* context) {
    return context != nullptr && context->core.listMode == 0;
}

bool HostCompiles(GLuint list) {
    GLint compiled = 0;
    NVEMU_HOST(glGetIntegerv)(GL_LIST_INDEX, &compiled);
    return static_cast<GLuint>(compiled) == list;
}

// A list run after a refused glBegin may begin a primitive on the host: the next glEnd is then
// the host's to take.
void EndGoesToTheHost(Context* context) {
    if (Runs(context))
        context->core.beginSkipped = false;
}

} // namespace

void glCallList(GLuint list) {
    Context* context = tCurrent;
    EndGoesToTheHost(context);
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) ? TakeListCallIntoList(*context, list)
                               : Runs(context) && CallRecordedList(*context, list))
        return;
    if (context != nullptr && context->core.listMode == GL_COMPILE)
        ListDrawCompiled(*context);
    if (Drawable(context) && !ValidateDraw(*context))
        return;
    NVEMU_HOST(glCallList)(list);
    // A host list may hold any state change.
    if (context != nullptr)
        HostStateChanged(*context);
    // Lists built while the layer set host state may set it again when called.
    if (context != nullptr && context->core.listsTouchHost)
        InvalidateHost(*context);
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    Context* context = tCurrent;
    if (context != nullptr && context->core.compatibility && n < 0) {
        // GL's error for it; the host (Mesa 22.3) crashes on such a call compiled into a list.
        SetError(GL_INVALID_VALUE);
        return;
    }
    EndGoesToTheHost(context);
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) ? TakeListCallsIntoList(*context, n, type, lists)
                               : Runs(context) && CallRecordedLists(*context, n, type, lists))
        return;
    if (context != nullptr && context->core.listMode == GL_COMPILE)
        ListDrawCompiled(*context);
    if (Drawable(context) && !ValidateDraw(*context))
        return;
    if (context == nullptr || (!TryBatchedCallLists(*context, n, type, lists) &&
                               !TryRebasedCallLists(*context, n, type, lists)))
        NVEMU_HOST(glCallLists)(n, type, lists);
    // A host list may hold any state change.
    if (context != nullptr)
        HostStateChanged(*context);
    // Lists built while the layer set host state may set it again when called.
    if (context != nullptr && context->core.listsTouchHost)
        InvalidateHost(*context);
}

void glNewList(GLuint list, GLenum mode) {
    NVEMU_HOST(glNewList)(list, mode);
    Context* context = tCurrent;
    // The host refuses a list inside another or between Begin and End (INVALID_OPERATION), and
    // one named 0 or of another mode: the list being compiled, if any, goes on. A Begin left
    // open by a called list is the host's alone to know: it is asked (inside a Begin the query
    // fails too, after the glNewList's own error, which GL keeps).
    if (context != nullptr && context->core.listMode == 0 && !context->core.inBeginEnd &&
        list != 0 && (mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE) && HostCompiles(list)) {
        ListDefinitionBegins(context, list);
        ListBegun(*context, list, mode);
        GlyphDefinitionBegins(*context, list);
        TextBatchListsReplaced(*context, list, 1);
        context->core.listMode = mode;
    }
}

void glEndList() {
    NVEMU_HOST(glEndList)();
    Context* context = tCurrent;
    if (context == nullptr || context->core.listMode == 0)
        return;
    if (context->core.inBeginEnd && context->core.listMode != GL_COMPILE) {
        // Between a Begin and End that ran: the host cannot be asked until the End.
        context->core.listEndAsked = true;
        return;
    }
    ListCompilationEnded(*context);
    // A Begin only compiled ends with its list.
    context->core.inBeginEnd = false;
}

GLuint glGenLists(GLsizei range) {
    GLuint first = NVEMU_HOST(glGenLists)(range);
    ListsGenerated(tCurrent, first, range);
    return first;
}

void glDeleteLists(GLuint list, GLsizei range) {
    if (Context* context = tCurrent) {
        ListRecordsDeleted(*context, list, range);
        GlyphListsDeleted(*context, list, range);
        TextBatchListsReplaced(*context, list, range);
        const GLuint kept = SplitListBeingCompiled(*context);
        const GLuint at = kept - list;
        if (kept != 0 && range > 0 && kept >= list && at < static_cast<GLuint>(range)) {
            if (at > 0)
                NVEMU_HOST(glDeleteLists)(list, static_cast<GLsizei>(at));
            const GLsizei rest = range - static_cast<GLsizei>(at) - 1;
            if (rest > 0)
                NVEMU_HOST(glDeleteLists)(kept + 1, rest);
            ListsDeleted(context, list, range);
            return;
        }
    }
    NVEMU_HOST(glDeleteLists)(list, range);
    ListsDeleted(tCurrent, list, range);
}

void glListBase(GLuint base) {
    ListBaseUsedInDefinition(tCurrent);
    NVEMU_HOST(glListBase)(base);
}

} // namespace hooks
} // namespace nvemu
