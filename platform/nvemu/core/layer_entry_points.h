#pragma once

// The layer's functions for the emulated entry points, nvemu::entry::glName, declared from the
// tables of nv_entry_points.h, and the rows of the proc tables glXGetProcAddress hands them out
// from.

#include "module_contract.h"
#include "nv_entry_points.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <type_traits>

namespace nvemu {

namespace entry {
#define NVEMU_DECLARE_ENTRY(list, ret, name, type, params, args) ret APIENTRY name params;
NV_EMULATED_TABLE(NV_WHOLE_ROW, NVEMU_DECLARE_ENTRY)
#undef NVEMU_DECLARE_ENTRY
} // namespace entry

// A function of the proc table, whose type must be exactly the entry point's PFN type: a
// signature that differs from the system's header fails the build here.
template <typename Type, typename Function> void (*CheckedProc(Function function))() {
    static_assert(std::is_same_v<Function, Type>,
                  "the layer's function has the type <GL/glext.h> gives the entry point");
    return reinterpret_cast<void (*)()>(function);
}

} // namespace nvemu

// One {name, function} of a ProcEntry table, for NV_..._TABLE(NV_WHOLE_ROW, NVEMU_PROC_ROW).
#define NVEMU_PROC_ROW(list, ret, name, type, params, args)                                        \
    {#name, ::nvemu::CheckedProc<type>(&::nvemu::entry::name)},
