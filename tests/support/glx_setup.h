#pragma once

// The X connection and pbuffer context set-up that the GL suites share. Included before any
// header that takes back Xlib's None macro.

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

// A server that resets when its last client leaves refuses connections for a moment; a test
// process that starts just then gets in on a later try. Null when every try failed.
inline Display* OpenDisplayWithRetries() {
    Display* display = nullptr;
    for (int attempt = 0; attempt < 50 && !display; ++attempt) {
        display = XOpenDisplay(nullptr);
        if (!display)
            usleep(20000);
    }
    return display;
}

// A width x height pbuffer of the first config that has `configAttributes`, and a context on
// it, made current. False if any step failed; what was made is left for the caller to release.
inline bool MakeCurrentPbufferContext(Display* display, const int* configAttributes, int width,
                                      int height, GLXPbuffer* pbuffer, GLXContext* context) {
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display, DefaultScreen(display), configAttributes, &count);
    if (!configs || count == 0)
        return false;
    const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    *pbuffer = glXCreatePbuffer(display, configs[0], size);
    *context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    return *pbuffer && *context && glXMakeContextCurrent(display, *pbuffer, *pbuffer, *context);
}
