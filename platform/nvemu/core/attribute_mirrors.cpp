#include "attribute_mirrors.h"

#include "active_modules.h"
#include "context_registry.h"
#include "display_list.h"
#include "draw_validation.h"
#include "hooks.h"
#include "host_changes.h"
#include "list_rebase.h"
#include "../host/host_table.h"

namespace nvemu {

void LimitToHost(MirroredStack& stack, GLenum pname) {
    GLint depth = 16;
    NVEMU_HOST(glGetIntegerv)(pname, &depth);
    stack.limit = depth < kCoreAttribStackDepth ? depth : kCoreAttribStackDepth;
}

namespace hooks {

namespace {

// A push of one of the host's attribute stacks, mirrored while the mirror has room (an overflow
// is the host's to report): the modules save theirs of the `mask` state, the mask at the
// entry's index.
void MirrorPush(Context& context, MirroredStack& stack, GLbitfield mask,
                void (*Module::*push)(Context&, GLbitfield)) {
    if (stack.depth >= stack.limit)
        return;
    stack.masks[stack.depth++] = mask;
    EachActiveModule(context, push, mask);
}

// The matching pop, when the mirror has an entry: the modules restore theirs of the popped
// mask. True when an entry was popped (the host's state is then no longer the one the layer
// set).
bool MirrorPop(Context& context, MirroredStack& stack, void (*Module::*pop)(Context&, GLbitfield)) {
    if (stack.depth == 0)
        return false;
    GLbitfield mask = stack.masks[--stack.depth];
    EachActiveModule(context, pop, mask);
    return true;
}

} // namespace

void glPushAttrib(GLbitfield mask) {
    Context* context = tCurrent;
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) && TakeIntoList(*context, [mask] { ::glPushAttrib(mask); }))
        return;
    // Overflow, Begin/End and list compilation are the host's to report; only pushes that
    // happen now are mirrored.
    if (Drawable(context))
        MirrorPush(*context, context->core.attribs, mask, &Module::pushAttrib);
    NVEMU_HOST(glPushAttrib)(mask);
}

void glPopAttrib() {
    Context* context = tCurrent;
    ListBaseUsedInDefinition(context);
    if (ListCompiling(context) && TakeIntoList(*context, [] { ::glPopAttrib(); }))
        return;
    bool mirrored =
        Drawable(context) && MirrorPop(*context, context->core.attribs, &Module::popAttrib);
    NVEMU_HOST(glPopAttrib)();
    if (Drawable(context))
        HostStateChanged(*context);
    if (mirrored)
        InvalidateHost(*context);
}

void glPushClientAttrib(GLbitfield mask) {
    Context* context = tCurrent;
    if (context != nullptr && !context->core.inBeginEnd)
        MirrorPush(*context, context->core.clientAttribs, mask, &Module::pushClientAttrib);
    NVEMU_HOST(glPushClientAttrib)(mask);
}

void glPopClientAttrib() {
    Context* context = tCurrent;
    bool mirrored = context != nullptr && !context->core.inBeginEnd &&
                    MirrorPop(*context, context->core.clientAttribs, &Module::popClientAttrib);
    NVEMU_HOST(glPopClientAttrib)();
    if (context != nullptr && !context->core.inBeginEnd)
        HostStateChanged(*context);
    if (mirrored)
        InvalidateHost(*context);
}

} // namespace hooks

} // namespace nvemu
