// wglUseFontBitmaps as the system's opengl32 makes the lists (each glyph's GDI bitmap as one
// glBitmap in a list of its own), but through the layer's own list and bitmap calls: the system
// DLL would compile them where the layer sees none of them, neither the lists' ranges nor the
// glyphs (Wine's records the space as a 1 x 1 glBitmap without pixels, which Mesa refuses in a
// list).

#include "../core/hooks.h"

#include <algorithm>
#include <vector>

namespace nvemu {
namespace hooks {

namespace {

BOOL FontBitmaps(HDC dc, DWORD first, DWORD count, DWORD base, bool wide) {
    GLint alignment = 4;
    ::glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // GDI pads each row of a glyph to 32 bits.
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::vector<GLubyte> image, rows;
    BOOL ok = TRUE;
    for (DWORD i = 0; i < count && ok; ++i) {
        const UINT code = first + i;
        GLYPHMETRICS metrics{};
        auto outline = [&](DWORD size, void* buffer) {
            return wide ? GetGlyphOutlineW(dc, code, GGO_BITMAP, &metrics, size, buffer, &identity)
                        : GetGlyphOutlineA(dc, code, GGO_BITMAP, &metrics, size, buffer, &identity);
        };
        const DWORD size = outline(0, nullptr);
        if (size == GDI_ERROR) {
            ok = FALSE;
            break;
        }
        image.assign(size, 0);
        if (size > 0 && outline(size, image.data()) == GDI_ERROR) {
            ok = FALSE;
            break;
        }
        // A glyph without pixels (the space) is a bitmap of no size that only moves.
        const GLsizei width = size > 0 ? static_cast<GLsizei>(metrics.gmBlackBoxX) : 0;
        const GLsizei height = size > 0 ? static_cast<GLsizei>(metrics.gmBlackBoxY) : 0;
        const std::size_t pitch = (static_cast<std::size_t>(width) + 31) / 32 * 4;
        // GDI's rows run downwards, glBitmap's upwards.
        rows.assign(pitch * static_cast<std::size_t>(height), 0);
        for (GLsizei row = 0; row < height && pitch * (row + 1) <= image.size(); ++row)
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(pitch * row), pitch,
                        rows.begin() + static_cast<std::ptrdiff_t>(pitch * (height - 1 - row)));
        static const GLubyte kNoPixels = 0;
        ::glNewList(base + i, GL_COMPILE);
        ::glBitmap(width, height, static_cast<GLfloat>(-metrics.gmptGlyphOrigin.x),
                   static_cast<GLfloat>(height - metrics.gmptGlyphOrigin.y),
                   static_cast<GLfloat>(metrics.gmCellIncX),
                   static_cast<GLfloat>(metrics.gmCellIncY), height > 0 ? rows.data() : &kNoPixels);
        ::glEndList();
    }
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return ok;
}

} // namespace

BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD base) {
    return FontBitmaps(dc, first, count, base, false);
}

BOOL wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD base) {
    return FontBitmaps(dc, first, count, base, true);
}

} // namespace hooks
} // namespace nvemu
