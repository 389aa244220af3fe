#pragma once

// A current GLX context on a small pbuffer of the display named by DISPLAY: enough for matrix
// stacks and program objects, without a window.

#include "../../support/glx_setup.h"

#include <GL/glx.h>

class GlxPbufferContext {
  public:
    bool Create() {
        display = OpenDisplayWithRetries();
        if (!display)
            return false;
        return MakeCurrentPbufferContext(display, 0, 8, 8, &pbuffer, &context);
    }

    void Destroy() {
        if (!display)
            return;
        ReleasePbufferContext(display, pbuffer, context);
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
