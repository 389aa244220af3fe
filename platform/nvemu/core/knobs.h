#pragma once

// The layer's switches read from the environment.

namespace nvemu {

// True when `variable` is set to anything but "" or "0": a NVEMU_NO_... knob turning a path off.
bool SwitchedOff(const char* variable);

} // namespace nvemu
