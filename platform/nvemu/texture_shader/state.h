#pragma once

namespace nvemu {

// Placeholder until the module defines its state.
struct TextureShaderState {};

} // namespace nvemu
