#pragma once

// The layer's contexts: one Context for each window-system context (GLX or WGL) made current, the
// one current on each thread, and the program objects each share group shares. Window-system
// contexts are opaque handles here; entry/glx_hooks.cpp and entry/wgl_hooks.cpp report them.

#include "context.h"
#include "../host/thread_pointer.h"

namespace nvemu {

// Read on every call.
NVEMU_THREAD_POINTER(Context, tCurrent);

// A context was created sharing display lists (and so program objects) with `share`, or none.
void NoteCreatedContext(void* created, void* share);

// `handle` shares display lists (and so program objects) with `share` from now on, as WGL sets it
// after creation; `handle` has made no lists or programs of its own yet.
void ShareListsFromNowOn(void* handle, void* share);

// `handle` became current on the calling thread (null: none).
void MadeCurrent(void* handle);

// `handle` is being destroyed: its records go (a context still current on some thread lives on
// until the last one releases it).
void ForgetContext(void* handle);

} // namespace nvemu
