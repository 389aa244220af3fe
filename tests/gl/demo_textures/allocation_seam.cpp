/*
 * Replaces the global forms of operator new and delete shown here so that a test can count, size
 * and refuse allocations. Only the nothrow array form is watched: it numbers its requests from 1
 * after StartWatching, notes the size and pointer of the first maxRequests at index ordinal - 1,
 * and returns null for the refused ordinal. The delete forms all go through Release, which clears
 * the matching slot, so LiveCount tells what is still held.
 */
#include "allocation_seam.h"

#include <cstdlib>
#include <new>

// Every global form is replaced so that allocation and release always pair up on malloc/free,
// also under the sanitizers.

namespace {

const int maxRequests = 16;

bool watching = false;
int refuse = 0;
int requests = 0;
std::size_t sizes[maxRequests];
void* live[maxRequests];

void* Allocate(std::size_t size) {
    // A zero size asks for one byte, because operator new has to return a non-null pointer and
    // malloc(0) may give null.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void Release(void* p) {
    if (!p)
        return;
    // Runs whether or not watching is on, so a buffer released after StopWatching still leaves the
    // live list.
    for (void*& slot : live)
        if (slot == p)
            slot = nullptr;
    std::free(p);
}

} // namespace

namespace allocation_seam {

void StartWatching(int refuseOrdinal) {
    refuse = refuseOrdinal;
    requests = 0;
    for (void*& slot : live)
        slot = nullptr;
    watching = true;
}

void StopWatching() {
    watching = false;
}

int RequestCount() {
    return requests;
}

std::size_t RequestSize(int ordinal) {
    return ordinal >= 1 && ordinal <= requests ? sizes[ordinal - 1] : 0;
}

int LiveCount() {
    int count = 0;
    for (void* slot : live)
        if (slot)
            ++count;
    return count;
}

} // namespace allocation_seam

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (!watching)
        return std::malloc(size ? size : 1);
    int ordinal = ++requests;
    if (ordinal <= maxRequests)
        sizes[ordinal - 1] = size;
    // The refused request is already counted and its size noted, so RequestCount includes it.
    // Ordinals start at 1, so refuse = 0 matches none.
    if (ordinal == refuse)
        return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (ordinal <= maxRequests)
        live[ordinal - 1] = p;
    return p;
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
