#pragma once

// An entry point fetched the way an application fetches it, cast to its type; null when the
// library has none.

#include <GL/glx.h>

template <typename F> F GlProc(const char* name) {
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}
