#pragma once

namespace nvemu {

// A compatibility context, the only kind with the fixed-function state the NV extensions build
// on. Asks only what the context's version allows, so that no query leaves an error behind.
bool IsCompatibilityContext();

// The host's GL_VERSION as major * 10 + minor (21 for 2.1); 0 when it has none.
int HostVersion();

} // namespace nvemu
