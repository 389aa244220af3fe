#include "alloc_counter.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's None and Bool macros would break its headers.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The build tree this test runs from: its own executable counts as ours.
std::string OurTree() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    std::string tree = path;
    return tree.substr(0, tree.rfind('/') + 1);
}

// Kept out of line so that the compiler cannot drop the allocations.
__attribute__((noinline)) void* Keep(void* pointer) {
    asm volatile("" : : "r"(pointer) : "memory");
    return pointer;
}

class AllocationCounterTest : public ::testing::Test {
  protected:
    void SetUp() override { AllocationCounterMarkMainThread(); }
};

TEST_F(AllocationCounterTest, CountsTheRenderingThreadApartFromOthers) {
    AllocationCounts before = AllocationCounterRead();
    delete static_cast<int*>(Keep(new int(1)));
    delete static_cast<int*>(Keep(new int(3)));
    std::thread([] { delete static_cast<int*>(Keep(new int(4))); }).join();
    AllocationCounts after = AllocationCounterRead();
    EXPECT_GE(after.mainThread - before.mainThread, 2u);
    EXPECT_GE(after.otherThreads - before.otherThreads, 1u);
}

TEST_F(AllocationCounterTest, AttributesAllocationsToTheirInnermostCallerOutsideTheRuntimes) {
    std::string tree = OurTree();
    struct Case {
        const char* what;
        void (*allocate)();
        bool ours;
        bool throughMalloc;
    };
    const Case cases[] = {
        {"operator new from our code", [] { delete static_cast<int*>(Keep(new int(2))); }, true,
         false},
        {"malloc from our code", [] { std::free(Keep(std::malloc(32))); }, true, true},
        // strdup is the C runtime's: the allocation is its caller's, ours.
        {"strdup from our code", [] { std::free(Keep(strdup("text"))); }, true, true},
        // libX11 allocates the database itself: the host's.
        {"a host library's own allocation",
         [] { XrmDestroyDatabase(static_cast<XrmDatabase>(Keep(XrmGetStringDatabase("a: b")))); },
         false, true},
    };
    for (const Case& c : cases) {
        // Sanitizer builds leave malloc to the sanitizer and count operator new only.
        if (c.throughMalloc && !AllocationCounterCoversMalloc())
            continue;
        AllocationCounterStartAttribution(tree.c_str(), 0, 0);
        c.allocate();
        AttributedCounts counts = AllocationCounterStopAttribution();
        if (c.ours) {
            EXPECT_GE(counts.ours, 1u) << c.what;
            EXPECT_EQ(counts.host, 0u) << c.what;
        } else {
            EXPECT_GE(counts.host, 1u) << c.what;
            EXPECT_EQ(counts.ours, 0u) << c.what;
        }
    }
}

} // namespace
