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
#include <string>
#include <unistd.h>

namespace image_fuzz {

inline void EnterScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/imagefuzz.XXXXXX";
    if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0)
        std::abort();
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
    const std::string name = std::string("input.") + kind;
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    IMAGE image;
    bool loaded = image.Load(name.c_str());
    if (loaded) {
        if (!image.pixels)
            std::abort();
        const std::uint64_t bytes = RowLength(image, kind, data, size) * image.height;
        unsigned sum = 0;
        for (std::uint64_t i = 0; i < bytes; ++i)
            sum += image.pixels[i];
        volatile unsigned sink = sum;
        (void)sink;
    } else if (image.pixels) {
        std::abort();
    }
    std::remove("Error Log.txt");
    return 0;
}

} // namespace image_fuzz
