#pragma once

// The layer's mirrors of the host's attribute stacks, through which each module saves and
// restores its own state at glPushAttrib/glPopAttrib and their client twins.

#include "state/core.h"

#include <GL/gl.h>

namespace nvemu {

// The host's depth of the stack `pname` names, as far as the mirror holds.
void LimitToHost(MirroredStack& stack, GLenum pname);

} // namespace nvemu
