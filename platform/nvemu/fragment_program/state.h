#pragma once

namespace nvemu {

// Placeholder until the module defines its state.
struct FragmentProgramState {};

} // namespace nvemu
