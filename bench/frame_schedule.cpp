#include "frame_schedule.h"

#include "alloc_counter.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

const char* const kTitle = "Project Template";

bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

Window FindWindowNamed(Display* display, Window window, const char* name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) != 0 && windowName != nullptr) {
        bool match = std::strcmp(windowName, name) == 0;
        XFree(windowName);
        if (match)
            return window;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindWindowNamed(display, children[i], name);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

// What the X server shows in the window, read over a connection of our own: the presented
// picture, whichever way each side presents it (reading GL's front buffer back gives nothing on
// some hosts).
void WriteSnapshot(const char* prefix, int technique, int width, int height) {
    glFinish();
    usleep(100000);
    Display* display = XOpenDisplay(nullptr);
    Window window = display ? FindWindowNamed(display, DefaultRootWindow(display), kTitle) : 0;
    XImage* image =
        window ? XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap) : nullptr;
    if (image == nullptr) {
        std::printf("bench: error no snapshot of technique %d\n", technique);
        if (display)
            XCloseDisplay(display);
        return;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >>
                                                __builtin_ctzl(image->red_mask));
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >>
                                                __builtin_ctzl(image->green_mask));
            out[2] = static_cast<unsigned char>((pixel & image->blue_mask) >>
                                                __builtin_ctzl(image->blue_mask));
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    char path[4096];
    std::snprintf(path, sizeof path, "%s%d.rgb", prefix, technique);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::printf("bench: error cannot write %s\n", path);
        return;
    }
    std::fwrite(pixels.data(), 1, pixels.size(), file);
    std::fclose(file);
}

double CpuSeconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// The build tree this executable runs from (the folder above bin/), with a trailing slash: the
// objects loaded from it are ours.
const char* BuildTree() {
    static char tree[4096];
    if (tree[0] != '\0')
        return tree;
    ssize_t length = readlink("/proc/self/exe", tree, sizeof tree - 2);
    if (length <= 0) {
        std::strcpy(tree, "/nonexistent/");
        return tree;
    }
    tree[length] = '\0';
    for (int level = 0; level < 2; ++level) {
        char* slash = std::strrchr(tree, '/');
        if (slash != nullptr && slash != tree)
            *slash = '\0';
    }
    std::strcat(tree, "/");
    return tree;
}

} // namespace

bool ParseRunOptions(int argc, char** argv, RunOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (std::strcmp(arg, "--warmup") == 0)
            ok = ok && ParseCount(value, options.warmupFrames);
        else if (std::strcmp(arg, "--frames") == 0)
            ok = ok && ParseCount(value, options.timedFrames) && options.timedFrames > 0;
        else if (std::strcmp(arg, "--revisit") == 0)
            ok = ok && ParseCount(value, options.revisitFrames);
        else if (std::strcmp(arg, "--attribute") == 0)
            ok = ok && ParseCount(value, options.attributedFrames);
        else if (std::strcmp(arg, "--trace-allocations") == 0)
            ok = ok && ParseCount(value, options.traceAllocations);
        else if (std::strcmp(arg, "--trace-host") == 0)
            ok = ok && ParseCount(value, options.traceHostAllocations);
        else if (std::strcmp(arg, "--snapshot") == 0)
            options.snapshotPrefix = value;
        else if (std::strcmp(arg, "--text") == 0)
            options.textMode = value;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "bad or incomplete argument: %s\n", arg);
            return false;
        }
        ++i;
    }
    return true;
}

double MonotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

int RunSchedule(FrameTarget& target, const RunOptions& options, int width, int height) {
    AllocationCounterMarkMainThread();

    target.Frame();
    glFinish();
    std::printf("bench: first-frame %.6f\n", MonotonicSeconds());
    std::printf("bench: malloc-counted %d\n", AllocationCounterCoversMalloc() ? 1 : 0);

    for (int technique = 0; technique < 4; ++technique) {
        if (!target.Available(technique)) {
            std::printf("bench: unavailable %d\n", technique);
            continue;
        }
        target.Select(technique);
        for (int i = 0; i < options.warmupFrames; ++i)
            target.Frame();
        if (options.snapshotPrefix != nullptr) {
            // The snapshot frame itself is one of the warm-up's, so the timed frames start at
            // the same light position with or without snapshots.
            WriteSnapshot(options.snapshotPrefix, technique, width, height);
        }
        glFinish();
        AllocationCounts before = AllocationCounterRead();
        std::int64_t compilesBefore = target.Compilations();
        double start = MonotonicSeconds();
        double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        double threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < options.timedFrames; ++i)
            target.Frame();
        double seconds = MonotonicSeconds() - start;
        double processSeconds = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        double threadSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        AllocationCounts after = AllocationCounterRead();
        std::int64_t compilesAfter = target.Compilations();
        std::printf(
            "bench: timed %d frames %d seconds %.6f main-allocs %llu other-allocs %llu "
            "compiles %lld process-cpu %.6f thread-cpu %.6f\n",
            technique, options.timedFrames, seconds,
            static_cast<unsigned long long>(after.mainThread - before.mainThread),
            static_cast<unsigned long long>(after.otherThreads - before.otherThreads),
            static_cast<long long>(compilesBefore < 0 ? -1 : compilesAfter - compilesBefore),
            processSeconds, threadSeconds);

        if (options.attributedFrames > 0) {
            AllocationCounterStartAttribution(BuildTree(), options.traceAllocations,
                                              options.traceHostAllocations);
            for (int i = 0; i < options.attributedFrames; ++i)
                target.Frame();
            AttributedCounts counts = AllocationCounterStopAttribution();
            AllocationCounterPrintTraces();
            std::printf("bench: attributed %d frames %d ours %llu host %llu\n", technique,
                        options.attributedFrames, static_cast<unsigned long long>(counts.ours),
                        static_cast<unsigned long long>(counts.host));
        }
    }

    // Every technique has been drawn once: switching back must cost nothing new.
    AllocationCounts before = AllocationCounterRead();
    std::int64_t compilesBefore = target.Compilations();
    int frames = 0;
    for (int technique = 0; technique < 4; ++technique) {
        if (!target.Available(technique))
            continue;
        target.Select(technique);
        for (int i = 0; i < options.revisitFrames + 1; ++i, ++frames)
            target.Frame();
    }
    AllocationCounts after = AllocationCounterRead();
    std::int64_t compilesAfter = target.Compilations();
    std::printf("bench: revisit frames %d main-allocs %llu other-allocs %llu compiles %lld\n",
                frames, static_cast<unsigned long long>(after.mainThread - before.mainThread),
                static_cast<unsigned long long>(after.otherThreads - before.otherThreads),
                static_cast<long long>(compilesBefore < 0 ? -1 : compilesAfter - compilesBefore));
    std::fflush(stdout);
    return 0;
}
