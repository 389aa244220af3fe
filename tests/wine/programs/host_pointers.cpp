// The layer's host functions on Windows belong to the context: run with the layer's opengl32.dll
// beside this program and NVEMU_HOST_GL naming standin_gl.dll, whose wglGetProcAddress answers
// NULL with no context current and a function of each context's own otherwise.
//   host_pointers.exe          the checks below; prints each and exits 1 if any failed
//   host_pointers.exe missing  calls a GL 1.1 function the stand-in lacks (the layer stops the
//                              program with a message)

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace {

using CreateContext = HGLRC(WINAPI*)(HDC);
using DeleteContext = BOOL(WINAPI*)(HGLRC);
using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
using GetProc = PROC(WINAPI*)(LPCSTR);
using Draw = void(APIENTRY*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
using LastCall = LONG (*)();

struct Layer {
    CreateContext create;
    DeleteContext destroy;
    MakeCurrent makeCurrent;
    GetProc getProc;
};

int gFailures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok" : "FAIL", what);
    if (!ok)
        ++gFailures;
}

template <typename F> F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct ThreadRun {
    Layer* layer;
    HGLRC context;
    Draw draw;
    LastCall lastCall;
    LONG seen;
};

DWORD WINAPI OnThread(void* parameter) {
    ThreadRun& run = *static_cast<ThreadRun*>(parameter);
    run.layer->makeCurrent(nullptr, run.context);
    run.draw(GL_TRIANGLES, 0, 0, 0, GL_UNSIGNED_SHORT, nullptr);
    run.seen = run.lastCall();
    run.layer->makeCurrent(nullptr, nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // By name: the loader takes the layer's beside this program (WINEDLLOVERRIDES=opengl32=n,b).
    HMODULE opengl = LoadLibraryA("opengl32.dll");
    const char* host = std::getenv("NVEMU_HOST_GL");
    HMODULE standin = host != nullptr ? LoadLibraryA(host) : nullptr;
    if (opengl == nullptr || standin == nullptr) {
        std::printf("FAIL the layer's opengl32.dll or the stand-in (NVEMU_HOST_GL) did not load\n");
        return 1;
    }
    Layer layer{Export<CreateContext>(opengl, "wglCreateContext"),
                Export<DeleteContext>(opengl, "wglDeleteContext"),
                Export<MakeCurrent>(opengl, "wglMakeCurrent"),
                Export<GetProc>(opengl, "wglGetProcAddress")};
    const LastCall lastCall = Export<LastCall>(standin, "standin_last_call");

    if (argc > 1 && std::strcmp(argv[1], "missing") == 0) {
        HGLRC context = layer.create(nullptr);
        layer.makeCurrent(nullptr, context);
        Export<void(APIENTRY*)(GLenum)>(opengl, "glEnable")(GL_BLEND);
        std::printf("FAIL the call of a missing function returned\n");
        return 1;
    }

    Check(layer.getProc("glDrawRangeElements") == nullptr,
          "with no context current the host has no glDrawRangeElements, nor has the layer");
    HGLRC a = layer.create(nullptr), b = layer.create(nullptr);
    layer.makeCurrent(nullptr, a);
    const Draw draw =
        reinterpret_cast<Draw>(reinterpret_cast<void (*)()>(layer.getProc("glDrawRangeElements")));
    Check(draw != nullptr, "with a context current the lookup that failed before succeeds");
    if (draw == nullptr)
        return 1;
    draw(GL_TRIANGLES, 0, 0, 0, GL_UNSIGNED_SHORT, nullptr);
    Check(lastCall() == 1, "a draw in the first context reaches the first context's function");
    Check(layer.getProc("glDrawRangeElementsEXT") == nullptr,
          "a host that answers 1 for a function it lacks gets no function of the layer's either");
    layer.makeCurrent(nullptr, b);
    draw(GL_TRIANGLES, 0, 0, 0, GL_UNSIGNED_SHORT, nullptr);
    Check(lastCall() == 2, "the same pointer in the second context reaches the second's function");
    layer.makeCurrent(nullptr, a);
    draw(GL_TRIANGLES, 0, 0, 0, GL_UNSIGNED_SHORT, nullptr);
    Check(lastCall() == 1, "back in the first context, the first's function again");

    // The stand-in hands the deleted context's handle to the next one, a new context.
    layer.destroy(b);
    HGLRC c = layer.create(nullptr);
    Check(c == b, "the stand-in reuses the deleted handle");
    ThreadRun run{&layer, c, draw, lastCall, 0};
    HANDLE thread = CreateThread(nullptr, 0, &OnThread, &run, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    Check(run.seen == 3, "a new context under a deleted one's handle, current on another thread, "
                         "reaches its own function");
    draw(GL_TRIANGLES, 0, 0, 0, GL_UNSIGNED_SHORT, nullptr);
    Check(lastCall() == 1, "meanwhile this thread's context is still the first");
    layer.makeCurrent(nullptr, nullptr);
    return gFailures == 0 ? 0 : 1;
}
