#pragma once

namespace nvemu {

struct Context;

// What a new context starts with: which modules and companions are active in it, the texture
// units it reports, the depth of the attribute stack mirrors; then each active module's own.
void InitialiseContext(Context& context);

} // namespace nvemu
