#pragma once

namespace nvemu {

// A compatibility context, the only kind with the fixed-function state the NV extensions build
// on. Asks only what the context's version allows, so that no query leaves an error behind.
bool IsCompatibilityContext();

} // namespace nvemu
