// Uses GLEW: a GLX context, glewInit, and the functions as GLEW's names.

#include <GL/glew.h>

#include "scene.h"

#include <cstdio>

int DrawScene(const SceneRequest& request) {
    if (!MakeGlxContextCurrent(LinkedGlx()))
        return 2;
    GLenum status = glewInit();
    if (status != GLEW_OK) {
        std::fprintf(stderr, "glewInit: %s\n", glewGetErrorString(status));
        return 2;
    }
    // GLEW's own view of the extensions must agree with the string.
    bool nv = GLEW_NV_vertex_program && GLEW_NV_register_combiners && GLEW_NV_texture_shader;
    if (nv != (request.mode == SceneMode::Layer)) {
        std::fprintf(stderr, "GLEW %s the NV extensions\n", nv ? "reports" : "does not report");
        return 1;
    }
    GlApi api;
#define LOADER_GLEW(type, name) api.name = gl##name;
    LOADER_SCENE_FUNCTIONS(LOADER_GLEW)
#undef LOADER_GLEW
    return RunScene(request, api);
}
