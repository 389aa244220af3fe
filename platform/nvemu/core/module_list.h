#pragma once

// The layer's table of emulated extensions. The vertex side is defined in vertex_program/, the
// fragment side in register_combiners/ and texture_shader/.

#include "module_contract.h"

namespace nvemu {

extern const Module vertexProgramModule;
extern const Module registerCombinersModule;
extern const Module textureShaderModule;

// In validation order: the vertex stage first, then the fragment stages.
extern const Module* const kModules[];
extern const int kModuleCount;

} // namespace nvemu
