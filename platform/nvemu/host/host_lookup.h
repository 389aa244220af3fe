#pragma once

// Finding the host's GL functions: the one rule every part of the layer resolves them by.

#include <string>

namespace nvemu {

// The host's own entry point of that name, never one of the layer's (Linux: after the layer in
// the search order, in the host's libraries, or through the host's glXGetProcAddressARB;
// Windows: the system opengl32.dll's exports, or its wglGetProcAddress in the current context).
// A host that has a promoted function only under its extension's name gives that one (the ARB,
// then the EXT suffix). Null when the host has none.
void (*HostProc(const char* name))();

// HostProc(name), or, when the host has none, a function that stops the program with a message
// naming what was missing (printed now, at the lookup). Never null.
void (*HostProcOrTrap(const char* name))();

// Prints that the host has no `name` and returns the function that stops the program.
void (*MissingHostProc(const char* name))();

// HostProcOrTrap(name), resolved once into `slot`. Threads may resolve it at once: each stores
// the same pointer, atomically. A function the host lacks is looked up again at the next call,
// since on Windows another context may have it.
template <typename F> F HostFunction(F& slot, const char* name) {
    F function = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
    if (function == nullptr) {
        function = reinterpret_cast<F>(HostProc(name));
        if (function == nullptr)
            return reinterpret_cast<F>(MissingHostProc(name));
        __atomic_store_n(&slot, function, __ATOMIC_RELEASE);
    }
    return function;
}

// The platform's part (host/linux_host.cpp, host/windows_host.cpp).
// The host's function of exactly that name, or null.
void (*ExactHostProc(const char* name))();
// Where ExactHostProc looked, for the message that a function is missing.
std::string HostProcSearch();
// A message of the layer's: on standard error, and on Windows also through OutputDebugString (a
// program without a console shows none).
void LayerMessage(const std::string& text);

} // namespace nvemu
