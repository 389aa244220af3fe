/*
 * Merges the glyph bitmaps of a string into a few stacked bitmaps and tells whether drawing those
 * at a given raster position matches drawing the glyphs one by one. ComposeString works in whole
 * pixels relative to the starting position: one pass finds the bounds, a second counts how often
 * each pixel is covered, and the counts become layers. PlacesExactly then takes the same glyphs
 * with the composed result and replays the float arithmetic of the separate draws. It relies on
 * the whole-number check made by ComposeString, so it is meant for strings that function accepted.
 */
#include "string_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nvemu {

namespace {

// Origins and advances up to this size add and subtract exactly as floats.
constexpr float kLargestWhole = 1 << 20;

// NaN and infinities fail the size comparison, so the casts to long that follow see only whole,
// small values.
bool Whole(float value) {
    return std::fabs(value) <= kLargestWhole && std::floor(value) == value;
}

// A glyph without pixels, such as a space, draws nothing but still moves the pen.
bool HasPixels(const Glyph& glyph) {
    return glyph.width > 0 && glyph.height > 0 && !glyph.rows.empty();
}

// The corner of a bitmap of origin `origin` drawn at raster coordinate `raster`, by both rules;
// false where they differ.
bool Corner(float raster, float origin, long* corner) {
    // A raster of 10.5 with origin 2 gives 8 by both rules. A raster of 9.99995 with origin 0
    // gives 9 and 10, so it is refused. NaN is refused too, as it differs from itself.
    const float plain = raster - origin;
    const float nudged = (raster + 0.0001f) - origin;
    const float a = std::floor(plain), b = std::floor(nudged);
    if (a != b || std::fabs(a) > 1e9f)
        return false;
    *corner = static_cast<long>(a);
    return true;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool ComposeString(const GlyphRef* glyphs, std::size_t count, int maxSize, StringBitmap& out,
                   std::vector<std::uint8_t>& coverage) {
    // Cleared first, so a failure at any later point leaves no layers in `out`, though the bounds
    // may already be filled in.
    out.layerCount = 0;
    out.left = out.bottom = out.width = out.height = 0;
    long x = 0, y = 0;
    long minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Glyph& glyph = *glyphs[i];
        if (!Whole(glyph.xorig) || !Whole(glyph.yorig) || !Whole(glyph.xmove) ||
            !Whole(glyph.ymove))
            return false;
        if (HasPixels(glyph)) {
            const long left = x - static_cast<long>(glyph.xorig);
            const long bottom = y - static_cast<long>(glyph.yorig);
            // The first glyph with pixels sets the bounds outright. Starting from 0 would wrongly
            // stretch the box to the pen's starting point.
            minX = any ? std::min(minX, left) : left;
            minY = any ? std::min(minY, bottom) : bottom;
            maxX = any ? std::max(maxX, left + glyph.width) : left + glyph.width;
            maxY = any ? std::max(maxY, bottom + glyph.height) : bottom + glyph.height;
            any = true;
        }
        x += static_cast<long>(glyph.xmove);
        y += static_cast<long>(glyph.ymove);
        // Each advance is bounded by Whole, but their sum is not, so the pen is checked after
        // every step to keep the total exact as a float.
        if (std::labs(x) > static_cast<long>(kLargestWhole) ||
            std::labs(y) > static_cast<long>(kLargestWhole))
            return false;
    }
    out.xmove = static_cast<float>(x);
    out.ymove = static_cast<float>(y);
    // A string of spaces succeeds with no layers and an empty box; its advance is already stored.
    if (!any)
        return true;
    // Tested before the coverage buffer is sized, so `maxSize` also bounds the memory used.
    if (maxX - minX > maxSize || maxY - minY > maxSize)
        return false;
    out.left = static_cast<int>(minX);
    out.bottom = static_cast<int>(minY);
    out.width = static_cast<int>(maxX - minX);
    out.height = static_cast<int>(maxY - minY);

    // One counter per pixel of the box. The buffer belongs to the caller and its old contents are
    // overwritten.
    coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    int deepest = 0;
    x = y = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Glyph& glyph = *glyphs[i];
        if (HasPixels(glyph)) {
            // Subtracting the minimum makes box coordinates, which cannot be negative. Two glyphs
            // 8 wide with an advance of 6 start at columns 0 and 6 of a box 14 wide, and can
            // overlap in columns 6 and 7.
            const long left = x - static_cast<long>(glyph.xorig) - minX;
            const long bottom = y - static_cast<long>(glyph.yorig) - minY;
            for (int row = 0; row < glyph.height; ++row)
                for (int column = 0; column < glyph.width; ++column) {
                    if (!PixelSet(glyph.rows, glyph.width, column, row))
                        continue;
                    std::uint8_t& depth =
                        coverage[static_cast<std::size_t>(bottom + row) * out.width + left +
                                 column];
                    // Checked before the increment, so a pixel may reach kMaxStringLayers but not
                    // pass it.
                    if (depth == kMaxStringLayers)
                        return false;
                    deepest = std::max(deepest, static_cast<int>(++depth));
                }
        }
        x += static_cast<long>(glyph.xmove);
        y += static_cast<long>(glyph.ymove);
    }
    out.layerCount = deepest;
    const int rowBytes = RowBytes(out.width);
    // Layer n holds the pixels covered more than n times: a pixel of depth 2 is set in layers 0
    // and 1. Drawing the layers thus touches each pixel as often as the separate glyphs did, which
    // matters when drawing blends.
    for (int layer = 0; layer < deepest; ++layer) {
        std::vector<std::uint8_t>& rows = out.layers[layer];
        rows.assign(static_cast<std::size_t>(rowBytes) * out.height, 0);
        for (int row = 0; row < out.height; ++row)
            for (int column = 0; column < out.width; ++column)
                if (coverage[static_cast<std::size_t>(row) * out.width + column] > layer)
                    rows[static_cast<std::size_t>(row) * rowBytes + column / 8] |=
                        static_cast<std::uint8_t>(0x80u >> (column % 8));
    }
    return true;
}

