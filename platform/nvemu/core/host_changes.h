#pragma once

// What draw-time results rest on and the layer learns only from the calls that change it: each
// such call bumps a serial, and a result is kept while the serials it was found at still hold.
// Texture objects are shared between contexts, so their serial is the process's; bindings,
// arrays and fog belong to one context (CoreState).

#include "context.h"

#include <atomic>

namespace nvemu {

inline std::atomic<unsigned> gTextureObjectSerial{1};

inline unsigned TextureObjectSerial() {
    return gTextureObjectSerial.load(std::memory_order_relaxed);
}

inline void TextureObjectsChanged() {
    gTextureObjectSerial.fetch_add(1, std::memory_order_relaxed);
}

// Anything may have changed: a host list ran, an attribute stack was popped, the context was
// made current.
void HostStateChanged(Context& context);

namespace hooks {
// What the table's NVEMU_NOTED rows call after forwarding, with the current context or null.
void TexturesChanged(Context* context);
void TextureBindingsChanged(Context* context);
void VertexArraysChanged(Context* context);
void FogChanged(Context* context);
} // namespace hooks

} // namespace nvemu
