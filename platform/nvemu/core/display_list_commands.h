#pragma once

// The NV commands that read arrays, as list commands: each copies what the call reads, so the
// list keeps its values when the application's arrays change.

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

namespace nvemu {
namespace listed {

#define NVEMU_NV_COPIED(ret, name, params, args) std::function<void()> name params;
#include "../tables/nv_entry_points.def"

// And the intercepted ones (tables/entry_points.def's NVEMU_COPIED rows).
std::function<void()> glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params);
std::function<void()> glTexEnviv(GLenum target, GLenum pname, const GLint* params);

} // namespace listed
} // namespace nvemu
