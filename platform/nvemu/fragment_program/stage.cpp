// The fragment stage as a module of its own: the one generated program that carries out both
// the register combiners and the texture shaders, validated after the vertex stage. It owns
// GL_FRAGMENT_PROGRAM_ARB, whose enable is the application's own while the layer drives the
// host's.

#include "fragment.h"

#include "../core/state_calls.h"

namespace nvemu {

namespace {

bool Enable(Context& context, GLenum cap, bool enable) {
    if (cap == GL_FRAGMENT_PROGRAM_ARB)
        FragmentProgramApplicationEnable(context, enable);
    // Forwarded: the host's enable is the application's until the next draw.
    return false;
}

bool IsEnabled(Context& context, GLenum cap, GLboolean* result) {
    if (cap != GL_FRAGMENT_PROGRAM_ARB)
        return false;
    *result = context.fragmentProgram.appEnabled ? GL_TRUE : GL_FALSE;
    return true;
}

bool Get(Context& context, GLenum pname, ValueType type, void* params) {
    if (pname != GL_FRAGMENT_PROGRAM_ARB)
        return false;
    GLint enabled = context.fragmentProgram.appEnabled;
    StoreIntegers(type, params, &enabled, 1);
    return true;
}

// The application's enable is kept at each mirrored push, by the push's place in the mirror,
// and given back by a pop of GL_ENABLE_BIT; so is the host's, which that pop may turn back on
// behind a layer that has turned it off since.
void PushAttrib(Context& context, GLbitfield) {
    FragmentProgramState& state = context.fragmentProgram;
    state.savedAppEnabled[context.core.attribs.depth - 1] = state.appEnabled;
    state.savedHostEnable[context.core.attribs.depth - 1] = state.hostEnable;
}

void PopAttrib(Context& context, GLbitfield mask) {
    FragmentProgramState& state = context.fragmentProgram;
    if (!(mask & GL_ENABLE_BIT))
        return;
    const int depth = context.core.attribs.depth;
    state.appEnabled = state.savedAppEnabled[depth];
    if (state.savedHostEnable[depth] != HostEnable::Off)
        state.hostEnable = HostEnable::PossiblyOn;
}

const ProcEntry kProcs[] = {{nullptr, nullptr}};

} // namespace

extern const Module fragmentStage;
const Module fragmentStage =
    Module(nullptr, "GL_ARB_fragment_program", kProcs)
        .With(&Module::serves, (1u << kRegisterCombinersSlot) | (1u << kTextureShaderSlot))
        .With(&Module::enable, Enable)
        .With(&Module::isEnabled, IsEnabled)
        .With(&Module::get, Get)
        .With(&Module::pushAttrib, PushAttrib)
        .With(&Module::popAttrib, PopAttrib)
        .With(&Module::validate, ValidateFragment)
        .With(&Module::invalidateHost, InvalidateFragmentHost);

} // namespace nvemu
