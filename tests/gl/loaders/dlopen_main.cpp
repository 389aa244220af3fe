// Loads GL as SDL, glad, waffle and Wine's X11 driver do: dlopen("libGL.so.1"), and every
// function, GLX and NV ones included, with dlsym from that handle.

#include "scene.h"

#include <dlfcn.h>

#include <cstdio>

int DrawScene(const SceneRequest& request) {
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (gl == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    GlxApi glx;
    glx.ChooseVisual = reinterpret_cast<decltype(glx.ChooseVisual)>(dlsym(gl, "glXChooseVisual"));
    glx.CreateContext =
        reinterpret_cast<decltype(glx.CreateContext)>(dlsym(gl, "glXCreateContext"));
    glx.MakeCurrent = reinterpret_cast<decltype(glx.MakeCurrent)>(dlsym(gl, "glXMakeCurrent"));
    if (!MakeGlxContextCurrent(glx))
        return 2;
    GlApi api;
#define LOADER_DLSYM(type, name) api.name = reinterpret_cast<type>(dlsym(gl, "gl" #name));
    LOADER_SCENE_FUNCTIONS(LOADER_DLSYM)
#undef LOADER_DLSYM
    return RunScene(request, api);
}
