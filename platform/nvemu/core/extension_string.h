#pragma once

// The extension string the application sees (the host's tokens less the hidden ones, then the
// emulated extensions) and the knob that hides extensions.

#include <cstddef>

namespace nvemu {

struct Context;

// NVEMU_HIDE_EXTENSIONS: comma-separated extension names to leave out of the extension string,
// emulated ones (which are then not emulated) or the host's own.
bool HiddenByKnob(const char* extension, std::size_t n);
bool HiddenByKnob(const char* extension);

// Whether the space-separated `list` holds `token`.
bool HasToken(const char* list, const char* token);

namespace hooks {
// The extension list is the layer's only in compatibility contexts; elsewhere the host answers.
bool EnsureExtensions(Context& context);
} // namespace hooks

} // namespace nvemu
