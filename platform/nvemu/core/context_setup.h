#pragma once

#include "settings.h"

namespace nvemu {

struct Context;

// The layer's settings as the environment holds them now.
Settings SettingsFromEnvironment();

// What a new context starts with: its settings, which modules and companions are active in it,
// the texture units it reports, the depth of the attribute stack mirrors; then each active
// module's own.
void InitialiseContext(Context& context);

} // namespace nvemu
