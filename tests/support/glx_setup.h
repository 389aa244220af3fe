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

// A width x height pbuffer of the config the GL suites draw into, and a context on it, made
// current: RGBA with 8 bits or more of red, green and blue and at least `alphaBits` of alpha.
// Asked for no alpha, the host picks its 10-10-10-2 config; asked for 8 bits, an 8-8-8-8 one,
// whose context the host (software rendering under Xvfb) fails to release (BadMatch in
// X_ShmPutImage), so only suites that keep their context to the end ask for alpha. False if
// any step failed; what was made is left for the caller to release.
inline bool MakeCurrentPbufferContext(Display* display, int alphaBits, int width, int height,
                                      GLXPbuffer* pbuffer, GLXContext* context) {
    const int configAttributes[] = {GLX_DRAWABLE_TYPE,
                                    GLX_PBUFFER_BIT,
                                    GLX_RENDER_TYPE,
                                    GLX_RGBA_BIT,
                                    GLX_RED_SIZE,
                                    8,
                                    GLX_GREEN_SIZE,
                                    8,
                                    GLX_BLUE_SIZE,
                                    8,
                                    GLX_ALPHA_SIZE,
                                    alphaBits,
                                    None};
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
