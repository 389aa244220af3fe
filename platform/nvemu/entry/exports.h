#pragma once

#include "../core/module_contract.h"

namespace nvemu {

// The exported functions of the intercepted entry points by name, ended by {nullptr, nullptr}.
extern const ProcEntry kLayerProcs[];

} // namespace nvemu
