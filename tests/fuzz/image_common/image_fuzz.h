#pragma once

// The body shared by the image fuzz targets: the input becomes a file under the reader's
// ending, in a private working directory (the readers log to "Error Log.txt" there), and
// every byte of a loaded picture is read, so a buffer shorter than its layout shows up.

#include "image.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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
    for (const char* name : {"input.tga", "input.bmp", "input.pcx", "Error Log.txt"})
        std::remove(name);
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

// Row length of each reader's layout, from what the record says and how it was read.
inline std::uint64_t RowLength(const IMAGE& image, const char* kind, const std::uint8_t* data,
                               std::size_t size) {
    const std::uint64_t width = image.width;
    if (std::strcmp(kind, "bmp") == 0) {
        if (size > 28 && data[28] == 8)
            return 3 * ((width + 3) / 4 * 4);
        return 3 * width + width % 4;
    }
    return width * (image.format == GL_RGBA ? 4 : 3);
}

inline int Run(const std::uint8_t* data, std::size_t size, const char* kind) {
    char name[16];
    std::snprintf(name, sizeof name, "input.%s", kind);
    std::FILE* file = std::fopen(name, "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    IMAGE image;
    bool loaded = image.Load(name);
    if (loaded) {
        if (!image.pixels)
            std::abort();
        const std::uint64_t bytes = RowLength(image, kind, data, size) * image.height;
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
