#pragma once

#include "../../compile/register_combiners/settings.h"

#include <GL/gl.h>

namespace nvemu {

// Saved copies for glPushAttrib; deeper than any host's attribute stack.
constexpr int kCombinerAttribStackDepth = 32;

struct RegisterCombinersState {
    CombinerSettings settings;
    CombinerSettings saved[kCombinerAttribStackDepth];
    GLbitfield savedMask[kCombinerAttribStackDepth] = {};
    int depth = 0;
};

} // namespace nvemu
