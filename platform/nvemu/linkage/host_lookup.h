#pragma once

// Finding the host's GL functions (HostProc in core/context.h is the nullable form).

namespace nvemu {

// The host's entry point of that name, or, when the host has none, a function that stops the
// program with a message naming what was missing (printed now, at the lookup). Never null.
void (*HostProcOrTrap(const char* name))();

// The exported symbol of an emulated extension's entry point (which records itself into display
// lists and picks the layer's or the host's function per context), or null.
void (*ExportedNvEntryPoint(const char* name))();

} // namespace nvemu
