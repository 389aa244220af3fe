// The GLX entry points the layer intercepts (tables/glx_entry_points.def): contexts made current,
// created with a share context, destroyed, and the functions glXGetProcAddress hands out.

#include "exports.h"

#include "../core/context_registry.h"
#include "../core/hooks.h"
#include "../core/text_batch.h"
#include "../host/host_table.h"

namespace nvemu {
namespace hooks {

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    if (void (*layer)() = LayerProcAddress(reinterpret_cast<const char*>(name)))
        return layer;
    return NVEMU_HOST(glXGetProcAddressARB)(name);
}

__GLXextFuncPtr glXGetProcAddress(const GLubyte* name) {
    return glXGetProcAddressARB(name);
}

Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
    TextBatchLeavingContext(context);
    Bool ok = NVEMU_HOST(glXMakeCurrent)(display, drawable, context);
    if (ok)
        MadeCurrent(context);
    return ok;
}

Bool glXMakeContextCurrent(Display* display, GLXDrawable draw, GLXDrawable read,
                           GLXContext context) {
    TextBatchLeavingContext(context);
    Bool ok = NVEMU_HOST(glXMakeContextCurrent)(display, draw, read, context);
    if (ok)
        MadeCurrent(context);
    return ok;
}

void glXDestroyContext(Display* display, GLXContext glx) {
    // Destroyed while current here: its lists go while they still can.
    if (tCurrent != nullptr && tCurrent->glxContext == glx)
        TextBatchLeavingContext(nullptr);
    // Our records go first: once the host has freed the context, another thread may be handed its
    // address for a new one, whose records must not be the ones erased here.
    ForgetContext(glx);
    NVEMU_HOST(glXDestroyContext)(display, glx);
}

GLXContext glXCreateContext(Display* display, XVisualInfo* visual, GLXContext share, Bool direct) {
    GLXContext created = NVEMU_HOST(glXCreateContext)(display, visual, share, direct);
    NoteCreatedContext(created, share);
    return created;
}

GLXContext glXCreateNewContext(Display* display, GLXFBConfig config, int type, GLXContext share,
                               Bool direct) {
    GLXContext created = NVEMU_HOST(glXCreateNewContext)(display, config, type, share, direct);
    NoteCreatedContext(created, share);
    return created;
}

GLXContext glXCreateContextAttribsARB(Display* display, GLXFBConfig config, GLXContext share,
                                      Bool direct, const int* attributes) {
    GLXContext created =
        NVEMU_HOST(glXCreateContextAttribsARB)(display, config, share, direct, attributes);
    NoteCreatedContext(created, share);
    return created;
}

} // namespace hooks
} // namespace nvemu
