/*
 * Gathers the modules into one table that other code walks by slot, from 0 to kModuleCount.
 */
#include "../core/module_list.h"

#include "../core/state/core.h"

namespace nvemu {

extern const Module vertexProgramModule;
extern const Module registerCombinersModule;
extern const Module textureShaderModule;
extern const Module fragmentStage;

// In the order of ModuleSlot.
const Module* const kModules[] = {&vertexProgramModule, &registerCombinersModule,
                                  &textureShaderModule, &fragmentStage};
const int kModuleCount = kModuleSlots;
// Catches a missing or extra module at build time, but not a wrong order.
static_assert(sizeof kModules / sizeof kModules[0] == kModuleSlots, "module slots");

} // namespace nvemu
