#pragma once

// The emulated NV entry points fetched the way an application fetches them, each by its row of
// the NV table: nv::glLoadProgramNV() is the pointer glXGetProcAddressARB gives, of the row's
// PFN type (null when there is none).

#include "gl_proc.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "nv_entry_points.h"

namespace nv {
#define NV_TEST_PROC(type, name)                                                                   \
    inline type name() {                                                                           \
        return GlProc<type>(#name);                                                                \
    }
NV_EMULATED_TABLE(NV_TYPE_AND_NAME, NV_TEST_PROC)
#undef NV_TEST_PROC
} // namespace nv
