/*
 * Keeps the layer's own error for the current context beside the host's. The first one recorded
 * stays until glGetError returns and clears it; with none pending, glGetError asks the host.
 */
#include "context_registry.h"
#include "hooks.h"
#include "../host/host_table.h"

namespace nvemu {

void SetError(GLenum error) {
    Context* context = tCurrent;
    if (context != nullptr && context->error == GL_NO_ERROR)
        context->error = error;
}

namespace hooks {

GLenum glGetError() {
    Context* context = tCurrent;
    if (context != nullptr && context->error != GL_NO_ERROR) {
        GLenum error = context->error;
        context->error = GL_NO_ERROR;
        return error;
    }
    return NVEMU_HOST(glGetError)();
}

} // namespace hooks

} // namespace nvemu
