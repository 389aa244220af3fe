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

// The config the GL suites draw into: an RGBA pbuffer with 8 bits or more of red, green and
// blue and at least `alphaBits` of alpha. Asked for no alpha, the host picks its 10-10-10-2
// config; asked for 8 bits, an 8-8-8-8 one, which the host (software rendering under Xvfb)
// cannot release once drawn into (BadMatch in X_ShmPutImage): suites that ask for alpha keep
// their context to the end or draw into a framebuffer object. Null when there is none.
inline GLXFBConfig ChoosePbufferConfig(Display* display, int alphaBits) {
    const int attributes[] = {GLX_DRAWABLE_TYPE,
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
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    GLXFBConfig first = configs && count > 0 ? configs[0] : nullptr;
    if (configs)
        XFree(configs);
    return first;
}

// A width x height pbuffer of that config, and a context on it, made current. False if any
// step failed; what was made is left for the caller to release.
inline bool MakeCurrentPbufferContext(Display* display, int alphaBits, int width, int height,
                                      GLXPbuffer* pbuffer, GLXContext* context) {
    GLXFBConfig config = ChoosePbufferConfig(display, alphaBits);
    if (!config)
        return false;
    const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    *pbuffer = glXCreatePbuffer(display, config, size);
    *context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    return *pbuffer && *context && glXMakeContextCurrent(display, *pbuffer, *pbuffer, *context);
}

// Undoes MakeCurrentPbufferContext: nothing current on the display, and what was made of the
// context and the pbuffer destroyed. The display stays open.
inline void ReleasePbufferContext(Display* display, GLXPbuffer pbuffer, GLXContext context) {
    glXMakeContextCurrent(display, None, None, nullptr);
    if (context)
        glXDestroyContext(display, context);
    if (pbuffer)
        glXDestroyPbuffer(display, pbuffer);
}
