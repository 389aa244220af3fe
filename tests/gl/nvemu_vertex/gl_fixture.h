#pragma once

// A real GLX context on the host driver, reached through the layer (the test links it ahead of
// libGL), with the NV entry points fetched the way an application fetches them.

// GoogleTest first: the X headers define None and Bool as macros.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "../../support/colour_framebuffer.h"
#include "../../support/gl_proc.h"
#include "../../support/nv_procs.h"

#include <string>
#include <vector>

extern "C" unsigned long nvemu_stats(const char* counter);

namespace nvemu_test {

// Each entry point the fixture fetches, by its name without the "gl"; its type is its row's of
// the NV table (nv_procs.h).
#define NVEMU_TEST_NV_PROCS(X)                                                                     \
    X(GenProgramsNV)                                                                               \
    X(BindProgramNV)                                                                               \
    X(DeleteProgramsNV)                                                                            \
    X(LoadProgramNV)                                                                               \
    X(IsProgramNV)                                                                                 \
    X(GetProgramivNV)                                                                              \
    X(GetProgramStringNV)                                                                          \
    X(ExecuteProgramNV)                                                                            \
    X(AreProgramsResidentNV)                                                                       \
    X(RequestResidentProgramsNV)                                                                   \
    X(ProgramParameter4fNV)                                                                        \
    X(ProgramParameter4fvNV)                                                                       \
    X(ProgramParameters4fvNV)                                                                      \
    X(ProgramParameter4dNV)                                                                        \
    X(GetProgramParameterfvNV)                                                                     \
    X(GetProgramParameterdvNV)                                                                     \
    X(TrackMatrixNV)                                                                               \
    X(GetTrackMatrixivNV)                                                                          \
    X(VertexAttribPointerNV)                                                                       \
    X(VertexAttrib4fNV)                                                                            \
    X(VertexAttrib4fvNV)                                                                           \
    X(VertexAttrib3fNV)                                                                            \
    X(VertexAttrib1fNV)                                                                            \
    X(VertexAttrib4ubNV)                                                                           \
    X(VertexAttribs4fvNV)                                                                          \
    X(GetVertexAttribfvNV)                                                                         \
    X(GetVertexAttribivNV)                                                                         \
    X(GetVertexAttribPointervNV)

struct Nv {
#define NVEMU_TEST_NV_PROCS_MEMBER(name) decltype(nv::gl##name()) name;
    NVEMU_TEST_NV_PROCS(NVEMU_TEST_NV_PROCS_MEMBER)
#undef NVEMU_TEST_NV_PROCS_MEMBER
};

class GlFixture : public ::testing::Test {
  public:
    static constexpr int kSize = 16;

    // One X connection and window for the whole test program (servers limit their
    // clients); each test gets a fresh GL context.
    struct Shared {
        Display* display = nullptr;
        XVisualInfo* visual = nullptr;
        Window window = 0;
    };
    static Shared& Connection() {
        static Shared shared = [] {
            Shared s;
            s.display = XOpenDisplay(nullptr);
            if (s.display == nullptr)
                return s;
            int attributes[] = {GLX_RGBA, GLX_RED_SIZE,   8, GLX_GREEN_SIZE, 8,  GLX_BLUE_SIZE,
                                8,        GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
            s.visual = glXChooseVisual(s.display, DefaultScreen(s.display), attributes);
            if (s.visual == nullptr)
                return s;
            Window root = RootWindow(s.display, s.visual->screen);
            XSetWindowAttributes swa{};
            swa.colormap = XCreateColormap(s.display, root, s.visual->visual, AllocNone);
            s.window = XCreateWindow(s.display, root, 0, 0, kSize, kSize, 0, s.visual->depth,
                                     InputOutput, s.visual->visual, CWColormap, &swa);
            return s;
        }();
        return shared;
    }

    void SetUp() override {
        Shared& shared = Connection();
        display_ = shared.display;
        ASSERT_NE(display_, nullptr) << "no X display (run under scripts/with_xvfb.sh)";
        ASSERT_NE(shared.visual, nullptr);
        window_ = shared.window;
        context_ = glXCreateContext(display_, shared.visual, nullptr, True);
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(glXMakeCurrent(display_, window_, context_));
        Load();
        // Render into an offscreen colour buffer so that readback never depends on the window.
        BindColourFramebuffer(kSize, kSize, GL_DEPTH_COMPONENT16);
        while (glGetError() != GL_NO_ERROR) {
        }
        Prepare();
    }

    // What a suite sets up on each fresh context, once the fixture's own set-up has passed.
    virtual void Prepare() {}

    void TearDown() override {
        if (display_ != nullptr && context_ != nullptr) {
            glXMakeCurrent(display_, None, nullptr);
            glXDestroyContext(display_, context_);
        }
    }

    void Load() {
#define NVEMU_TEST_FETCH(name) nv.name = nv::gl##name();
        NVEMU_TEST_NV_PROCS(NVEMU_TEST_FETCH)
#undef NVEMU_TEST_FETCH
    }

    // Loads `text` into a new vertex program (or state program) and returns its name; the
    // GL error and error position are left in `error` and `position`.
    GLuint LoadProgram(const std::string& text, GLenum target = GL_VERTEX_PROGRAM_NV) {
        GLuint id = 0;
        nv.GenProgramsNV(1, &id);
        nv.LoadProgramNV(target, id, static_cast<GLsizei>(text.size()),
                         reinterpret_cast<const GLubyte*>(text.data()));
        error = glGetError();
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &position);
        return id;
    }

    struct FeedbackVertex {
        float window[4];
        float color[4];
        float texcoord[4];
    };

    // Draws one point with the current vertex program and returns what reached the
    // rasteriser, through GL feedback; empty if nothing did.
    std::vector<FeedbackVertex> FeedbackPoint() {
        std::vector<GLfloat> buffer(64);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glBegin(GL_POINTS);
        glVertex4f(0, 0, 0, 1);
        glEnd();
        GLint count = glRenderMode(GL_RENDER);
        std::vector<FeedbackVertex> vertices;
        for (GLint i = 0; i + 13 <= count;) {
            if (buffer[i] != GL_POINT_TOKEN) {
                ++i;
                continue;
            }
            FeedbackVertex v;
            std::copy(&buffer[i + 1], &buffer[i + 5], v.window);
            std::copy(&buffer[i + 5], &buffer[i + 9], v.color);
            std::copy(&buffer[i + 9], &buffer[i + 13], v.texcoord);
            vertices.push_back(v);
            i += 13;
        }
        return vertices;
    }

    struct AttribArrayState {
        GLint size = 0;
        GLint stride = 0;
        GLint type = 0;
        GLvoid* pointer = nullptr;
    };

    // Attribute array `index` as glGetVertexAttribivNV and glGetVertexAttribPointervNV give it.
    AttribArrayState AttribArray(GLuint index) {
        AttribArrayState state;
        nv.GetVertexAttribivNV(index, GL_ATTRIB_ARRAY_SIZE_NV, &state.size);
        nv.GetVertexAttribivNV(index, GL_ATTRIB_ARRAY_STRIDE_NV, &state.stride);
        nv.GetVertexAttribivNV(index, GL_ATTRIB_ARRAY_TYPE_NV, &state.type);
        nv.GetVertexAttribPointervNV(index, GL_ATTRIB_ARRAY_POINTER_NV, &state.pointer);
        return state;
    }

    void ReadPixel(int x, int y, unsigned char* rgba) {
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    GLXContext context_ = nullptr;
    Nv nv{};
    GLenum error = GL_NO_ERROR;
    GLint position = 0;
};

} // namespace nvemu_test
