// The application's own ARB fragment program, which replaces the emulated stages while it is
// enabled, and the host binding the layer shares with it.

#include "fragment.h"

#include "../host/host_table.h"

namespace nvemu {

void FragmentProgramApplicationEnable(Context& context, bool enable) {
    FragmentProgramState& state = context.fragmentProgram;
    if (context.core.listMode == GL_COMPILE) {
        return;
    }
    state.appEnabled = enable;
    // The forwarded call sets the host's enable; the layer has nothing of its own to undo.
    state.hostEnable = HostEnable::Off;
}

void FragmentProgramApplicationBind(Context& context, GLuint id) {
    FragmentProgramState& state = context.fragmentProgram;
    if (context.core.listMode == GL_COMPILE) {
        return;
    }
    state.appBound = id;
    state.bound = id;
    state.boundKnown = true;
    state.ownBound = false;
}

void FragmentProgramApplicationDelete(Context& context, GLsizei n, const GLuint* ids) {
    FragmentProgramState& state = context.fragmentProgram;
    for (GLsizei i = 0; i < n; ++i) {
        if (ids[i] != 0 && ids[i] == state.appBound) {
            state.appBound = 0;
        }
        if (ids[i] != 0 && state.boundKnown && ids[i] == state.bound) {
            state.bound = 0;
        }
    }
}

void EnsureApplicationFragmentBinding(Context& context) {
    FragmentProgramState& state = context.fragmentProgram;
    if (!state.boundKnown || state.bound != state.appBound) {
        NVEMU_HOST(glBindProgramARB)(GL_FRAGMENT_PROGRAM_ARB, state.appBound);
        state.bound = state.appBound;
        state.boundKnown = true;
    }
    state.ownBound = false;
}

} // namespace nvemu