bool PlacesExactly(const GlyphRef* glyphs, std::size_t count, const StringBitmap& string, float x,
                   float y) {
    long cornerX = 0, cornerY = 0;
    const bool drawn = string.layerCount > 0;
    // The composed bitmap's origin is minus its left and bottom, so its corner lies at the floor
    // of x + left.
    if (drawn && (!Corner(x, static_cast<float>(-string.left), &cornerX) ||
                  !Corner(y, static_cast<float>(-string.bottom), &cornerY)))
        return false;
    // The float pair advances as the raster position would, with its rounding; the whole-number
    // pair is the pen ComposeString used. With a fractional start the two can drift apart.
    float rasterX = x, rasterY = y;
    long penX = 0, penY = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Glyph& glyph = *glyphs[i];
        if (HasPixels(glyph)) {
            long glyphX = 0, glyphY = 0;
            if (!Corner(rasterX, glyph.xorig, &glyphX) || !Corner(rasterY, glyph.yorig, &glyphY))
                return false;
            // Where the composed bitmap put this glyph, from its own corner.
            const long wantX = cornerX + penX - static_cast<long>(glyph.xorig) - string.left;
            // For x = 10.25, origin 1 and left -1, the corner is 9 and the wanted column 9 + 0 - 1
            // + 1 = 9, equal to floor(9.25).
            const long wantY = cornerY + penY - static_cast<long>(glyph.yorig) - string.bottom;
            if (glyphX != wantX || glyphY != wantY)
                return false;
        }
        rasterX += glyph.xmove;
        rasterY += glyph.ymove;
        penX += static_cast<long>(glyph.xmove);
        penY += static_cast<long>(glyph.ymove);
    }
    // One large advance can round differently from many small ones, so the final positions must
    // agree bit for bit, or whatever is drawn next could shift.
    return SameBits(x + string.xmove, rasterX) && SameBits(y + string.ymove, rasterY);
}

} // namespace nvemu
