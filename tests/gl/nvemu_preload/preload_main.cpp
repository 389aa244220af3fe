// An ordinary GLX program that knows nothing of the extension layer: it looks for
// GL_NV_vertex_program in the extension string and, when asked to, draws through it.
// Usage: nvemu_preload_probe expect-present | expect-absent
// Exit status 0 when what it saw matches what it was told to expect.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "../../support/colour_framebuffer.h"
#include "../../support/extension_list.h"
#include "../../support/gl_proc.h"
#include "../../support/nv_procs.h"

#include <cstdio>
#include <cstring>

namespace {

bool HasExtension(const char* name) {
    return ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

int DrawThroughVertexProgram() {
    auto gen = nv::glGenProgramsNV();
    auto bind = nv::glBindProgramNV();
    auto load = nv::glLoadProgramNV();
    auto parameter = nv::glProgramParameter4fNV();
    auto track = nv::glTrackMatrixNV();
    if (!gen || !bind || !load || !parameter || !track) {
        std::fprintf(stderr, "missing NV_vertex_program entry points\n");
        return 1;
    }
    // The quad is given off-screen; the tracked matrix moves it back, and the colour comes
    // from a program parameter.
    const char* text = "!!VP1.0\n"
                       "DP4 o[HPOS].x, c[0], v[OPOS];\nDP4 o[HPOS].y, c[1], v[OPOS];\n"
                       "DP4 o[HPOS].z, c[2], v[OPOS];\nDP4 o[HPOS].w, c[3], v[OPOS];\n"
                       "MOV o[COL0], c[8];\nEND";
    GLuint id = 0;
    gen(1, &id);
    load(GL_VERTEX_PROGRAM_NV, id, static_cast<GLsizei>(std::strlen(text)),
         reinterpret_cast<const GLubyte*>(text));
    bind(GL_VERTEX_PROGRAM_NV, id);
    track(GL_VERTEX_PROGRAM_NV, 0, GL_MODELVIEW_PROJECTION_NV, GL_IDENTITY_NV);
    parameter(GL_VERTEX_PROGRAM_NV, 8, 0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-10, 0, 0);
    glViewport(0, 0, 8, 8);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_VERTEX_PROGRAM_NV);
    glBegin(GL_QUADS);
    glVertex2f(9, -1);
    glVertex2f(11, -1);
    glVertex2f(11, 1);
    glVertex2f(9, 1);
    glEnd();
    glDisable(GL_VERTEX_PROGRAM_NV);
    glFinish();
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR || pixel[0] > 8 || pixel[1] < 247 || pixel[2] > 8) {
        std::fprintf(stderr, "drawn pixel %d %d %d, error 0x%x\n", pixel[0], pixel[1], pixel[2],
                     error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool expectPresent = argc > 1 && std::strcmp(argv[1], "expect-present") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr)
        return 2;
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes swa{};
    swa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    // A pixmap-backed GLX drawable would do as well; an unmapped window keeps it simple, and
    // the pixels are read from an offscreen buffer.
    Window window = XCreateWindow(display, root, 0, 0, 8, 8, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &swa);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (context == nullptr || !glXMakeCurrent(display, window, context))
        return 2;
    BindColourFramebuffer(8, 8);

    bool present = HasExtension("GL_NV_vertex_program");
    int status;
    if (present != expectPresent) {
        std::fprintf(stderr, "GL_NV_vertex_program %s\n", present ? "present" : "absent");
        status = 1;
    } else {
        status = present ? DrawThroughVertexProgram() : 0;
    }
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return status;
}
