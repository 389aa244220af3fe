/*
 * Makes a glCallLists call relative to its range's first list, and feeds the range table from the
 * list hooks. TryRebasedCallLists reads the host's base, has RangeForCall test the ids, then sends
 * them as bytes between two base changes. The definition hooks gather one flag per list, stored
 * when its definition ends, which later decides whether calls to that list qualify.
 */
#include "list_rebase.h"

#include "display_list.h"
#include "glyph_lists.h"

#include "../host/host_table.h"
#include "list_ranges.h"

#include <atomic>

namespace nvemu {

namespace {

// Shared by all contexts, which may be current on different threads, hence atomic.
std::atomic<unsigned long> gRebasedCalls{0};

// Lists the layer itself records commands into are replayed by the layer and never re-expressed.
bool HoldsLayerCommands(Context& context, const ListRange& range) {
    return RangeHoldsLayerRecords(context, range.first, range.count);
}

} // namespace

bool TryRebasedCallLists(Context& context, GLsizei n, GLenum type, const GLvoid* lists) {
    ListRebaseState& state = context.core.listRebase;
    // Inside Begin/End the base cannot be read or set; while a list is compiled the calls
    // would be recorded.
    if (!state.enabled || state.busy || state.ranges.empty() || context.core.inBeginEnd ||
        context.core.listMode != 0)
        return false;
    GLint base = 0;
    NVEMU_HOST(glGetIntegerv)(GL_LIST_BASE, &base);
    ListRange* range = RangeForCall(state, static_cast<GLuint>(base), n, type, lists);
    // Up to here the host has only been queried, so returning false leaves its state as the caller
    // had it.
    if (range == nullptr || HoldsLayerCommands(context, *range))
        return false;
    state.busy = true;
    range->used = true;
    NVEMU_HOST(glListBase)(range->first);
    GLubyte ids[256];
    // Ids go out in order through the fixed buffer: 600 become calls of 256, 256 and 88. The base
    // set above holds across them because RangeForCall refused lists marked as using it.
    for (GLsizei from = 0; from < n; from += 256) {
        const GLsizei count = n - from < 256 ? n - from : 256;
        RebaseIds(*range, static_cast<GLuint>(base), type, lists, from, count, ids);
        NVEMU_HOST(glCallLists)(count, GL_UNSIGNED_BYTE, ids);
    }
    // Puts back the program's own base, which later calls and queries rely on.
    NVEMU_HOST(glListBase)(static_cast<GLuint>(base));
    state.busy = false;
    ++gRebasedCalls;
    return true;
}

unsigned long RebasedCalls() {
    return gRebasedCalls.load();
}

void ListsGenerated(Context* context, GLuint first, GLsizei count) {
    if (context != nullptr)
        AddListRange(context->core.listRebase, first, count);
}

void ListsDeleted(Context* context, GLuint first, GLsizei count) {
    if (context != nullptr)
        DeleteListRange(context->core.listRebase, first, count);
}

void ListDefinitionBegins(Context* context, GLuint list) {
    if (context == nullptr)
        return;
    context->core.listRebase.defining = list;
    context->core.listRebase.definingReadsBase = false;
}

void ListDefinitionEnds(Context* context) {
    if (context == nullptr || context->core.listRebase.defining == 0)
        return;
    ListRebaseState& state = context->core.listRebase;
    // Must run before `defining` is cleared, as it names the list whose flag is stored.
    ListDefined(state, state.defining, state.definingReadsBase);
    state.defining = 0;
}

void ListBaseUsedInDefinition(Context* context) {
    GlyphCommandCompiled(context);
    // Once set, the flag stays until the next definition begins, so a single such call marks the
    // whole list.
    if (context != nullptr && context->core.listMode != 0)
        context->core.listRebase.definingReadsBase = true;
}

} // namespace nvemu
