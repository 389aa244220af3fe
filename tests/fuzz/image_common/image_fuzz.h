#pragma once

// The body shared by the image fuzz targets: the readers take the input from memory under a
// name with their ending, in a private working directory (they log to "Error Log.txt"
// there), and every byte of a loaded picture is read, so a buffer shorter than the row
// length the record states shows up.

#include "image.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(memory_sanitizer)
#include <sanitizer/msan_interface.h>
#define IMAGE_FUZZ_MEMORY_SANITIZER 1
#endif
#endif

namespace image_fuzz {

// Plain character arrays throughout, so that the body also runs under a memory sanitizer
// without an instrumented standard library.
inline char* ScratchDirectory() {
    static char directory[4096];
    return directory;
}

inline void LeaveScratchDirectory() {
    std::remove("Error Log.txt");
    if (chdir("/") == 0)
        rmdir(ScratchDirectory());
}

inline void EnterScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    char* pattern = ScratchDirectory();
    std::snprintf(pattern, 4096, "%s/imagefuzz.XXXXXX", base && *base ? base : "/tmp");
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        std::abort();
    std::atexit(LeaveScratchDirectory);
}

inline int Run(const std::uint8_t* data, std::size_t size, const char* kind) {
    char name[16];
    std::snprintf(name, sizeof name, "input.%s", kind);
    IMAGE image;
    bool loaded = image.Load(ByteSource(name, data, size));
    if (loaded) {
        if (!image.pixels)
            std::abort();
        // No layout has rows shorter than their pixels.
        if (image.rowLength < std::uint64_t(image.width) * (image.format == GL_RGBA ? 4 : 3))
            std::abort();
        const std::uint64_t bytes = image.rowLength * image.height;
        std::uint64_t sum = 0;
        for (std::uint64_t i = 0; i < bytes; ++i)
            sum += image.pixels[i];
        if (sum == UINT64_MAX) // never true; keeps the loop
            std::abort();
#ifdef IMAGE_FUZZ_MEMORY_SANITIZER
        __msan_check_mem_is_initialized(image.pixels, bytes);
#endif
    } else if (image.pixels) {
        std::abort();
    }
    std::remove("Error Log.txt");
    return 0;
}

} // namespace image_fuzz
