#pragma once

// The modules the core calls, in validation order: the vertex stage first, then the fragment
// extensions and the fragment stage they share. entry/module_list.cpp is the one place that
// names them.

#include "module_contract.h"

namespace nvemu {

extern const Module* const kModules[];
extern const int kModuleCount;

} // namespace nvemu
