#pragma once

// Every host function the layer calls, in one table: the entry points it intercepts and the
// others it drives. Each is resolved on first use by the one rule of host_lookup.h (with its
// ARB/EXT fallback); NVEMU_HOST(glName) is the host's glName.
//
// Linux has one table for the process. Windows has one per context, since the system's
// wglGetProcAddress answers for the current context only (per pixel format, on a real driver),
// and one for threads with no context current.

#include "host_lookup.h"
#include "thread_pointer.h"
#include "window_system.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

struct HostTable {
#define NVEMU_HOOK(ret, name, params, args) ret(APIENTRY* name) params = nullptr;
#define NVEMU_DRAW(name, params, args) void(APIENTRY * name) params = nullptr;
#define NVEMU_MATRIX(name, params, args) void(APIENTRY * name) params = nullptr;
#define NVEMU_RASTER(name, params, args) void(APIENTRY * name) params = nullptr;
#include "../tables/entry_points.def"
#define NVEMU_HOST_CALL(type, name) type name = nullptr;
#include "../tables/host_calls.def"
};

#ifdef _WIN32
// For threads with no context current: GL 1.1 and WGL from the system DLL's exports.
inline HostTable gNoContextHostTable;
// The current context's table, set by the WGL hooks (host/windows_host.h).
NVEMU_THREAD_POINTER(HostTable, tHostTable);
inline HostTable& CurrentHostTable() {
    HostTable* table = tHostTable;
    return table != nullptr ? *table : gNoContextHostTable;
}
#else
inline HostTable gHostTable;
inline HostTable& CurrentHostTable() {
    return gHostTable;
}
#endif

} // namespace nvemu

#define NVEMU_HOST(name) (::nvemu::HostFunction(::nvemu::CurrentHostTable().name, #name))
