// A program that loads libGL with RTLD_LOCAL, so that nothing after the preloaded layer in the
// global scope has GL, and still calls one GL function through the global scope (the layer's).
// Usage: host_lookup_probe forwards | stops
//   forwards  the layer's glGetString and glXGetProcAddressARB must give what the host's do
//   stops     with no libGL loaded and NVEMU_HOST_GL naming none, the call must stop the
//             program with a message, not jump to address 0: exits 0 from the SIGABRT

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstring>

namespace {

void Stopped(int) {
    const char message[] = "host_lookup_probe: stopped by the layer\n";
    ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    _exit(0);
}

} // namespace

int main(int argc, char** argv) {
    auto layerGetString =
        reinterpret_cast<decltype(&glGetString)>(dlsym(RTLD_DEFAULT, "glGetString"));
    if (argc > 1 && std::strcmp(argv[1], "stops") == 0 && layerGetString != nullptr) {
        // The layer needs no GL library, so nothing has put one in the scope.
        for (const char* library : {"libGL.so.1", "libOpenGL.so.0", "libGLX.so.0"})
            if (dlopen(library, RTLD_LAZY | RTLD_NOLOAD) != nullptr) {
                std::fprintf(stderr, "host_lookup_probe: %s is loaded\n", library);
                return 1;
            }
        std::signal(SIGABRT, Stopped);
        layerGetString(GL_VERSION);
        std::fprintf(stderr, "the call returned\n");
        return 1;
    }
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    auto layerGetProc = reinterpret_cast<decltype(&glXGetProcAddressARB)>(
        dlsym(RTLD_DEFAULT, "glXGetProcAddressARB"));
    if (gl == nullptr || layerGetString == nullptr || layerGetProc == nullptr) {
        std::fprintf(stderr, "need libGL.so.1 and the preloaded layer\n");
        return 2;
    }
    auto chooseVisual = reinterpret_cast<decltype(&glXChooseVisual)>(dlsym(gl, "glXChooseVisual"));
    auto createContext =
        reinterpret_cast<decltype(&glXCreateContext)>(dlsym(gl, "glXCreateContext"));
    auto makeCurrent = reinterpret_cast<decltype(&glXMakeCurrent)>(dlsym(gl, "glXMakeCurrent"));
    auto hostGetString = reinterpret_cast<decltype(&glGetString)>(dlsym(gl, "glGetString"));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo* visual = chooseVisual(display, DefaultScreen(display), attributes);
    GLXContext context =
        visual != nullptr ? createContext(display, visual, nullptr, True) : nullptr;
    if (context == nullptr || !makeCurrent(display, RootWindow(display, visual->screen), context))
        return 2;
    const GLubyte* host = hostGetString(GL_VERSION);
    const GLubyte* layer = layerGetString(GL_VERSION);
    if (host == nullptr || layer == nullptr ||
        std::strcmp(reinterpret_cast<const char*>(host), reinterpret_cast<const char*>(layer)) !=
            0) {
        std::fprintf(stderr, "host %s, through the layer %s\n", host ? (const char*)host : "null",
                     layer ? (const char*)layer : "null");
        return 1;
    }
    // Mesa's own library (which GLVND loads) has GL functions but no GLX ones.
    auto hostGetProc =
        reinterpret_cast<decltype(&glXGetProcAddressARB)>(dlsym(gl, "glXGetProcAddressARB"));
    const auto* name = reinterpret_cast<const GLubyte*>("glClearColor");
    if (layerGetProc(name) == nullptr || layerGetProc(name) != hostGetProc(name)) {
        std::fprintf(stderr, "glXGetProcAddressARB differs through the layer\n");
        return 1;
    }
    return 0;
}
