#pragma once

// A double-buffered RGB window with a GL context current on it, straight on Xlib and GLX, its
// projection one unit a pixel from the bottom left: for the benchmark's small programs, which
// load nothing of ours but what they link.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

struct PixelWindow {
    Display* display = nullptr;
    XVisualInfo* visual = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
};

// False, with the reason on standard error after `program`, without a display or a visual.
inline bool OpenPixelWindow(const char* program, int width, int height, PixelWindow& out) {
    out.display = XOpenDisplay(nullptr);
    if (out.display == nullptr) {
        std::fprintf(stderr, "%s: no display\n", program);
        return false;
    }
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    out.visual = glXChooseVisual(out.display, DefaultScreen(out.display), attributes);
    if (out.visual == nullptr) {
        std::fprintf(stderr, "%s: no visual\n", program);
        return false;
    }
    const Window root = RootWindow(out.display, out.visual->screen);
    XSetWindowAttributes windowAttributes = {};
    windowAttributes.colormap = XCreateColormap(out.display, root, out.visual->visual, AllocNone);
    out.window = XCreateWindow(out.display, root, 0, 0, width, height, 0, out.visual->depth,
                               InputOutput, out.visual->visual, CWColormap, &windowAttributes);
    out.context = glXCreateContext(out.display, out.visual, nullptr, True);
    glXMakeCurrent(out.display, out.window, out.context);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

// The context and the window gone; the connection is the caller's to close or keep.
inline void ClosePixelWindow(PixelWindow& w) {
    glXMakeCurrent(w.display, None, nullptr);
    glXDestroyContext(w.display, w.context);
    XDestroyWindow(w.display, w.window);
    XFree(w.visual);
}
