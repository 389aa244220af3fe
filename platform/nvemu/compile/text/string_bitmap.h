#pragma once

// A string of glyphs as the few glBitmap calls that draw the same fragments: one bitmap of the
// whole string where no two glyphs set the same pixel, and one more for each further glyph that
// sets a pixel already set (every fragment of a string has the same colour, depth and texture
// coordinates, so only how many reach each pixel matters, not in which order).

#include "glyph.h"

#include <array>
#include <cstdint>
#include <vector>

namespace nvemu {

constexpr int kMaxStringLayers = 4;

struct StringBitmap {
    // The lower-left corner in whole pixels from the string's first raster position, and the
    // size of every layer.
    int left = 0, bottom = 0;
    int width = 0, height = 0;
    // Layer i holds the pixels that more than i glyphs set, laid out as Glyph::rows.
    int layerCount = 0;
    std::array<std::vector<std::uint8_t>, kMaxStringLayers> layers;
    // The sum of the glyphs' advances.
    float xmove = 0, ymove = 0;
};

// Composes `count` glyphs into `out` (whose buffers, and `coverage`'s, are reused). False when
// no few bitmaps stand for the glyphs exactly: an origin or advance that is not a whole number,
// a string larger than `maxSize` either way, or more than kMaxStringLayers glyphs on one pixel.
bool ComposeString(const GlyphRef* glyphs, std::size_t count, int maxSize, StringBitmap& out,
                   std::vector<std::uint8_t>& coverage);

// Whether, the raster position being (x, y), the composed bitmaps land every glyph where the
// glyphs drawn one by one would, and leave the raster position where they would. Both GL's
// rule for a bitmap's corner (the floor of raster position less origin) and a host's floor
// after a small epsilon must give the same corners, so that the answer holds on either.
bool PlacesExactly(const GlyphRef* glyphs, std::size_t count, const StringBitmap& string, float x,
                   float y);

} // namespace nvemu
