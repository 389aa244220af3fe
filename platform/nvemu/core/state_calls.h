#pragma once

// The state calls the modules are offered (glGet*, glEnable/glDisable/glIsEnabled, the client
// states, glTexEnv, glMatrixMode): each active module in turn, else the host.

#include "module_contract.h"

#include <GL/gl.h>

namespace nvemu {

// Stores `count` integers into a glGet*v result array of `type`.
void StoreIntegers(ValueType type, void* params, const GLint* values, int count);

namespace hooks {
// What the table's NVEMU_UNLESS_HANDLED rows for the client states and glGetTexEnv call.
bool EnableClientState(GLenum array);
bool DisableClientState(GLenum array);
template <typename T> bool GetTexEnv(GLenum target, GLenum pname, T* params);
} // namespace hooks

} // namespace nvemu
