#pragma once

#include <cstddef>

// The test binary replaces the global allocation functions, so that it can watch and refuse the
// working buffers that the texture builder asks for with new (std::nothrow) T[n].
namespace allocation_seam {

// While watching, every nothrow array allocation is recorded; the one with the given ordinal
// (1 = the first one asked for, 0 = none) is refused.
void StartWatching(int refuseOrdinal);
void StopWatching();

int RequestCount();
std::size_t RequestSize(int ordinal); // 1-based
// Watched allocations not yet released.
int LiveCount();

} // namespace allocation_seam
