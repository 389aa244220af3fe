#pragma once

// What leaves the layer: NVEMU_EXPORT marks an exported function (on Windows the module
// definition file made from the system's opengl32 decides what is exported).

#include "../core/module_contract.h"

#ifdef _WIN32
#define NVEMU_EXPORT extern "C"
#else
#define NVEMU_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace nvemu {

// The exported functions of the intercepted entry points by name, ended by {nullptr, nullptr}.
extern const ProcEntry kLayerProcs[];

// The exported symbol of an emulated extension's entry point (which records itself into display
// lists and picks the layer's or the host's function per context), or null.
void (*ExportedNvEntryPoint(const char* name))();

// The layer's function of that name for the current context, or null: the rest is the host's to
// hand out. An emulated extension's entry point where the extension is active, or an intercepted
// entry point's exported function.
void (*EmulatedProcAddress(const char* name))();
void (*InterceptedProcAddress(const char* name))();
void (*LayerProcAddress(const char* name))();

} // namespace nvemu
