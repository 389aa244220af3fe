// Contexts current on several threads at once, each thread with its own context and its own
// emulated state, the contexts sharing one group of program objects.

#include <gtest/gtest.h>

#include "glx_setup.h"
#include "../../support/full_screen_quad.h"
#include "../../support/gl_proc.h"
#include "../../support/nv_procs.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <X11/extensions/Xge.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

extern "C" unsigned long nvemu_stats(const char* counter);

namespace {

// Loaded in the share group's first context before the threads start.
const GLuint kSharedProgram = 99;

// Runs `work` on a connection, pbuffer (width x height) and context of the thread's own, the
// context sharing `share`'s objects; what `work` returns (how many of `frames` went wrong), or
// every frame when the context cannot be made current.
template <typename Work>
int OnOwnContext(GLXContext share, int width, int height, int frames, Work work) {
    Display* display = OpenDisplayWithRetries();
    if (display == nullptr)
        return frames;
    GLXFBConfig config = ChoosePbufferConfig(display, 0);
    const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    GLXPbuffer pbuffer = glXCreatePbuffer(display, config, size);
    GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, share, True);
    int wrong = frames;
    if (glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
        glViewport(0, 0, width, height);
        wrong = work();
        glXMakeContextCurrent(display, None, None, nullptr);
    }
    glXDestroyContext(display, context);
    glXDestroyPbuffer(display, pbuffer);
    XCloseDisplay(display);
    return wrong;
}

// One thread's work: its own connection, pbuffer and context (sharing `share`'s programs),
// drawing with an NV program and a colour of its own; the number of frames whose pixel was
// wrong or whose shared program was missing.
int DrawOnThread(int index, GLXContext share, int frames) {
    return OnOwnContext(share, 4, 4, frames, [index, frames] {
        int wrong = 0;
        auto load = nv::glLoadProgramNV();
        auto bind = nv::glBindProgramNV();
        auto isProgram = nv::glIsProgramNV();
        auto parameter = nv::glProgramParameter4fNV();
        const std::string text =
            "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], c[" + std::to_string(index) + "];\nEND";
        const GLuint id = 100 + static_cast<GLuint>(index);
        for (int frame = 0; frame < frames; ++frame) {
            load(GL_VERTEX_PROGRAM_NV, id, static_cast<GLsizei>(text.size()),
                 reinterpret_cast<const GLubyte*>(text.data()));
            bind(GL_VERTEX_PROGRAM_NV, id);
            const float level = static_cast<float>((frame + index) % 4) / 3.0f;
            parameter(GL_VERTEX_PROGRAM_NV, static_cast<GLuint>(index), level, 1 - level, 0, 1);
            glEnable(GL_VERTEX_PROGRAM_NV);
            glClear(GL_COLOR_BUFFER_BIT);
            DrawFullScreenQuad();
            unsigned char rgba[4] = {};
            glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            const int expected = static_cast<int>(level * 255 + 0.5f);
            if (std::abs(rgba[0] - expected) > 1 || std::abs(rgba[1] - (255 - expected)) > 1 ||
                glGetError() != GL_NO_ERROR || !isProgram(id) || !isProgram(kSharedProgram))
                ++wrong;
            glDisable(GL_VERTEX_PROGRAM_NV);
        }
        return wrong;
    });
}

// One thread's text: glyph lists of its own range in the share group, redefined frame after frame
// while the other threads do the same, each line drawn (the layer's batch) and checked: the
// glyph's one pixel where the current definition puts it, none where the old one did.
int DrawTextOnThread(int index, GLXContext share, int frames) {
    return OnOwnContext(share, 16, 4, frames, [index, frames] {
        int wrong = 0;
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, 16, 0, 4, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLuint font = glGenLists(20);
        static const GLubyte kPixel = 0x80;
        static const GLubyte kIds[2] = {0, 1};
        for (int frame = 0; frame < frames; ++frame) {
            // Two glyphs of one pixel, the second moved along by the frame.
            const int at = (frame + index) % 8;
            for (GLuint i = 0; i < 20; ++i) {
                glNewList(font + i, GL_COMPILE);
                glBitmap(1, 1, i == 1 ? -static_cast<GLfloat>(at) : 0, 0, 1, 0, &kPixel);
                glEndList();
            }
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 1, 1);
            glRasterPos2i(2, 1);
            glListBase(font);
            glCallLists(2, GL_UNSIGNED_BYTE, kIds);
            unsigned char row[16 * 4] = {};
            glReadPixels(0, 1, 16, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
            for (int x = 0; x < 16; ++x) {
                const bool lit = row[4 * x] != 0;
                if (lit != (x == 2 || x == 3 + at))
                    ++wrong;
            }
            if (glGetError() != GL_NO_ERROR)
                ++wrong;
        }
        glDeleteLists(font, 20);
        return wrong;
    });
}

TEST(Threads, ContextsCurrentAtOnceKeepTheirOwnState) {
    XInitThreads();
    Display* display = OpenDisplayWithRetries();
    ASSERT_NE(display, nullptr) << "no X display (run under scripts/with_xvfb.sh)";
    // Every connection joins libXext's one table for the generic event extension when it first
    // uses an extension through libXext (each thread's first shared-memory image), and the table
    // is created on first use and freed when its last connection closes, neither under a lock: a
    // thread closing the last member while another joins writes into freed memory. This
    // connection joins first and stays open, so the table outlives the threads.
    int eventBase = 0, errorBase = 0;
    XGEQueryExtension(display, &eventBase, &errorBase);
    GLXFBConfig config = ChoosePbufferConfig(display, 0);
    ASSERT_TRUE(config != nullptr);
    // The share group's first context; never current itself.
    GLXContext root = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    const int size[] = {GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None};
    GLXPbuffer pbuffer = glXCreatePbuffer(display, config, size);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(glXMakeContextCurrent(display, pbuffer, pbuffer, root));
    const std::string text = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND";
    nv::glLoadProgramNV()(GL_VERTEX_PROGRAM_NV, kSharedProgram, static_cast<GLsizei>(text.size()),
                          reinterpret_cast<const GLubyte*>(text.data()));
    glXMakeContextCurrent(display, None, None, nullptr);
    XSync(display, False);
    constexpr int kThreads = 4;
    constexpr int kFrames = 40;
    std::atomic<int> wrong{0};
    std::atomic<int> wrongText{0};
    const unsigned long batched = nvemu_stats("batched strings");
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, root, &wrong] { wrong += DrawOnThread(i, root, kFrames); });
        threads.emplace_back(
            [i, root, &wrongText] { wrongText += DrawTextOnThread(i, root, kFrames); });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0) << "frames drawn wrong, of " << kThreads * kFrames;
    EXPECT_EQ(wrongText.load(), 0) << "pixels of text drawn wrong";
    EXPECT_EQ(nvemu_stats("batched strings") - batched,
              static_cast<unsigned long>(kThreads * kFrames));
    glXDestroyContext(display, root);
    glXDestroyPbuffer(display, pbuffer);
    // The connection stays open until the process ends: closing it unloads the host's driver,
    // whose own allocations then leak-check as an unknown library's.
    XSync(display, False);
}

} // namespace
