#include "host_changes.h"

#include "context_registry.h"

namespace nvemu {

void HostStateChanged(Context& context) {
    CoreState& core = context.core;
    ++core.bindingSerial;
    ++core.arraySerial;
    ++core.fogSerial;
    ++core.matrixSerial;
    TextureObjectsChanged();
}

namespace hooks {

void TexturesChanged() {
    TextureObjectsChanged();
}

void TextureBindingsChanged() {
    if (Context* context = tCurrent)
        ++context->core.bindingSerial;
}

void VertexArraysChanged() {
    if (Context* context = tCurrent)
        ++context->core.arraySerial;
}

void FogChanged() {
    if (Context* context = tCurrent)
        ++context->core.fogSerial;
}

} // namespace hooks

} // namespace nvemu
