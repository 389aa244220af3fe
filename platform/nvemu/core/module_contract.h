#pragma once

// The contract between the layer's core (forwarding, contexts, errors, draw-time validation) and
// each emulated extension. The core owns the intercepted GL/GLX entry points and calls these hooks;
// a module owns its state (a member of Context), its own entry points and its program generation.

#include "../compile/value_type.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

struct Context;

struct ProcEntry {
    const char* name;
    void (*function)();
};

// Defined through With(field, hook) below, so that no hook lands in another's place (the
// push and pop hooks, for one, have the same type).
struct Module {
    using EnableHook = bool (*)(Context& context, GLenum cap, bool enable);
    using IsEnabledHook = bool (*)(Context& context, GLenum cap, GLboolean* result);
    using GetHook = bool (*)(Context& context, GLenum pname, ValueType type, void* params);
    using TexEnvHook = bool (*)(Context& context, GLenum target, GLenum pname, ValueType type,
                                const void* params, bool scalar);
    using GetTexEnvHook = bool (*)(Context& context, GLenum target, GLenum pname, ValueType type,
                                   void* params);
    using MaskHook = void (*)(Context& context, GLbitfield mask);
    using ValidateHook = bool (*)(Context& context);
    using ContextHook = void (*)(Context& context);
    using ClientStateHook = bool (*)(Context& context, GLenum array, bool enable);
    using MatrixModeHook = GLenum (*)(Context& context, GLenum mode);

    // Extension string token, e.g. "GL_NV_register_combiners". The module is active in a context
    // only when the host lacks this extension and the settings do not hide it.
    const char* extension = nullptr;
    // The host extension the module is built on: without it the extension cannot be offered.
    const char* hostRequires = nullptr;
    // The module's own entry points, ended by {nullptr, nullptr}; handed out by glXGetProcAddress.
    const ProcEntry* procs = nullptr;
    // A stage that modules share (the fragment program of the combiners and the texture
    // shaders) has no extension token: it is active where one of the modules it serves is
    // (bit i: kModules[i], which comes before it).
    unsigned serves = 0;

    // Each hook returns true when it handled the call (the core then does not forward it).
    EnableHook enable = nullptr;
    IsEnabledHook isEnabled = nullptr;
    // glGetBooleanv/Integerv/Floatv/Doublev; `params` points at the caller's array of `type`.
    GetHook get = nullptr;
    // `scalar` is true for glTexEnvf/glTexEnvi: `params` then holds exactly one value.
    TexEnvHook texEnv = nullptr;
    GetTexEnvHook getTexEnv = nullptr;
    // glEnableClientState/glDisableClientState.
    ClientStateHook clientState = nullptr;
    // glMatrixMode: the host matrix that stands for `mode` (the module may keep some itself).
    MatrixModeHook matrixMode = nullptr;
    // Before a glRasterPos* call is executed, outside Begin/End.
    ContextHook rasterPos = nullptr;

    // glPushAttrib/glPopAttrib: save and restore the groups in `mask` that the module owns.
    // The core keeps the stack of masks; the module keeps its own stack of saved state.
    MaskHook pushAttrib = nullptr;
    MaskHook popAttrib = nullptr;
    // The same for glPushClientAttrib/glPopClientAttrib.
    MaskHook pushClientAttrib = nullptr;
    MaskHook popClientAttrib = nullptr;

    // Called once when the module is found active in a new context.
    ContextHook initialise = nullptr;
    // Called before every draw while the module is active. Returns false when the draw must be
    // skipped (the module has already recorded the GL error). Must be cheap when nothing changed.
    ValidateHook validate = nullptr;
    // Called when the host state that the module drives may have been changed behind its back
    // (after a forwarded glPopAttrib, or a context switch): forget what it believes is bound.
    ContextHook invalidateHost = nullptr;

    constexpr Module(const char* extensionToken, const char* hostExtension,
                     const ProcEntry* procTable)
        : extension(extensionToken), hostRequires(hostExtension), procs(procTable) {}

    // This module with `hook` in `field`, e.g. .With(&Module::pushAttrib, PushAttrib): the field
    // named beside each hook stands in for a designated initialiser.
    template <typename Hook> struct Same { using Type = Hook; };
    template <typename Hook>
    constexpr Module With(Hook Module::*field, typename Same<Hook>::Type hook) const {
        Module module = *this;
        module.*field = hook;
        return module;
    }
};

} // namespace nvemu
