#pragma once

// A mapped, double-buffered X window with a current GLX context on $DISPLAY, for tests that draw
// through the real driver and read the pixels back.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "../../support/glx_setup.h"

#include <cstdint>
#include <string>
#include <vector>

class GlxTestWindow {
  public:
    GlxTestWindow() = default;
    GlxTestWindow(const GlxTestWindow&) = delete;
    GlxTestWindow& operator=(const GlxTestWindow&) = delete;
    ~GlxTestWindow() { Close(); }

    // Returns an empty string on success, otherwise what went wrong.
    std::string Open(int windowWidth, int windowHeight) {
        width = windowWidth;
        height = windowHeight;
        display = SharedDisplay();
        if (!display)
            return "cannot open the X display (is DISPLAY set?)";
        int attributes[] = {
            GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
            8,        GLX_DEPTH_SIZE,   16,           None};
        XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
        if (!visual)
            return "no double-buffered RGB visual with depth";
        const Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes windowAttributes = {};
        windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        windowAttributes.event_mask = StructureNotifyMask;
        colormap = windowAttributes.colormap;
        window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                               visual->visual, CWColormap | CWEventMask, &windowAttributes);
        context = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
        if (!context)
            return "glXCreateContext failed";
        XMapWindow(display, window);
        XEvent event;
        do {
            XWindowEvent(display, window, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
        if (!glXMakeCurrent(display, window, context))
            return "glXMakeCurrent failed";
        glViewport(0, 0, width, height);
        return "";
    }

    void Close() {
        if (!display)
            return;
        glXMakeCurrent(display, None, nullptr);
        if (context)
            glXDestroyContext(display, context);
        if (window)
            XDestroyWindow(display, window);
        if (colormap)
            XFreeColormap(display, colormap);
        XSync(display, False);
        display = nullptr;
        context = nullptr;
        window = 0;
        colormap = 0;
    }

    // The back buffer as RGBA bytes, GL's row order (bottom row first).
    std::vector<uint8_t> ReadBack() const {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }

    int width = 0;
    int height = 0;

  private:
    // One connection for the whole test program: the driver then stays loaded until exit, so what
    // it keeps is attributed to it, and the server, which now and then resets or refuses a new
    // connection, is asked only once.
    static Display* SharedDisplay() {
        static Display* shared = OpenDisplayWithRetries();
        return shared;
    }

    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};
