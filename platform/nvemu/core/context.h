#pragma once

// Per-GLX-context state of the layer. One Context exists for each GLX context that has been made
// current; it is created on the first glXMakeCurrent and destroyed with glXDestroyContext.

#include "state/core.h"
#include "state/evaluators.h"
#include "state/fragment_program.h"
#include "state/register_combiners.h"
#include "state/texture_shader.h"
#include "state/vertex_program.h"

#include <GL/gl.h>

namespace nvemu {

struct Context {
    void* glxContext = nullptr;
    // The texture units the layer reports (the host's, capped by the test knob).
    int textureUnits = 0;
    // The layer's own pending error, reported by glGetError ahead of the host's.
    GLenum error = GL_NO_ERROR;

    VertexProgramState vertexProgram;
    EvaluatorState evaluators;
    RegisterCombinersState registerCombiners;
    TextureShaderState textureShader;
    FragmentProgramState fragmentProgram;
    // The core's bookkeeping: active modules, attribute stacks, Begin/End and display lists.
    CoreState core;
};

// The context current on the calling thread, or null.
Context* CurrentContext();

// Records `error` for the current context unless one is already pending (GL's sticky first error).
void SetError(GLenum error);

} // namespace nvemu
