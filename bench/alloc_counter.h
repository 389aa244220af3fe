#pragma once

// Counts heap allocations made by the process: malloc, calloc, realloc, the aligned allocators
// and the global operator new, replaced in the executable that links alloc_counter.cpp. Because an
// executable's definitions come first in symbol lookup, the host GL driver and every shared
// library are counted too. Counts are split by thread: the thread that called
// AllocationCounterMarkMainThread (the one that renders) and all others (the driver's worker
// threads). Frees are not counted.

#include <cstdint>

struct AllocationCounts {
    std::uint64_t mainThread = 0;
    std::uint64_t otherThreads = 0;
};

void AllocationCounterMarkMainThread();
AllocationCounts AllocationCounterRead();
// True when malloc itself is interposed; false in sanitizer builds, where only operator new is
// counted (the sanitizer's runtime owns malloc).
bool AllocationCounterCoversMalloc();

// Attribution, too slow for timed frames (it walks the stack of every allocation): an allocation on
// the main thread is "ours" when the innermost caller outside the C and C++ runtimes lies in an
// object loaded from `ourTree` (the build tree: the executable and our shared libraries), and
// "host" otherwise (the GL driver, X libraries, ...). The first `traceOurs` of ours and
// `traceHost` of the host's keep their call stacks for AllocationCounterPrintTraces (to standard
// error).
struct AttributedCounts {
    std::uint64_t ours = 0;
    std::uint64_t host = 0;
};
void AllocationCounterStartAttribution(const char* ourTree, int traceOurs, int traceHost);
AttributedCounts AllocationCounterStopAttribution();
void AllocationCounterPrintTraces();
