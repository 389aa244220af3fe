/*
 * Repacks a client bitmap, laid out by the pixel-store state, into tight rows with the leftmost
 * pixel in the top bit.
 */
#include "glyph.h"

namespace nvemu {

std::vector<std::uint8_t> UnpackBitmap(const BitmapUnpack& unpack, int width, int height,
                                       const std::uint8_t* bits) {
    std::vector<std::uint8_t> rows;
    if (bits == nullptr || width <= 0 || height <= 0)
        return rows;
    // GL: a row of l pixels takes a * ceil(l / (8 a)) bytes, a the alignment.
    const long pixels = unpack.rowLength > 0 ? unpack.rowLength : width;
    const long alignment = unpack.alignment > 0 ? unpack.alignment : 1;
    // Rounds the row up to whole alignment units. Ten pixels at alignment 4 give (10 + 31) / 32 *
    // 4 = 4 bytes, while the packed row takes 2.
    const long stride = (pixels + 8 * alignment - 1) / (8 * alignment) * alignment;
    const int rowBytes = RowBytes(width);
    rows.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = bits + (unpack.skipRows + y) * stride;
        std::uint8_t* target = &rows[static_cast<std::size_t>(y) * rowBytes];
        for (int x = 0; x < width; ++x) {
            // Skipped pixels shift the reading position across byte borders: a skip of 3 puts
            // pixel 6 at bit 9, which is byte 1.
            const long bit = unpack.skipPixels + x;
            const unsigned shift = unpack.lsbFirst ? bit % 8 : 7 - bit % 8;
            if ((source[bit / 8] >> shift) & 1u)
                target[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    return rows;
}

} // namespace nvemu
