#pragma once

// Internals shared by the core's files.

#include "context.h"
#include "module.h"
#include "../linkage/host_lookup.h"

#include <GL/glx.h>

namespace nvemu {

// The host's entry point `name`, resolved once into `slot` (a stop with a message, never null,
// when the host has none).
template <typename F> F HostFunction(F& slot, const char* name) {
    if (slot == nullptr)
        slot = reinterpret_cast<F>(HostProcOrTrap(name));
    return slot;
}

// Stores `count` integers into a glGet*v result array of `type`.
void StoreIntegers(ValueType type, void* params, const GLint* values, int count);

// Runs every active module's validate hook in order; false when the draw must be skipped.
bool ValidateDraw(Context& context);

} // namespace nvemu
