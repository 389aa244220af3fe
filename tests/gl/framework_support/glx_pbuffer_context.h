#pragma once

// A current GLX context on a small pbuffer of the display named by DISPLAY: enough for matrix
// stacks and program objects, without a window.

#include <GL/glx.h>
#include <unistd.h>

class GlxPbufferContext {
  public:
    bool Create() {
        // A server that resets when its last client leaves refuses connections for a moment; a
        // test process that starts just then gets in on a later try.
        for (int attempt = 0; attempt < 50 && !display; ++attempt) {
            display = XOpenDisplay(nullptr);
            if (!display)
                usleep(20000);
        }
        if (!display)
            return false;
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  None};
        int count = 0;
        GLXFBConfig* configs =
            glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs || count == 0)
            return false;
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 8, GLX_PBUFFER_HEIGHT, 8, None};
        pbuffer = glXCreatePbuffer(display, configs[0], pbufferAttributes);
        context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
        return pbuffer && context && glXMakeContextCurrent(display, pbuffer, pbuffer, context);
    }

    void Destroy() {
        if (!display)
            return;
        glXMakeContextCurrent(display, None, None, nullptr);
        if (context)
            glXDestroyContext(display, context);
        if (pbuffer)
            glXDestroyPbuffer(display, pbuffer);
        XCloseDisplay(display);
        display = nullptr;
        context = nullptr;
        pbuffer = 0;
    }

    // One context for the whole test process, made on first use and left current: opening and
    // closing displays between suites is not what the program does and can fail under Xvfb.
    static bool Shared() {
        static GlxPbufferContext shared;
        static const bool ready = shared.Create();
        return ready;
    }

  private:
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};
