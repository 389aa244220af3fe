/*
 * Moves the serials against which kept draw-time results are checked. HostStateChanged moves those
 * of bindings, arrays, fog, matrices and texture objects together; each hook moves a single one
 * and accepts a null context.
 */
#include "host_changes.h"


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

void TexturesChanged(Context*) {
    TextureObjectsChanged();
}

void TextureBindingsChanged(Context* context) {
    if (context != nullptr)
        ++context->core.bindingSerial;
}

void VertexArraysChanged(Context* context) {
    if (context != nullptr)
        ++context->core.arraySerial;
}

void FogChanged(Context* context) {
    if (context != nullptr)
        ++context->core.fogSerial;
}

} // namespace hooks

} // namespace nvemu
