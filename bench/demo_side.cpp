// The demo's side of the benchmark: the real start-up (DemoInit, GLInit), the real message pump
// and frame (UpdateFrame, RenderFrame) on our platform and extension layers, in a working
// directory holding the assets. A technique is switched as the user does it: its digit key is
// held for one UpdateFrame.
//
// The platform's main hands WinMain the arguments joined by blanks; the driver passes only
// options without blanks in them.

#include "alloc_counter.h"
#include "frame_schedule.h"
#include "layer_statistics.h"

#include "demo.h"
#include "log.h"
#include "window.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool gDropGlyphs = false;

} // namespace

// The demo's glCallLists calls (its text) reach this definition first, the executable's own
// symbols coming before the libraries'; it passes them on to the layer unless --text none.
extern "C" void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    using CallLists = void (*)(GLsizei, GLenum, const GLvoid*);
    static const CallLists next = reinterpret_cast<CallLists>(dlsym(RTLD_NEXT, "glCallLists"));
    if (!gDropGlyphs && next != nullptr)
        next(n, type, lists);
}

namespace {

class DemoFrame : public FrameTarget {
  public:
    bool Available(int technique) override {
        if (technique == PASS_THROUGH_ATTENUATION)
            return NV_texture_shader_supported;
        if (technique == TEXTURE_3D_ATTENUATION)
            return EXT_texture3D_supported;
        return true;
    }

    void Select(int technique) override { pending_ = technique; }

    void Frame() override {
        if (!window.ProcessMessages()) {
            std::printf("bench: error the demo's window was closed\n");
            std::fflush(stdout);
            std::_Exit(1);
        }
        int key = pending_ >= 0 ? '1' + pending_ : 0;
        if (key != 0)
            window.keys[key] = true;
        UpdateFrame();
        if (key != 0) {
            window.keys[key] = false;
            pending_ = -1;
        }
        if (snapshotPath_ != nullptr) {
            std::remove(kScreenshot);
            window.keys[VK_F1] = true;
        }
        RenderFrame();
        if (snapshotPath_ != nullptr) {
            ConvertScreenshot();
            snapshotPath_ = nullptr;
            if (std::getenv("BENCH_DUMP_PROGRAMS") != nullptr)
                DumpPrograms();
        }
    }

    // The host programs the layer left bound after the frame, on standard error: what it
    // generated for the technique, with the host's count of native instructions.
    void DumpPrograms() {
        auto getProgramiv = reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetProgramivARB")));
        auto getProgramString = reinterpret_cast<PFNGLGETPROGRAMSTRINGARBPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetProgramStringARB")));
        if (getProgramiv == nullptr || getProgramString == nullptr)
            return;
        for (GLenum target : {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
            GLint binding = 0, length = 0, native = 0;
            getProgramiv(target, GL_PROGRAM_BINDING_ARB, &binding);
            getProgramiv(target, GL_PROGRAM_LENGTH_ARB, &length);
            getProgramiv(target, GL_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &native);
            std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
            if (length > 0)
                getProgramString(target, GL_PROGRAM_STRING_ARB, text.data());
            std::fprintf(stderr, "%s program %d, %d native instructions:\n%s\n",
                         target == GL_VERTEX_PROGRAM_ARB ? "vertex" : "fragment", binding, native,
                         text.data());
        }
    }

    // The demo's own screenshot of the frame, taken before its swap.
    void SnapshotNextFrame(const char* path) override { snapshotPath_ = path; }

    std::int64_t Compilations() override { return LayerCompilations(); }

  private:
    // 32-bit TGA, rows bottom up, blue-green-red-alpha, after an 18-byte header.
    void ConvertScreenshot() {
        const size_t size = static_cast<size_t>(window.width) * window.height * 4;
        std::vector<unsigned char> file(18 + size);
        FILE* in = std::fopen(kScreenshot, "rb");
        bool ok = in != nullptr && std::fread(file.data(), 1, file.size(), in) == file.size();
        if (in != nullptr)
            std::fclose(in);
        std::remove(kScreenshot);
        if (!ok || !WriteRawRgb(snapshotPath_, file.data() + 18, window.width, window.height, true))
            std::printf("bench: error no snapshot %s\n", snapshotPath_);
    }

    static constexpr const char* kScreenshot = "screen000.tga";
    int pending_ = -1;
    const char* snapshotPath_ = nullptr;
};

// A start-up step logged as the demo's WinMain logs it, and its phase timed once it succeeded.
bool Started(bool (*step)(), const char* name, const char* phase) {
    if (!step()) {
        errorLog.Error("%s Initiation failed", name);
        std::printf("bench: error the demo could not start\n");
        return false;
    }
    errorLog.Info("%s Initiation Successful", name);
    std::printf("bench: phase %s %.6f\n", phase, MonotonicSeconds());
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    std::vector<char*> arguments{const_cast<char*>("attenuation_bench_demo")};
    for (char* token = std::strtok(commandLine, " "); token != nullptr;
         token = std::strtok(nullptr, " "))
        arguments.push_back(token);
    RunOptions options;
    if (!ParseRunOptions(static_cast<int>(arguments.size()), arguments.data(), options))
        return 2;
    gDropGlyphs = std::strcmp(options.textMode, "none") == 0;

    std::printf("bench: phase entered-WinMain %.6f\n", MonotonicSeconds());
    errorLog.Create("Error Log.txt");
    if (!Started(DemoInit, "Demo", "after-DemoInit") || !Started(GLInit, "OpenGL", "after-GLInit"))
        return 1;

    static DemoFrame frame;
    int code = RunSchedule(frame, options);
    DemoShutdown();
    errorLog.Info("Exiting...");
    return code;
}
