#pragma once

// Finding the host's GL functions: the one rule every part of the layer resolves them by.

namespace nvemu {

// The host's own entry point of that name (after the layer in the search order, in the host's
// libraries, or through the host's glXGetProcAddressARB), never one of the layer's. A host that
// has a promoted function only under its extension's name gives that one (the ARB, then the EXT
// suffix). Null when the host has none.
void (*HostProc(const char* name))();

// HostProc(name), or, when the host has none, a function that stops the program with a message
// naming what was missing (printed now, at the lookup). Never null.
void (*HostProcOrTrap(const char* name))();

// HostProcOrTrap(name), resolved once into `slot`. Threads may resolve it at once: each stores
// the same pointer, atomically.
template <typename F> F HostFunction(F& slot, const char* name) {
    F function = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
    if (function == nullptr) {
        function = reinterpret_cast<F>(HostProcOrTrap(name));
        __atomic_store_n(&slot, function, __ATOMIC_RELEASE);
    }
    return function;
}

// The exported symbol of an emulated extension's entry point (which records itself into display
// lists and picks the layer's or the host's function per context), or null.
void (*ExportedNvEntryPoint(const char* name))();

} // namespace nvemu
