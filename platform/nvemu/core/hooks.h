#pragma once

// The layer's functions for the intercepted entry points (tables/entry_points.def), which the
// exported functions call.

#include <GL/gl.h>
#include <GL/glext.h>
#include "../host/window_system.h"

namespace nvemu {

namespace hooks {
#define NVEMU_HOOK(ret, name, params, args) ret name params;
#define NVEMU_BOUND_PROGRAM(name, params, args)
#define NVEMU_UNLESS_HANDLED(name, params, args, handler)
#define NVEMU_NOTED(name, params, args, note)
#include "../tables/entry_points.def"

// What the table's NVEMU_BOUND_PROGRAM and NVEMU_UNLESS_HANDLED rows call (entry/arb_hooks.cpp,
// vertex_program/evaluator_hooks.cpp; core/state_calls.h declares the core's own).
void BeforeBoundProgramCall(GLenum target);
template <typename T> bool GetProgramEnvParameter(GLenum target, GLuint index, T* v);
bool EnableAttribArray(GLuint index);
bool DisableAttribArray(GLuint index);
template <typename T> bool GetMap(GLenum target, GLenum query, T* v);
// glReadPixels in an NV texture format or type, which only texture images take
// (texture_images/images.cpp).
bool ReadPixelsRefused(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       GLvoid* pixels);
} // namespace hooks

} // namespace nvemu
