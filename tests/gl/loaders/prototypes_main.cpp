// Built with GL_GLEXT_PROTOTYPES and linked against libGL: the NV functions are called as
// symbols, which libGL exports as stubs.

#define GL_GLEXT_PROTOTYPES 1
#include "scene.h"

int DrawScene(const SceneRequest& request) {
    if (!MakeGlxContextCurrent(LinkedGlx()))
        return 2;
    GlApi api;
#define LOADER_SYMBOL(type, name) api.name = &gl##name;
    LOADER_SCENE_FUNCTIONS(LOADER_SYMBOL)
#undef LOADER_SYMBOL
    return RunScene(request, api);
}
