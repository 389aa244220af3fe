#pragma once

// Extensions that only extend an emulated one (a later revision of the same feature). One is
// offered where its base module is active, the host lacks it and the test knob does not hide it;
// its behaviour lives in the base module, which asks CompanionActive.

#include "module_contract.h"

namespace nvemu {

struct Context;

struct Companion {
    const char* extension;
    int baseModule; // its ModuleSlot
    int requires;   // another companion that must be offered too, or -1
    // Its own entry points, ended by {nullptr, nullptr}.
    const ProcEntry* procs;
};

enum CompanionSlot {
    kVertexProgram11,
    kRegisterCombiners2,
    kTextureShader2Companion,
    kTextureShader3Companion,
    kCompanionSlots
};

extern const Companion kCompanions[kCompanionSlots];

// Whether the companion in `slot` is offered in `context`.
bool CompanionActive(const Context& context, CompanionSlot slot);

} // namespace nvemu
