#include "../core/module_list.h"

#include "../core/state/core.h"

namespace nvemu {

const Module* const kModules[] = {&vertexProgramModule, &registerCombinersModule,
                                  &textureShaderModule};
const int kModuleCount = 3;
static_assert(sizeof kModules / sizeof kModules[0] == kModuleSlots, "module slots");

} // namespace nvemu
