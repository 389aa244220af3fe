#pragma once

// Every host function the layer calls, in one table: the entry points it intercepts and the
// others it drives. Each is resolved on first use by the one rule of host_lookup.h (with its
// ARB/EXT fallback); NVEMU_HOST(glName) is the host's glName.

#include "host_lookup.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

namespace nvemu {
namespace host {
#define NVEMU_HOOK(ret, name, params, args) extern ret(*name) params;
#define NVEMU_DRAW(name, params, args) extern void(*name) params;
#define NVEMU_MATRIX(name, params, args) extern void(*name) params;
#define NVEMU_RASTER(name, params, args) extern void(*name) params;
#include "../tables/entry_points.def"
#define NVEMU_HOST_CALL(type, name) extern type name;
#include "../tables/host_calls.def"
} // namespace host
} // namespace nvemu

#define NVEMU_HOST(name) (::nvemu::HostFunction(::nvemu::host::name, #name))
