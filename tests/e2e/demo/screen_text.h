#pragma once

// Finds the demo's two text lines in a screenshot: the frame rate in blue and the technique's name
// in yellow, both drawn from the top left.

#include <algorithm>

#include "../../gl/demo_support/tga_picture.h"

struct InkBox {
    int count = 0;
    int left = 1 << 30, right = -1; // columns
    int top = 1 << 30, bottom = -1; // rows counted from the top edge
    // Bottom row of the ink in the first glyph's columns (a capital letter without a descender).
    int firstGlyphBottom = -1;
};

// The pixels of exactly the given colour in the top band of the picture.
inline InkBox FindInk(const Picture& picture, int red, int green, int blue, int bandRows = 80,
                      int firstGlyphColumns = 6) {
    InkBox box;
    for (int row = 0; row < bandRows && row < picture.height; ++row) {
        int y = picture.height - 1 - row;
        for (int x = 0; x < picture.width; ++x) {
            if (picture.At(x, y, 0) != red || picture.At(x, y, 1) != green ||
                picture.At(x, y, 2) != blue)
                continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, row);
            box.bottom = std::max(box.bottom, row);
            if (x < firstGlyphColumns)
                box.firstGlyphBottom = std::max(box.firstGlyphBottom, row);
        }
    }
    return box;
}

inline InkBox FrameRateInk(const Picture& picture) {
    return FindInk(picture, 0, 0, 255);
}
inline InkBox NameInk(const Picture& picture) {
    return FindInk(picture, 255, 255, 0);
}

// The yellow line's pixels, for telling two names apart.
inline bool SameName(const Picture& a, const Picture& b) {
    for (int row = 28; row < 60; ++row)
        for (int x = 0; x < a.width; ++x) {
            int ya = a.height - 1 - row, yb = b.height - 1 - row;
            bool inkA = a.At(x, ya, 0) == 255 && a.At(x, ya, 1) == 255 && a.At(x, ya, 2) == 0;
            bool inkB = b.At(x, yb, 0) == 255 && b.At(x, yb, 1) == 255 && b.At(x, yb, 2) == 0;
            if (inkA != inkB)
                return false;
        }
    return true;
}
