/*
 * Offers GL state calls to the modules active in the current context and passes them to the host
 * when no module takes them. Without a current context, or between Begin and End, the modules are
 * skipped for queries, enables and texture environment calls, and the host answers alone. The
 * client state and glGetTexEnv functions only report whether a module took the call, leaving the
 * host call to their caller. glMatrixMode differs: modules may replace the mode, and the host is
 * called in every case. Changes that affect vertex arrays also bump the context's arraySerial.
 */
#include "state_calls.h"

#include "active_modules.h"
#include "context_registry.h"
#include "display_list.h"
#include "extension_string.h"
#include "hooks.h"
#include "../host/host_table.h"

namespace nvemu {

// Converts each value as glGet does for the caller's type; `params` must have room for `count`
// elements of that type, and a count of 0 writes nothing.
void StoreIntegers(ValueType type, void* params, const GLint* values, int count) {
    for (int i = 0; i < count; ++i) {
        switch (type) {
        case ValueType::Boolean:
            // Compared with 0 rather than cast: 256 has to become GL_TRUE, while a cast to the
            // 8-bit GLboolean would give 0.
            static_cast<GLboolean*>(params)[i] = values[i] != 0 ? GL_TRUE : GL_FALSE;
            break;
        case ValueType::Integer:
            static_cast<GLint*>(params)[i] = values[i];
            break;
        case ValueType::Float:
            static_cast<GLfloat*>(params)[i] = static_cast<GLfloat>(values[i]);
            break;
        case ValueType::Double:
            static_cast<GLdouble*>(params)[i] = values[i];
            break;
        }
    }
}

namespace hooks {

namespace {

// The four glGet*v forms share this path. `type` has to agree with T, because StoreIntegers and
// the modules receive `params` untyped and write by `type` alone.
template <typename T>
void Get(GLenum pname, T* params, ValueType type, void(APIENTRY*& slot)(GLenum, T*),
         const char* name) {
    Context* context = tCurrent;
    if (context != nullptr && context->core.compatibility && !context->core.inBeginEnd) {
        if (pname == GL_MAX_TEXTURE_UNITS) {
            GLint units = context->textureUnits;
            StoreIntegers(type, params, &units, 1);
            return;
        }
        // The count is that of the layer's own list. If EnsureExtensions fails, the query goes on
        // to the modules and then to the host like other names.
        if (pname == GL_NUM_EXTENSIONS && EnsureExtensions(*context)) {
            GLint count = static_cast<GLint>(context->core.extensionList.size());
            StoreIntegers(type, params, &count, 1);
            return;
        }
        if (ActiveModuleHandles(*context, &Module::get, pname, type, params))
            return;
    }
    HostFunction(slot, name)(pname, params);
}

void Enable(GLenum cap, bool enable) {
    Context* context = tCurrent;
    // q generation decides whether fetches divide by q.
    if (context != nullptr && cap == GL_TEXTURE_GEN_Q)
        ++context->core.arraySerial;
    // The serial above is bumped before this check, so it moves even if a module takes the call or
    // the host rejects it.
    if (context != nullptr && !context->core.inBeginEnd)
        if (ActiveModuleHandles(*context, &Module::enable, cap, enable))
            return;
    if (enable)
        NVEMU_HOST(glEnable)(cap);
    else
        NVEMU_HOST(glDisable)(cap);
}

// True means a module took the call; on false the caller still has to make the host call. The
// serial is bumped in both cases.
bool ClientState(GLenum array, bool enable) {
    Context* context = tCurrent;
    if (context != nullptr)
        ++context->core.arraySerial;
    return context != nullptr && !context->core.inBeginEnd &&
           ActiveModuleHandles(*context, &Module::clientState, array, enable);
}

// The texture environment's values are GLfloat or GLint.
template <typename T> constexpr ValueType kTexEnvType = ValueType::Integer;
// Other types fall back to Integer, which is right for GLint, the only other type GetTexEnv is
// instantiated for below.
template <> constexpr ValueType kTexEnvType<GLfloat> = ValueType::Float;

// `scalar` is true for glTexEnvf and glTexEnvi, where `params` points at a single value on the
// caller's stack: a module must not read a second element then, nor keep the pointer.
bool ModulesTexEnv(GLenum target, GLenum pname, ValueType type, const void* params, bool scalar) {
    Context* context = tCurrent;
    if (context == nullptr || context->core.inBeginEnd)
        return false;
    return ActiveModuleHandles(*context, &Module::texEnv, target, pname, type, params, scalar);
}

} // namespace

bool EnableClientState(GLenum array) {
    return ClientState(array, true);
}
bool DisableClientState(GLenum array) {
    return ClientState(array, false);
}

template <typename T> bool GetTexEnv(GLenum target, GLenum pname, T* params) {
    Context* context = tCurrent;
    if (context == nullptr || context->core.inBeginEnd)
        return false;
    return ActiveModuleHandles(*context, &Module::getTexEnv, target, pname, kTexEnvType<T>,
                               static_cast<void*>(params));
}
// The template's body is in this source file and the header only declares it, so the two forms
// used elsewhere have to be instantiated here.
template bool GetTexEnv(GLenum, GLenum, GLfloat*);
template bool GetTexEnv(GLenum, GLenum, GLint*);

void glGetBooleanv(GLenum pname, GLboolean* params) {
    Get(pname, params, ValueType::Boolean, CurrentHostTable().glGetBooleanv, "glGetBooleanv");
}
void glGetIntegerv(GLenum pname, GLint* params) {
    Get(pname, params, ValueType::Integer, CurrentHostTable().glGetIntegerv, "glGetIntegerv");
}
void glGetFloatv(GLenum pname, GLfloat* params) {
    Get(pname, params, ValueType::Float, CurrentHostTable().glGetFloatv, "glGetFloatv");
}
void glGetDoublev(GLenum pname, GLdouble* params) {
    Get(pname, params, ValueType::Double, CurrentHostTable().glGetDoublev, "glGetDoublev");
}

void glEnable(GLenum cap) {
    Enable(cap, true);
}
void glDisable(GLenum cap) {
    Enable(cap, false);
}

GLboolean glIsEnabled(GLenum cap) {
    Context* context = tCurrent;
    GLboolean result = GL_FALSE;
    // `result` counts only when a module says it handled the query; otherwise the host's answer is
    // returned.
    if (context != nullptr && !context->core.inBeginEnd &&
        ActiveModuleHandles(*context, &Module::isEnabled, cap, &result))
        return result;
    return NVEMU_HOST(glIsEnabled)(cap);
}

// Each glTexEnv form is offered to the modules, else the host's (the table's rows take them into
// a list being compiled first).
void glTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    if (!ModulesTexEnv(target, pname, ValueType::Float, &param, true))
        NVEMU_HOST(glTexEnvf)(target, pname, param);
}
void glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params) {
    if (!ModulesTexEnv(target, pname, ValueType::Float, params, false))
        NVEMU_HOST(glTexEnvfv)(target, pname, params);
}
void glTexEnvi(GLenum target, GLenum pname, GLint param) {
    if (!ModulesTexEnv(target, pname, ValueType::Integer, &param, true))
        NVEMU_HOST(glTexEnvi)(target, pname, param);
}
void glTexEnviv(GLenum target, GLenum pname, const GLint* params) {
    if (!ModulesTexEnv(target, pname, ValueType::Integer, params, false))
        NVEMU_HOST(glTexEnviv)(target, pname, params);
}

void glMatrixMode(GLenum mode) {
    Context* context = tCurrent;
    if (context != nullptr)
        AnyActiveModule(*context, [&](const Module& module) {
            // The lambda returns false even after a replacement, so no module claims the call and
            // each later one is given the mode the earlier ones left.
            if (module.matrixMode != nullptr)
                mode = module.matrixMode(*context, mode);
            return false;
        });
    NVEMU_HOST(glMatrixMode)(mode);
}

} // namespace hooks

} // namespace nvemu
