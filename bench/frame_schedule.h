#pragma once

// The run that both sides of the benchmark perform, frame for frame the same, so that their
// figures and pictures can be compared: one first frame (start-up ends when it is presented),
// then for each technique a switch, warm-up frames, an optional snapshot and the timed frames,
// then a second visit to each technique to count what a switch back costs.
//
// Results go to standard output as lines starting with "bench: ", which the driver parses;
// anything else a side prints is passed through by the driver as unexpected output.

#include <cstdint>

struct RunOptions {
    int warmupFrames = 60;
    int timedFrames = 400;
    int revisitFrames = 20;
    // Frames per technique, after the timed ones, whose allocations are attributed (slow).
    int attributedFrames = 30;
    // Raw RGB snapshots of the last warm-up frame, rows top down: PREFIX<technique>.rgb.
    const char* snapshotPrefix = nullptr;
    // Print the call stacks of the first allocations of ours in each technique's attributed frames.
    int traceAllocations = 0;
    // The same for the host's allocations.
    int traceHostAllocations = 0;
    // "atlas" (one textured draw a line from a texture holding every glyph), "single" (one
    // glBitmap per glyph list, called from the font's first list), "biased" (the same lists
    // called with the base 32 below the font, by character code), "split" (two glBitmap per
    // list), "immediate" (the same glBitmap calls made outside any list), "none" (no glyphs
    // drawn). The demo's side knows "none" and draws its own text otherwise.
    const char* textMode = "atlas";
    // Direct side only: a folder whose vertex.txt and fragment<technique>.txt replace its own
    // programs (e.g. the ones the layer generated), to price programs apart from the layer.
    const char* programsDirectory = nullptr;
    // Only this technique (0-3) is drawn after the first frame, to count one technique's frames
    // (e.g. under callgrind); -1 for all.
    int onlyTechnique = -1;
};

// Parses --warmup N, --frames N, --revisit N, --attribute N, --snapshot PREFIX,
// --trace-allocations N, --text MODE, --programs DIR and --only T; returns false (with a
// message) on anything else.
bool ParseRunOptions(int argc, char** argv, RunOptions& options);

class FrameTarget {
  public:
    virtual ~FrameTarget() = default;
    virtual bool Available(int technique) = 0;
    // Makes `technique` the one the next Frame draws.
    virtual void Select(int technique) = 0;
    // One whole frame: events, update, drawing, swap, error check.
    virtual void Frame() = 0;
    // The next Frame also writes its picture, as drawn before the swap, to `path` (see
    // WriteRawRgb).
    virtual void SnapshotNextFrame(const char* path) = 0;
    // Host program compilations so far, or -1 when this side cannot count them.
    virtual std::int64_t Compilations() = 0;
};

// Seconds on the system's monotonic clock, shared by all processes (the driver subtracts its own
// reading taken just before it started the side).
double MonotonicSeconds();

// Writes 8-bit RGBA (or BGRA) pixels whose rows run bottom up as raw RGB with rows top down.
bool WriteRawRgb(const char* path, const unsigned char* pixels, int width, int height, bool bgra);

// Runs the schedule; returns the process exit code.
int RunSchedule(FrameTarget& target, const RunOptions& options);
