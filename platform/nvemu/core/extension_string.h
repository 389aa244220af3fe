#pragma once

// The extension string the application sees (the host's tokens less those the settings hide, then
// the emulated extensions).

#include <cstddef>

namespace nvemu {

struct Context;

// Whether the space-separated `list` holds `token`.
bool HasToken(const char* list, const char* token);

namespace hooks {
// The extension list is the layer's only in compatibility contexts; elsewhere the host answers.
bool EnsureExtensions(Context& context);
} // namespace hooks

} // namespace nvemu
