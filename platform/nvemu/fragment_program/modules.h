#pragma once

// The two fragment-side modules, as the core's table of modules names them.

#include "../core/module.h"

namespace nvemu {

extern const Module registerCombinersModule;
extern const Module textureShaderModule;

} // namespace nvemu
