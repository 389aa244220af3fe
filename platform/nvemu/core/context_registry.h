#pragma once

// The layer's contexts: one Context for each GLX context made current, the one current on each
// thread, and the program objects each share group shares.

#include "context.h"

#include <GL/glx.h>

namespace nvemu {

// Initial-exec: the layer is loaded at start-up (linked or preloaded), and this is read on
// every call.
inline thread_local Context* tCurrent __attribute__((tls_model("initial-exec"))) = nullptr;

// A context was created sharing display lists (and so program objects) with `share`, or none.
void NoteCreatedContext(GLXContext created, GLXContext share);

namespace hooks {
// `glx` became current on the calling thread (null: none).
void MadeCurrent(GLXContext glx);
} // namespace hooks

} // namespace nvemu
