#pragma once

// A glyph as the one glBitmap of its display list draws it, and the reading of a glBitmap image
// by the unpack state it was made with.

#include <cstdint>
#include <memory>
#include <vector>

namespace nvemu {

struct Glyph {
    int width = 0, height = 0;
    float xorig = 0, yorig = 0, xmove = 0, ymove = 0;
    // Bottom row first, (width + 7) / 8 bytes a row, the leftmost pixel in each byte's top bit.
    std::vector<std::uint8_t> rows;
};

using GlyphRef = std::shared_ptr<const Glyph>;

// The pixel-store parameters that decide how glBitmap reads its image.
struct BitmapUnpack {
    int alignment = 4;
    int rowLength = 0;
    int skipRows = 0;
    int skipPixels = 0;
    bool lsbFirst = false;
};

// The image of glBitmap(width, height, ..., bits) as Glyph::rows lays it out; empty for a null
// image or one without pixels.
std::vector<std::uint8_t> UnpackBitmap(const BitmapUnpack& unpack, int width, int height,
                                       const std::uint8_t* bits);

inline int RowBytes(int width) {
    return (width + 7) / 8;
}

inline bool PixelSet(const std::vector<std::uint8_t>& rows, int width, int x, int y) {
    return (rows[static_cast<std::size_t>(y) * RowBytes(width) + x / 8] >> (7 - x % 8)) & 1u;
}

} // namespace nvemu
