#pragma once

// The GL side of the fragment emulation, shared by the register combiner and texture shader
// modules: noting conventional state, draw-time validation, host queries.

#include "../core/context.h"
#include "../core/module_contract.h"

#include <iterator>

namespace nvemu {

// True when the emulated fragment stage is active in the context.
inline bool FragmentActive(const Context& context) {
    return context.core.active[kFragmentSlot];
}

// GL_CLAMP_VERTEX_COLOR as the host now has it (GL_FALSE lets colours past [0, 1] through).
void NoteVertexColorClamp(Context& context, GLenum clamp);
// Conventional texture enables, fog and colour sum: noted, never handled.
void NoteConventionalEnable(Context& context, GLenum cap, bool enable);
// GL_TEXTURE_ENV changes: notes the mode; handles (returns true for) GL_NONE, which the host
// does not know.
bool NoteConventionalTexEnv(Context& context, GLenum target, GLenum pname, ValueType type,
                            const void* params);
bool QueryConventionalTexEnv(Context& context, GLenum target, GLenum pname, ValueType type,
                             void* params);
// Reads back the conventional state from the host, for a context the layer has not watched
// from the start or whose state a forwarded glPopAttrib restored.
void SyncConventional(Context& context);

bool ValidateFragment(Context& context);

// The application's glEnable/glDisable(GL_FRAGMENT_PROGRAM_ARB), before it is forwarded.
void FragmentProgramApplicationEnable(Context& context, bool enable);
// The application's glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB), before it is forwarded.
void FragmentProgramApplicationBind(Context& context, GLuint id);
// The application's glDeleteProgramsARB, before it is forwarded: the host unbinds a deleted
// program.
void FragmentProgramApplicationDelete(Context& context, GLsizei n, const GLuint* ids);
// Before an ARB call that acts on the bound fragment program: the host's binding is the
// application's.
void EnsureApplicationFragmentBinding(Context& context);
void InvalidateFragmentHost(Context& context);

// The host's active texture unit, as an index.
int HostActiveUnit();

// What the texture each conventional fetch reads holds when it is of an NV format (0 else, or
// with `hostBases` the base format of the host's own).
void ConventionalFormats(Context& context, GLenum* formats, bool hostBases = false);

// Per-unit texture shader consistency, including the completeness of the host's texture objects;
// with `formats`, also the base format of each fetched texture.
void HostShaderConsistency(Context& context, bool* consistent, GLenum* formats = nullptr);

// glPushAttrib/glPopAttrib hooks: both modules own the texture and enable groups and keep
// their saved settings in a stack of the same form (settings, saved[], savedMask[], depth).
template <typename State> void PushFragmentSettings(State& state, GLbitfield mask) {
    if (!(mask & (GL_TEXTURE_BIT | GL_ENABLE_BIT))) {
        return;
    }
    if (state.depth < static_cast<int>(std::size(state.saved))) {
        state.saved[state.depth] = state.settings;
        state.savedMask[state.depth] = mask;
    }
    ++state.depth;
}

template <typename State>
void PopFragmentSettings(Context& context, State& state, GLbitfield mask) {
    if (!(mask & (GL_TEXTURE_BIT | GL_ENABLE_BIT)) || state.depth == 0) {
        return;
    }
    --state.depth;
    if (state.depth >= static_cast<int>(std::size(state.saved))) {
        return;
    }
    const auto& saved = state.saved[state.depth];
    if (mask & GL_TEXTURE_BIT) {
        state.settings = saved;
    } else {
        RestoreEnables(state.settings, saved);
    }
    context.fragmentProgram.dirty = true;
    context.fragmentProgram.constantsDirty = true;
}

} // namespace nvemu
