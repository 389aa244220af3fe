#pragma once

// The texture units the fragment emulation covers in a context.

#include "../core/context.h"
#include "../compile/fragment_program/key.h"

namespace nvemu {

inline int Units(const Context& context) {
    return context.textureUnits < kMaxFragmentUnits ? context.textureUnits : kMaxFragmentUnits;
}

} // namespace nvemu
