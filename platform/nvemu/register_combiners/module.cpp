#include "../compile/register_combiners/combiner_rules.h"

#include "../core/companions.h"
#include "../core/context.h"
#include "../fragment_program/fragment.h"
#include "../core/module_contract.h"
#include "../core/layer_entry_points.h"
#include "../compile/fragment_program/values.h"

namespace nvemu {

namespace {

// The context the entry points act on; none between glBegin and glEnd, where they are errors.
Context* Current() {
    Context* context = CurrentContext();
    if (context && context->core.inBeginEnd) {
        SetError(GL_INVALID_OPERATION);
        // Callers see null both here and when no context is current, and simply return. Only this
        // case records an error.
        return nullptr;
    }
    return context;
}

// Records the outcome of a state-changing call.
void Changed(Context& context, GLenum error, bool constantsOnly = false) {
    // A failed call changed no setting, so nothing is marked.
    if (error != GL_NO_ERROR) {
        SetError(error);
        return;
    }
    // New constant values leave the combiner setup as it is, so they get their own mark and do not
    // set `dirty`.
    if (constantsOnly) {
        context.fragmentProgram.constantsDirty = true;
    } else {
        context.fragmentProgram.dirty = true;
    }
}

void SetParameter(GLenum pname, ValueType type, const void* params, bool vectorForm) {
    Context* context = Current();
    if (!context) {
        return;
    }
    double values[4] = {};
    LoadValues(type, params, vectorForm ? CombinerParameterCount(pname) : 1, values);
    const GLenum error = SetCombinerParameter(context->registerCombiners.settings, pname, values,
                                              vectorForm, type == ValueType::Integer);
    Changed(*context, error, pname == GL_CONSTANT_COLOR0_NV || pname == GL_CONSTANT_COLOR1_NV);
}

// Finishes a query: the caller's memory is written only on success. The values are enums or flags,
// so the float forms get them by plain conversion.
template <typename T> void Deliver(GLenum error, GLint value, T* params) {
    if (error != GL_NO_ERROR) {
        SetError(error);
        return;
    }
    *params = static_cast<T>(value);
}

template <typename T>
void Query(GLenum stage, GLenum portion, GLenum variable, GLenum pname, T* params) {
    if (Context* context = Current()) {
        GLint value = 0;
        const GLenum error = GetCombinerInput(context->registerCombiners.settings, stage, portion,
                                              variable, pname, &value);
        Deliver(error, value, params);
    }
}

template <typename T> void Query(GLenum stage, GLenum portion, GLenum pname, T* params) {
    if (Context* context = Current()) {
        GLint value = 0;
        const GLenum error =
            GetCombinerOutput(context->registerCombiners.settings, stage, portion, pname, &value);
        Deliver(error, value, params);
    }
}

template <typename T> void Query(GLenum variable, GLenum pname, T* params) {
    if (Context* context = Current()) {
        GLint value = 0;
        const GLenum error =
            GetFinalCombinerInput(context->registerCombiners.settings, variable, pname, &value);
        Deliver(error, value, params);
    }
}

} // namespace

void APIENTRY entry::glCombinerParameterfvNV(GLenum pname, const GLfloat* params) {
    SetParameter(pname, ValueType::Float, params, true);
}
void APIENTRY entry::glCombinerParameterivNV(GLenum pname, const GLint* params) {
    SetParameter(pname, ValueType::Integer, params, true);
}
// The address of the parameter stands in for the array of the vector form; `false` limits the read
// to that one value.
void APIENTRY entry::glCombinerParameterfNV(GLenum pname, GLfloat param) {
    SetParameter(pname, ValueType::Float, &param, false);
}
void APIENTRY entry::glCombinerParameteriNV(GLenum pname, GLint param) {
    SetParameter(pname, ValueType::Integer, &param, false);
}

// The context's own unit count decides which texture registers the call may name.
void APIENTRY entry::glCombinerInputNV(GLenum stage, GLenum portion, GLenum variable, GLenum input,
                                       GLenum mapping, GLenum componentUsage) {
    if (Context* context = Current()) {
        Changed(*context,
                SetCombinerInput(context->registerCombiners.settings, context->textureUnits, stage,
                                 portion, variable, input, mapping, componentUsage));
    }
}

void APIENTRY entry::glCombinerOutputNV(GLenum stage, GLenum portion, GLenum abOutput,
                                        GLenum cdOutput, GLenum sumOutput, GLenum scale,
                                        GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                                        GLboolean muxSum) {
    if (Context* context = Current()) {
        Changed(*context,
                SetCombinerOutput(context->registerCombiners.settings, context->textureUnits, stage,
                                  portion, abOutput, cdOutput, sumOutput, scale, bias, abDotProduct,
                                  cdDotProduct, muxSum));
    }
}

void APIENTRY entry::glFinalCombinerInputNV(GLenum variable, GLenum input, GLenum mapping,
                                            GLenum componentUsage) {
    if (Context* context = Current()) {
        Changed(*context,
                SetFinalCombinerInput(context->registerCombiners.settings, context->textureUnits,
                                      variable, input, mapping, componentUsage));
    }
}

// The six queries differ in the state they name, told apart by their count of arguments, and in
// their result type.
#define NVEMU_QUERY(list, ret, name, type, params, args)                                           \
    ret APIENTRY entry::name params {                                                              \
        Query args;                                                                                \
    }
NV_REGISTER_COMBINERS_QUERIES_TABLE(NV_WHOLE_ROW, NVEMU_QUERY)
#undef NVEMU_QUERY

void APIENTRY entry::glCombinerStageParameterfvNV(GLenum stage, GLenum pname,
                                                  const GLfloat* params) {
    if (Context* context = Current()) {
        Changed(
            *context,
            SetCombinerStageParameter(context->registerCombiners.settings, stage, pname, params),
            true);
    }
}

// Does not go through Deliver, as four floats are written straight to `params`, and only when
// there is no error.
void APIENTRY entry::glGetCombinerStageParameterfvNV(GLenum stage, GLenum pname, GLfloat* params) {
    if (Context* context = Current()) {
        const GLenum error =
            GetCombinerStageParameter(context->registerCombiners.settings, stage, pname, params);
        if (error != GL_NO_ERROR) {
            SetError(error);
        }
    }
}

namespace {

// Per-stage constants belong to the companion extension, so its enum is recognised only in
// contexts where that is active.
bool PerStageConstantsOffered(Context& context) {
    return CompanionActive(context, kRegisterCombiners2);
}

const ProcEntry kProcs[] = {
    NV_REGISTER_COMBINERS_TABLE(NV_WHOLE_ROW, NVEMU_PROC_ROW){nullptr, nullptr}};

bool Enable(Context& context, GLenum cap, bool enable) {
    if (cap == GL_REGISTER_COMBINERS_NV) {
        context.registerCombiners.settings.enabled = enable;
        context.fragmentProgram.dirty = true;
        return true;
    }
    if (cap == GL_PER_STAGE_CONSTANTS_NV && PerStageConstantsOffered(context)) {
        context.registerCombiners.settings.perStageConstants = enable;
        context.fragmentProgram.dirty = true;
        context.fragmentProgram.constantsDirty = true;
        return true;
    }
    // The texture shader module notes these when it is active.
    if (!context.core.active[kTextureShaderSlot]) {
        NoteConventionalEnable(context, cap, enable);
    }
    return false;
}

// Where the companion is not active, GL_PER_STAGE_CONSTANTS_NV falls through to the last test and
// is reported as not taken.
bool IsEnabled(Context& context, GLenum cap, GLboolean* result) {
    const CombinerSettings& settings = context.registerCombiners.settings;
    if (cap == GL_PER_STAGE_CONSTANTS_NV && PerStageConstantsOffered(context)) {
        *result = settings.perStageConstants ? GL_TRUE : GL_FALSE;
        return true;
    }
    if (cap != GL_REGISTER_COMBINERS_NV) {
        return false;
    }
    *result = settings.enabled ? GL_TRUE : GL_FALSE;
    return true;
}

bool Get(Context& context, GLenum pname, ValueType type, void* params) {
    // Handled apart from QueryCombinerState, which sees only the settings and cannot tell whether
    // the companion is active.
    if (pname == GL_PER_STAGE_CONSTANTS_NV && PerStageConstantsOffered(context)) {
        const double value = context.registerCombiners.settings.perStageConstants ? 1 : 0;
        StoreValues(type, params, &value, 1, false);
        return true;
    }
    double values[4];
    bool color = false;
    const int count = QueryCombinerState(context.registerCombiners.settings, pname, values, &color);
    // A count of 0 means the name is not the combiners'. `params` has not been written, and
    // `values` is not read.
    if (count == 0) {
        return false;
    }
    // `color` is true only for the constant colours, and selects colour conversion for the type
    // asked for.
    StoreValues(type, params, values, count, color);
    return true;
}

bool TexEnv(Context& context, GLenum target, GLenum pname, ValueType type, const void* params,
            bool /*scalar*/) {
    // The texture shader module handles these when it is active.
    if (context.core.active[kTextureShaderSlot]) {
        return false;
    }
    // Without texture shaders GL_NONE is no mode: the host reports it.
    if (target == GL_TEXTURE_ENV &&
        !(pname == GL_TEXTURE_ENV_MODE && LoadInteger(type, params) == GL_NONE)) {
        return NoteConventionalTexEnv(context, target, pname, type, params);
    }
    return false;
}

void PushAttrib(Context& context, GLbitfield mask) {
    PushFragmentSettings(context.registerCombiners, mask);
}

// Takes the context as well as the settings, unlike the push.
void PopAttrib(Context& context, GLbitfield mask) {
    PopFragmentSettings(context, context.registerCombiners, mask);
}

} // namespace

// A const array at namespace scope would otherwise be private to this file; declaring it extern
// first lets other files link to it.
extern const ProcEntry kRegisterCombiners2Procs[];
const ProcEntry kRegisterCombiners2Procs[] = {
    NV_REGISTER_COMBINERS2_TABLE(NV_WHOLE_ROW, NVEMU_PROC_ROW){nullptr, nullptr}};

extern const Module registerCombinersModule;
const Module registerCombinersModule =
    Module("GL_NV_register_combiners", "GL_ARB_fragment_program", kProcs)
        .With(&Module::enable, Enable)
        .With(&Module::isEnabled, IsEnabled)
        .With(&Module::get, Get)
        .With(&Module::texEnv, TexEnv)
        .With(&Module::pushAttrib, PushAttrib)
        .With(&Module::popAttrib, PopAttrib);

} // namespace nvemu
