#pragma once

// The contract between the layer's core (forwarding, contexts, errors, draw-time validation) and
// each emulated extension. The core owns the intercepted GL/GLX entry points and calls these hooks;
// a module owns its state (a member of Context), its own entry points and its program generation.

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

struct Context;

enum class ValueType { Boolean, Integer, Float, Double };

struct ProcEntry {
    const char* name;
    void (*function)();
};

struct Module {
    // Extension string token, e.g. "GL_NV_register_combiners". The module is active in a context
    // only when the host lacks this extension and the test knobs do not hide it.
    const char* extension;
    // The module's own entry points, ended by {nullptr, nullptr}; handed out by glXGetProcAddress.
    const ProcEntry* procs;

    // Each hook returns true when it handled the call (the core then does not forward it).
    bool (*enable)(Context& context, GLenum cap, bool enable);
    bool (*isEnabled)(Context& context, GLenum cap, GLboolean* result);
    // glGetBooleanv/Integerv/Floatv/Doublev; `params` points at the caller's array of `type`.
    bool (*get)(Context& context, GLenum pname, ValueType type, void* params);
    // `scalar` is true for glTexEnvf/glTexEnvi: `params` then holds exactly one value.
    bool (*texEnv)(Context& context, GLenum target, GLenum pname, ValueType type,
                   const void* params, bool scalar);
    bool (*getTexEnv)(Context& context, GLenum target, GLenum pname, ValueType type, void* params);

    // glPushAttrib/glPopAttrib: save and restore the groups in `mask` that the module owns.
    // The core keeps the stack of masks; the module keeps its own stack of saved state.
    void (*pushAttrib)(Context& context, GLbitfield mask);
    void (*popAttrib)(Context& context, GLbitfield mask);

    // Called before every draw while the module is active. Returns false when the draw must be
    // skipped (the module has already recorded the GL error). Must be cheap when nothing changed.
    bool (*validate)(Context& context);
    // Called when the host state that the module drives may have been changed behind its back
    // (after a forwarded glPopAttrib, or a context switch): forget what it believes is bound.
    void (*invalidateHost)(Context& context);
};

} // namespace nvemu
