/*
 * Counts heap allocations by replacing the allocation functions and operator new with versions
 * that bump a counter and then forward to the real allocator. A thread-local flag picks the
 * counter, so the main thread has to be marked first; until then its allocations land in the count
 * for other threads. Between start and stop of attribution, an allocation on the marked thread
 * also has its stack walked, and its frames are looked up in a table of loaded code ranges to
 * decide who caused it. That table and the tallies are plain variables, so starting, stopping and
 * printing belong on the marked thread.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <link.h>
#include <new>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> mainCount{0};
std::atomic<std::uint64_t> otherCount{0};
// Trivial thread_locals in the executable: local-exec TLS, so reading them never allocates.
thread_local bool isMainThread = false;
// Set while a stack walk runs. An allocation made by the walk itself is still counted, but does
// not enter Attribute() again and recurse.
thread_local bool inAttribution = false;

// Runtime frames are passed over when looking for the cause of an allocation; Ours and Host end
// the search.
enum class Owner { Runtime, Ours, Host };
// One executable segment in memory, as the half-open range from begin up to but not including end.
struct Range {
    std::uintptr_t begin, end;
    Owner owner;
};
// The tables have a fixed size because they are used from inside the allocator, where growing a
// container would allocate again.
const int kMaxRanges = 256;
Range ranges[kMaxRanges];
int rangeCount = 0;

// Row i of traces holds traceDepth[i] valid addresses, innermost first. Ours and the host's share
// these rows.
const int kMaxTraces = 16;
const int kMaxDepth = 32;
void* traces[kMaxTraces][kMaxDepth];
int traceDepth[kMaxTraces];
bool traceOurs[kMaxTraces];
// How many stacks of each kind are still to be kept; counted down as they are taken.
int oursWanted = 0, hostWanted = 0;
int tracesTaken = 0;

// For the host's allocations: the innermost frame of ours on the stack, the call of ours that
// led to them, with how often.
struct CallSite {
    void* address;
    std::uint64_t count;
};
const int kMaxCallSites = 128;
CallSite callSites[kMaxCallSites];
int callSiteCount = 0;

std::atomic<bool> attributing{false};
std::uint64_t oursCount = 0;
std::uint64_t hostCount = 0;

// Compares only the start of the file name, so a path ending in /libc.so.6 is cut to libc.so.6 and
// matches libc.so whatever its version suffix.
bool IsRuntime(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* const runtimes[] = {"libc.so",  "libstdc++.so", "libgcc_s.so", "libm.so",
                                    "ld-linux", "libasan.so",   "libubsan.so", "linux-vdso"};
    for (const char* runtime : runtimes)
        if (std::strncmp(name, runtime, std::strlen(runtime)) == 0)
            return true;
    return false;
}

struct TreeArgument {
    const char* tree;
};

// Callback of dl_iterate_phdr, called once per loaded object. The main executable is reported with
// an empty name, hence ours. Runtimes are tested before the tree, so a runtime library inside the
// tree still counts as Runtime. Returning 0 keeps the iteration going.
int AddObject(dl_phdr_info* info, size_t, void* data) {
    const char* tree = static_cast<TreeArgument*>(data)->tree;
    const char* path = info->dlpi_name;
    bool isExecutable = path == nullptr || path[0] == '\0';
    Owner owner = isExecutable                                       ? Owner::Ours
                  : IsRuntime(path)                                  ? Owner::Runtime
                  : std::strncmp(path, tree, std::strlen(tree)) == 0 ? Owner::Ours
                                                                     : Owner::Host;
    for (int i = 0; i < info->dlpi_phnum && rangeCount < kMaxRanges; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        // Return addresses point into code, so segments that are not mapped executable are of no
        // use here.
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0)
            continue;
        // Segment addresses are relative to where the object was loaded: base 0x10000 with p_vaddr
        // 0x1000 begins at 0x11000.
        std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        ranges[rangeCount++] = {begin, begin + header.p_memsz, owner};
    }
    return 0;
}

Owner OwnerOf(void* address) {
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < rangeCount; ++i)
        if (a >= ranges[i].begin && a < ranges[i].end)
            return ranges[i].owner;
    // An address in no recorded range, such as code generated at run time, is put down to the
    // host.
    return Owner::Host;
}

// Every function of the counting path is placed in this section, so that attribution can skip
// their frames however the compiler inlined them.
#define COUNTER_TEXT __attribute__((section("bench_counter_text"), noinline))
// The linker defines these two symbols itself for a section whose name is a valid C identifier, so
// they must follow the section's name exactly.
extern "C" const char __start_bench_counter_text[];
extern "C" const char __stop_bench_counter_text[];

bool InCounter(void* address) {
    const char* a = static_cast<const char*>(address);
    return a >= __start_bench_counter_text && a < __stop_bench_counter_text;
}

// Finds the owner of the current allocation from the innermost frame that is neither the counter's
// nor a runtime's. For strdup called by the executable, the frames of Attribute, Count, malloc and
// strdup are passed over and the executable's own frame decides: ours.
COUNTER_TEXT void Attribute() {
    inAttribution = true;
    void* frames[kMaxDepth];
    int depth = backtrace(frames, kMaxDepth);
    Owner owner = Owner::Host;
    for (int i = 0; i < depth; ++i) {
        if (InCounter(frames[i]))
            continue;
        Owner frameOwner = OwnerOf(frames[i]);
        if (frameOwner != Owner::Runtime) {
            owner = frameOwner;
            break;
        }
    }
    bool ours = owner == Owner::Ours;
    ++(ours ? oursCount : hostCount);
    // Looks further out for the nearest frame of ours, and credits at most one call site per host
    // allocation.
    if (!ours)
        for (int i = 0; i < depth; ++i) {
            if (InCounter(frames[i]) || OwnerOf(frames[i]) != Owner::Ours)
                continue;
            int site = 0;
            while (site < callSiteCount && callSites[site].address != frames[i])
                ++site;
            // Once the table is full, a new call site goes unlisted, though its allocation is
            // still in hostCount.
            if (site == callSiteCount && callSiteCount < kMaxCallSites)
                callSites[callSiteCount++] = {frames[i], 0};
            if (site < callSiteCount)
                ++callSites[site].count;
            break;
        }
    int& wanted = ours ? oursWanted : hostWanted;
    if (wanted > 0 && tracesTaken < kMaxTraces) {
        --wanted;
        std::memcpy(traces[tracesTaken], frames, sizeof(void*) * depth);
        traceOurs[tracesTaken] = ours;
        traceDepth[tracesTaken++] = depth;
    }
    inAttribution = false;
}

// Counts before attributing, so the totals do not depend on whether attribution is on.
COUNTER_TEXT void Count() {
    if (!isMainThread) {
        otherCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    mainCount.fetch_add(1, std::memory_order_relaxed);
    if (attributing.load(std::memory_order_relaxed) && !inAttribution)
        Attribute();
}

} // namespace

void AllocationCounterMarkMainThread() {
    isMainThread = true;
    // backtrace() loads its unwinder on first use, which allocates: do that now.
    void* frame[2];
    // Raised so that what the first backtrace() allocates is not attributed.
    inAttribution = true;
    backtrace(frame, 2);
    inAttribution = false;
}

AllocationCounts AllocationCounterRead() {
    AllocationCounts counts;
    counts.mainThread = mainCount.load();
    counts.otherThreads = otherCount.load();
    return counts;
}

void AllocationCounterStartAttribution(const char* ourTree, int traceOursLimit,
                                       int traceHostLimit) {
    rangeCount = 0;
    TreeArgument argument{ourTree};
    dl_iterate_phdr(AddObject, &argument);
    oursCount = hostCount = 0;
    tracesTaken = 0;
    callSiteCount = 0;
    oursWanted = traceOursLimit;
    hostWanted = traceHostLimit;
    // Switched on last, when the ranges are filled and the tallies are back at zero.
    attributing.store(true);
}

AttributedCounts AllocationCounterStopAttribution() {
    // The tallies and traces stay in place after this, so the traces can still be printed.
    attributing.store(false);
    AttributedCounts counts;
    counts.ours = oursCount;
    counts.host = hostCount;
    return counts;
}

void AllocationCounterPrintTraces() {
    if (hostWanted > 0 || tracesTaken > 0)
        for (int i = 0; i < callSiteCount; ++i) {
            // Written straight to the descriptor; backtrace_symbols_fd, unlike backtrace_symbols,
            // does not allocate its result with malloc.
            dprintf(STDERR_FILENO, "host allocations %llu from our call at ",
                    static_cast<unsigned long long>(callSites[i].count));
            backtrace_symbols_fd(&callSites[i].address, 1, STDERR_FILENO);
        }
    for (int i = 0; i < tracesTaken; ++i) {
        dprintf(STDERR_FILENO, "allocation %d (%s):\n", i, traceOurs[i] ? "ours" : "host");
        backtrace_symbols_fd(traces[i], traceDepth[i], STDERR_FILENO);
    }
    tracesTaken = 0;
}

#ifdef BENCH_COUNT_MALLOC
// glibc's own allocator under its internal names, so the replacements below can forward to it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);

COUNTER_TEXT void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

COUNTER_TEXT void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

COUNTER_TEXT void* realloc(void* pointer, std::size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    __libc_free(pointer);
}

COUNTER_TEXT void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

COUNTER_TEXT void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

COUNTER_TEXT int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    // A power of two shares no bit with itself minus one: 16 & 15 is 0 and passes, 24 & 23 is 16
    // and is refused. A refused call is not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    Count();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr && size != 0)
        return 12; // ENOMEM
    *result = pointer;
    return 0;
}
}

bool AllocationCounterCoversMalloc() {
    return true;
}
#else
bool AllocationCounterCoversMalloc() {
    return false;
}
#endif

// operator new is replaced in every build (the sanitizers allow that), so C++ allocations are
// counted even where malloc is not.
namespace {
// Where malloc is counted, new's own call to it is the one counted.
COUNTER_TEXT void CountNew() {
#ifndef BENCH_COUNT_MALLOC
    // With malloc replaced, counting here as well would count each new twice.
    Count();
#endif
}

COUNTER_TEXT void* CountedNew(std::size_t size) {
    CountNew();
    // new must return a non-null pointer even for zero bytes.
    if (size == 0)
        size = 1;
    // Follows the standard protocol: a handler that returns is taken to have freed some memory, so
    // the allocation is tried again; without a handler it throws.
    for (;;) {
        if (void* pointer = std::malloc(size))
            return pointer;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

COUNTER_TEXT void* CountedAlignedNew(std::size_t size, std::align_val_t alignment) {
    CountNew();
    std::size_t align = static_cast<std::size_t>(alignment);
    if (size == 0)
        size = 1;
    // aligned_alloc wants a multiple of the alignment, so this rounds up: 100 bytes at 64 becomes
    // 163 / 64 * 64 = 128.
    size = (size + align - 1) / align * align;
    for (;;) {
        if (void* pointer = std::aligned_alloc(align, size))
            return pointer;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}
} // namespace

COUNTER_TEXT void* operator new(std::size_t size) {
    return CountedNew(size);
}
COUNTER_TEXT void* operator new[](std::size_t size) {
    return CountedNew(size);
}
COUNTER_TEXT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Catches bad_alloc and whatever a new handler throws, since this form reports failure as
    // null.
    try {
        return CountedNew(size);
    } catch (...) {
        return nullptr;
    }
}
COUNTER_TEXT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedNew(size);
    } catch (...) {
        return nullptr;
    }
}
COUNTER_TEXT void* operator new(std::size_t size, std::align_val_t alignment) {
    return CountedAlignedNew(size, alignment);
}
COUNTER_TEXT void* operator new[](std::size_t size, std::align_val_t alignment) {
    return CountedAlignedNew(size, alignment);
}
// Memory from new comes from malloc or aligned_alloc, and free releases both, so all forms of
// delete end there.
void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
