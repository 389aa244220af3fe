// An SDL2 window with an OpenGL context; every function through SDL_GL_GetProcAddress (SDL
// loads libGL itself with dlopen).

#include <SDL.h>

#include "scene.h"

#include <cstdio>

int DrawScene(const SceneRequest& request) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window =
        SDL_CreateWindow("loader", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Skipping the second call when there is no window leaves SDL's message about the window for
    // the report below.
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 2;
    }
    GlApi api;
// Runs after SDL_GL_CreateContext, which also makes the context current, as looked-up addresses
// may depend on the context.
#define LOADER_SDL(type, name) api.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
    LOADER_SCENE_FUNCTIONS(LOADER_SDL)
#undef LOADER_SDL
    int status = RunScene(request, api);
    // The status is already stored, so the context can go before its window and SDL last.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
