/*
 * Ties each companion extension to its base module in one table, and reads the per-context flag
 * that says whether one is offered.
 */
#include "companions.h"

#include "context.h"

namespace nvemu {

extern const ProcEntry kRegisterCombiners2Procs[];
extern const ProcEntry kTextureShader2Procs[];

namespace {
const ProcEntry kNoProcs[] = {{nullptr, nullptr}};
} // namespace

// Rows are indexed by CompanionSlot, so their order must follow that enum; the assertion below
// checks only the count.
const Companion kCompanions[kCompanionSlots] = {
    {"GL_NV_vertex_program1_1", kVertexSlot, -1, kNoProcs},
    {"GL_NV_register_combiners2", kRegisterCombinersSlot, -1, kRegisterCombiners2Procs},
    {"GL_NV_texture_shader2", kTextureShaderSlot, -1, kTextureShader2Procs},
    {"GL_NV_texture_shader3", kTextureShaderSlot, kTextureShader2Companion, kNoProcs},
};

static_assert(kCompanionSlots == kCoreCompanionSlots, "companion slots");

bool CompanionActive(const Context& context, CompanionSlot slot) {
    return context.core.companionActive[slot];
}

} // namespace nvemu
