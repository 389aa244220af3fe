#pragma once

// Draw-time validation: every active module brings the host up to date before a draw.

#include "context.h"

#include <string_view>

namespace nvemu {

// Runs every active module's validate hook in order; false when the draw must be skipped.
// `fromArrays`: the draw takes its vertices from the arrays, not from glBegin/glEnd, a list
// or glRect.
bool ValidateDraw(Context& context, bool fromArrays = false);

// Which NVEMU_DRAW entry points take their vertices from the arrays.
constexpr bool DrawsFromArrays(std::string_view name) {
    return name.substr(0, 6) != "glRect";
}

namespace hooks {
// A draw now: a context, outside Begin/End, and no list only being compiled.
inline bool Drawable(Context* context) {
    return context != nullptr && !context->core.inBeginEnd && context->core.listMode != GL_COMPILE;
}
} // namespace hooks

} // namespace nvemu
