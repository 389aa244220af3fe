#pragma once

// Internals shared by the core's files.

#include "context.h"
#include "module.h"
#include "../linkage/host_lookup.h"

#include <GL/glx.h>

namespace nvemu {

// Stores `count` integers into a glGet*v result array of `type`.
void StoreIntegers(ValueType type, void* params, const GLint* values, int count);

// Runs every active module's validate hook in order; false when the draw must be skipped.
bool ValidateDraw(Context& context);

// A context was created sharing display lists (and so program objects) with `share`, or none.
void NoteCreatedContext(GLXContext created, GLXContext share);

// True when an emulated fragment stage is active in the context.
inline bool FragmentActive(const Context& context) {
    return context.core.active[1] || context.core.active[2];
}

// The host's entry points of the table, resolved on first use, and the layer's hooks.
namespace host {
#define NVEMU_HOOK(ret, name, params, args) extern ret(*name) params;
#define NVEMU_DRAW(name, params, args) extern void(*name) params;
#define NVEMU_MATRIX(name, params, args) extern void(*name) params;
#define NVEMU_RASTER(name, params, args) extern void(*name) params;
#include "entry_points.def"
} // namespace host
namespace hooks {
#define NVEMU_HOOK(ret, name, params, args) ret name params;
#include "entry_points.def"
} // namespace hooks

#define NVEMU_HOST(name) (::nvemu::HostFunction(::nvemu::host::name, #name))

} // namespace nvemu
