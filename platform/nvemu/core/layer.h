#pragma once

// Internals shared by the core's files.

#include "context.h"
#include "module_contract.h"
#include "module_list.h"
#include "../host/host_table.h"

#include <GL/glx.h>

namespace nvemu {

// Calls `visit` with each module active in the context, in order, until it returns true; true
// when it did.
template <typename Visit> bool AnyActiveModule(const Context& context, Visit visit) {
    for (int i = 0; i < kModuleCount; ++i)
        if (context.core.active[i] && visit(*kModules[i]))
            return true;
    return false;
}

// Offers the call to the `hook` of each active module that has one, in order, until one handles
// it; true when one did.
template <typename... Params, typename... Args>
bool ActiveModuleHandles(Context& context, bool (*Module::*hook)(Context&, Params...),
                         Args... args) {
    return AnyActiveModule(context, [&](const Module& module) {
        return module.*hook != nullptr && (module.*hook)(context, args...);
    });
}

// Calls the `hook` of each active module that has one, in order.
template <typename... Params, typename... Args>
void EachActiveModule(Context& context, void (*Module::*hook)(Context&, Params...), Args... args) {
    AnyActiveModule(context, [&](const Module& module) {
        if (module.*hook != nullptr)
            (module.*hook)(context, args...);
        return false;
    });
}

// Stores `count` integers into a glGet*v result array of `type`.
void StoreIntegers(ValueType type, void* params, const GLint* values, int count);

// Runs every active module's validate hook in order; false when the draw must be skipped.
// `fromArrays`: the draw takes its vertices from the arrays, not from glBegin/glEnd, a list
// or glRect.
bool ValidateDraw(Context& context, bool fromArrays = false);

// A context was created sharing display lists (and so program objects) with `share`, or none.
void NoteCreatedContext(GLXContext created, GLXContext share);

// True when an emulated fragment stage is active in the context.
inline bool FragmentActive(const Context& context) {
    return context.core.active[kRegisterCombinersSlot] || context.core.active[kTextureShaderSlot];
}

// The layer's hooks.
namespace hooks {
#define NVEMU_HOOK(ret, name, params, args) ret name params;
#define NVEMU_BOUND_PROGRAM(name, params, args)
#define NVEMU_UNLESS_HANDLED(name, params, args, handler)
#include "../tables/entry_points.def"

// What the table's NVEMU_BOUND_PROGRAM and NVEMU_UNLESS_HANDLED rows call (entry/arb_hooks.cpp,
// vertex_program/evaluator_hooks.cpp; layer.cpp's own are its local functions).
void BeforeBoundProgramCall(GLenum target);
template <typename T> bool GetProgramEnvParameter(GLenum target, GLuint index, T* v);
bool EnableAttribArray(GLuint index);
bool DisableAttribArray(GLuint index);
template <typename T> bool GetMap(GLenum target, GLenum query, T* v);
} // namespace hooks

} // namespace nvemu
