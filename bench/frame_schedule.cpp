/*
 * Runs a benchmark over up to four techniques of a drawing target and prints the results as lines
 * of text that start with "bench:". Command-line pairs fill the run options, which then set how
 * many frames each phase draws. For each chosen technique the schedule draws warm-up frames, then
 * timed ones between two sets of clock and counter readings, then optional extra frames that split
 * allocations by origin. A last pass goes back over the same techniques to count what switching
 * between them costs. Phases run on one target in a fixed order, so each starts from the state the
 * one before left behind.
 */
#include "frame_schedule.h"

#include "alloc_counter.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// Accepts whole decimal text from 0 to 1000000 and leaves value untouched otherwise. Empty text
// fails because strtol consumes nothing, "12x" fails on the leftover x, and a number too big for
// long is clamped by strtol and then fails the upper bound.
bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

double CpuSeconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// The build tree this executable runs from (the folder above bin/), with a trailing slash: the
// objects loaded from it are ours.
const char* BuildTree() {
    // Filled on the first call and returned as is afterwards, so the pointer stays valid for the
    // whole run.
    static char tree[4096];
    if (tree[0] != '\0')
        return tree;
    // readlink writes no terminator, so two bytes are held back: one for the '\0' and one for the
    // slash appended at the end.
    ssize_t length = readlink("/proc/self/exe", tree, sizeof tree - 2);
    if (length <= 0) {
        std::strcpy(tree, "/nonexistent/");
        return tree;
    }
    tree[length] = '\0';
    // The first pass cuts the executable's name, the second its folder: "/work/build/bin/run"
    // becomes "/work/build/bin", then "/work/build". A slash at the very start is kept, so the
    // path can't become empty.
    for (int level = 0; level < 2; ++level) {
        char* slash = std::strrchr(tree, '/');
        if (slash != nullptr && slash != tree)
            *slash = '\0';
    }
    std::strcat(tree, "/");
    return tree;
}

} // namespace

// Stops at the first bad pair and returns false, with the options parsed before it already stored.
// When an option is repeated the last value wins.
bool ParseRunOptions(int argc, char** argv, RunOptions& options) {
    // Every option takes one value.
    for (int i = 1; i < argc; i += 2) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // A trailing option has no value, so ok starts false; the "ok &&" tests below then keep
        // the null pointer away from strtol.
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
        else if (std::strcmp(arg, "--programs") == 0)
            options.programsDirectory = value;
        else if (std::strcmp(arg, "--text") == 0)
            options.textMode = value;
        else if (std::strcmp(arg, "--only") == 0)
            ok = ok && ParseCount(value, options.onlyTechnique) && options.onlyTechnique < 4;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "bad or incomplete argument: %s\n", arg);
            return false;
        }
    }
    return true;
}

double MonotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Takes four bytes a pixel and writes three, dropping the fourth and adding no header, so a reader
// must know the size. Rows go out last to first, which turns OpenGL's bottom-up order into
// top-down. With bgra set, the input bytes 10 20 30 255 are written as 30 20 10.
bool WriteRawRgb(const char* path, const unsigned char* pixels, int width, int height, bool bgra) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* in = pixels + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = in[x * 4 + (bgra ? 2 : 0)];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4 + (bgra ? 0 : 2)];
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

int RunSchedule(FrameTarget& target, const RunOptions& options) {
    // The target keeps the pointer until the frame after SnapshotNextFrame.
    static char snapshotPath[4096];
    // Comes before the first frame and before each counter reading below, which report this thread
    // and the others separately.
    AllocationCounterMarkMainThread();

    // Drawn before any Select call, so it shows the target's initial technique. The time printed
    // after it is a raw monotonic clock reading, not a duration; a launcher on the same machine
    // can subtract its own reading from it.
    target.Frame();
    glFinish();
    std::printf("bench: first-frame %.6f\n", MonotonicSeconds());
    std::printf("bench: malloc-counted %d\n", AllocationCounterCoversMalloc() ? 1 : 0);

    for (int technique = 0; technique < 4; ++technique) {
        // A technique left out by onlyTechnique is reported as unavailable too, so each of the
        // four indices gets a line either way.
        if (!target.Available(technique) ||
            (options.onlyTechnique >= 0 && technique != options.onlyTechnique)) {
            std::printf("bench: unavailable %d\n", technique);
            continue;
        }
        target.Select(technique);
        for (int i = 0; i < options.warmupFrames; ++i) {
            // The snapshot frame is the last of the warm-up, so the timed frames start at the
            // same light position with or without snapshots.
            if (options.snapshotPrefix != nullptr && i == options.warmupFrames - 1) {
                // A prefix of "out/" and technique 2 give "out/2.rgb". With zero warm-up frames
                // this branch is never reached and no snapshot is requested.
                std::snprintf(snapshotPath, sizeof snapshotPath, "%s%d.rgb", options.snapshotPrefix,
                              technique);
                target.SnapshotNextFrame(snapshotPath);
            }
            target.Frame();
        }
        // Waits for the warm-up's queued GL work, which would otherwise run into the timed
        // interval.
        glFinish();
        AllocationCounts before = AllocationCounterRead();
        // A negative count makes the report print -1 instead of a difference.
        std::int64_t compilesBefore = target.Compilations();
        double start = MonotonicSeconds();
        double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        double threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < options.timedFrames; ++i)
            target.Frame();
        double seconds = MonotonicSeconds() - start;
        double processSeconds = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        double threadSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        // Read before the printf below, so that anything printing allocates stays out of the
        // difference.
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

        // Uses frames of its own after the timed readings are taken, so the cost of attributing
        // allocations can't affect the timings.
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
        if (!target.Available(technique) ||
            (options.onlyTechnique >= 0 && technique != options.onlyTechnique))
            continue;
        target.Select(technique);
        // The extra frame means each technique is drawn at least once even when revisitFrames is
        // 0. With 4 revisit frames and two techniques, the reported total is 10.
        for (int i = 0; i < options.revisitFrames + 1; ++i, ++frames)
            target.Frame();
    }
    AllocationCounts after = AllocationCounterRead();
    std::int64_t compilesAfter = target.Compilations();
    std::printf("bench: revisit frames %d main-allocs %llu other-allocs %llu compiles %lld\n",
                frames, static_cast<unsigned long long>(after.mainThread - before.mainThread),
                static_cast<unsigned long long>(after.otherThreads - before.otherThreads),
                static_cast<long long>(compilesBefore < 0 ? -1 : compilesAfter - compilesBefore));
    // Output to a pipe or file is block buffered, so this pushes the results out now instead of at
    // process exit.
    std::fflush(stdout);
    return 0;
}
