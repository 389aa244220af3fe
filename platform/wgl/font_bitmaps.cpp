/*
 * Turns characters of the font selected in a DC into OpenGL display lists holding one glBitmap
 * apiece. Fontconfig picks a file for the requested face, FreeType opens it and renders glyphs at
 * one bit per pixel, and the rows are flipped into the order that glBitmap reads. The caller's
 * pixel unpack state is saved before the loop and put back after it, so the loop must stay between
 * the two.
 */
#include "wgl_state.h"

#include "x11_state.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <vector>

namespace wgl {

// Builds a Fontconfig pattern from the request and takes the best match. When a step fails, the
// choice goes back without found being set here, which the caller must test before using the file.
FontChoice ChooseFontFile(const std::string& faceName, int weight, bool italic,
                          DWORD pitchAndFamily, int pixelSize) {
    FontChoice choice;
    static const bool initialised = [] {
        if (!FcInit())
            return false;
        // The library's configuration lives until the process ends; give it back then.
        std::atexit(FcFini);
        return true;
    }();
    if (!initialised)
        return choice;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return choice;
    if (!faceName.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    // The family bits stand for generic faces behind the named one.
    if ((pitchAndFamily & 0xF0) == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    // Windows weights run on the OpenType scale, Fontconfig's on its own: 400 becomes 80 and 700
    // becomes 200. A weight of 0 states no preference.
    if (weight > 0)
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if ((pitchAndFamily & 0x03) == FIXED_PITCH)
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    if (pixelSize > 0)
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configured rules, the
    // second fills in what the pattern still leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return choice;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to match, so it is copied before match is destroyed.
        choice.file = reinterpret_cast<const char*>(file);
        // One file can hold several faces; index stays 0 if the match names none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        choice.index = index;
        choice.found = true;
    }
    FcPatternDestroy(match);
    return choice;
}

namespace {

// Initialises the library on first use. A failure is remembered too, so later calls return null
// without another attempt.
FT_Library FreeType() {
    static FT_Library library = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    return library;
}

// Negative heights are character heights (the em), positive ones cell heights (ascent + descent),
// zero the default size.
bool SetSize(FT_Face face, int height) {
    int pixels = height < 0 ? -height : height;
    if (height == 0)
        pixels = 16;
    // FreeType's descender is negative, so the difference is the full cell. For a height of 20
    // with 2048 units per em, ascender 1900 and descender -500, the em is 20 * 2048 / 2400,
    // rounded to 17 pixels. A height of -20 skips this and gives 20.
    if (height > 0 && FT_IS_SCALABLE(face) && face->ascender - face->descender > 0)
        pixels = static_cast<int>(std::lround(static_cast<double>(height) * face->units_per_EM /
                                              (face->ascender - face->descender)));
    // A width of 0 means the same as the height.
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels > 0 ? pixels : 1)) == 0;
}

// glBitmap takes rows bottom-up, FreeType gives them top-down.
std::vector<GLubyte> BottomUpRows(const FT_Bitmap& bitmap) {
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    // Rows are packed to whole bytes, 10 pixels taking 2, which is why the caller sets an unpack
    // alignment of 1.
    const unsigned rowBytes = (width + 7) / 8;
    std::vector<GLubyte> out(static_cast<size_t>(rowBytes) * rows);
    for (unsigned row = 0; row < rows; ++row) {
        // Stepping by the pitch passes over padding that FreeType may put after a row.
        const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        GLubyte* target = &out[static_cast<size_t>(rows - 1 - row) * rowBytes];
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned byte = 0; byte < rowBytes; ++byte)
                target[byte] = source[byte];
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Grey pixels become bits at half coverage, leftmost pixel in the highest bit: x = 10
            // sets 0x20 in byte 1. The buffer starts zeroed, so the other bits stay clear.
            for (unsigned x = 0; x < width; ++x)
                if (source[x] >= 128)
                    target[x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
    }
    return out;
}

} // namespace
} // namespace wgl

using namespace wgl;

// Needs a selected font and a current GLX context. Character first + i goes into list listBase +
// i. A glyph that fails to load makes the result FALSE, but the loop carries on and still defines
// its list, with an empty bitmap and no advance.
BOOL WINAPI wglUseFontBitmapsA(HDC hDC, DWORD first, DWORD count, DWORD listBase) {
    const win32::FontRequest* font = win32::SelectedFont(hDC);
    if (!font || !glXGetCurrentContext())
        return FALSE;
    const int pixelSize = font->height < 0 ? -font->height : font->height;
    const FontChoice choice =
        ChooseFontFile(font->faceName, font->weight, font->italic, font->pitchAndFamily, pixelSize);
    FT_Library library = FreeType();
    if (!choice.found || !library)
        return FALSE;
    FT_Face face = nullptr;
    if (FT_New_Face(library, choice.file.c_str(), choice.index, &face) != 0)
        return FALSE;
    if (!SetSize(face, font->height)) {
        FT_Done_Face(face);
        return FALSE;
    }

    // The unpack state that the bitmaps were laid out for, set around the lists rather than inside
    // them, so that each list holds its glBitmap alone.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint unpackBuffer = 0;
    // While an unpack buffer is bound, glBitmap reads its pointer as an offset into that buffer,
    // so the binding is lifted for the loop.
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    typedef void (*BindBuffer)(GLenum, GLuint);
    BindBuffer bindBuffer = nullptr;
    if (unpackBuffer) {
        bindBuffer = reinterpret_cast<BindBuffer>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("glBindBuffer")));
        if (bindBuffer)
            bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }

    BOOL result = TRUE;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD code = first + i;
        // Codes below 256 are ANSI characters and need converting; higher ones are passed on as
        // Unicode.
        const FT_ULong unicode = code < 256
                                     ? win32::UnicodeFromAnsi(static_cast<unsigned char>(code))
                                     : static_cast<FT_ULong>(code);
        const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        std::vector<GLubyte> rows;
        GLsizei width = 0, height = 0;
        GLfloat xOrigin = 0, yOrigin = 0, advance = 0;
        if (FT_Load_Char(face, unicode, flags) == 0) {
            const FT_GlyphSlot glyph = face->glyph;
            rows = BottomUpRows(glyph->bitmap);
            width = static_cast<GLsizei>(glyph->bitmap.width);
            height = static_cast<GLsizei>(glyph->bitmap.rows);
            // FreeType measures from the pen to the bitmap, glBitmap from the bitmap's lower left
            // corner to the pen, hence the sign change.
            xOrigin = static_cast<GLfloat>(-glyph->bitmap_left);
            // Rows below the baseline: a glyph 12 high whose top is 10 above it gives 2.
            yOrigin = static_cast<GLfloat>(height - glyph->bitmap_top);
            // The advance is in 64ths of a pixel; adding 32 rounds it, so 500 becomes 8.
            advance = static_cast<GLfloat>((glyph->advance.x + 32) >> 6);
        } else {
            result = FALSE;
        }
        // Never a null image: the host then records nothing and raises GL_OUT_OF_MEMORY.
        static const GLubyte nothing = 0;
        // Compiling copies the bitmap into the list, so rows may go at the end of the pass.
        glNewList(listBase + i, GL_COMPILE);
        glBitmap(width, height, xOrigin, yOrigin, advance, 0,
                 rows.empty() ? &nothing : rows.data());
        glEndList();
    }

    if (unpackBuffer && bindBuffer)
        bindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    glPopClientAttrib();
    FT_Done_Face(face);
    return result;
}
