// glXUseXFont made through the layer's own list calls. The host's builds its lists inside its
// GLX library, whose GL calls never reach the layer, so their glyphs could not be learnt; and a
// host that refuses a glBitmap without an image in a list (Mesa) drops every blank glyph of it
// (the space loses its move, and GL_OUT_OF_MEMORY is left behind). The same lists made here,
// glyph by glyph as the GLX specification describes them, are learnt and keep their blanks.

#include "../core/compatibility.h"
#include "../core/context_registry.h"
#include "../core/hooks.h"
#include "../host/host_table.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <vector>

namespace nvemu {

namespace {

// The Xlib calls, from the program's own Xlib (a GLX program has one loaded): the layer does
// not link Xlib itself.
struct Xlib {
    decltype(&::XQueryFont) queryFont = nullptr;
    decltype(&::XFreeFontInfo) freeFontInfo = nullptr;
    decltype(&::XCreatePixmap) createPixmap = nullptr;
    decltype(&::XFreePixmap) freePixmap = nullptr;
    decltype(&::XCreateGC) createGC = nullptr;
    decltype(&::XFreeGC) freeGC = nullptr;
    decltype(&::XSetForeground) setForeground = nullptr;
    decltype(&::XFillRectangle) fillRectangle = nullptr;
    decltype(&::XDrawString16) drawString16 = nullptr;
    decltype(&::XGetImage) getImage = nullptr;

    bool Complete() const {
        return queryFont && freeFontInfo && createPixmap && freePixmap && createGC && freeGC &&
               setForeground && fillRectangle && drawString16 && getImage;
    }
};

template <typename F> void Find(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const Xlib& TheXlib() {
    static const Xlib xlib = [] {
        Xlib x;
        Find(x.queryFont, "XQueryFont");
        Find(x.freeFontInfo, "XFreeFontInfo");
        Find(x.createPixmap, "XCreatePixmap");
        Find(x.freePixmap, "XFreePixmap");
        Find(x.createGC, "XCreateGC");
        Find(x.freeGC, "XFreeGC");
        Find(x.setForeground, "XSetForeground");
        Find(x.fillRectangle, "XFillRectangle");
        Find(x.drawString16, "XDrawString16");
        Find(x.getImage, "XGetImage");
        return x;
    }();
    return xlib;
}

// The metrics of `code` in the font; null where the font has no such glyph.
const XCharStruct* GlyphOf(const XFontStruct& font, unsigned code) {
    const unsigned firstColumn = font.min_char_or_byte2, lastColumn = font.max_char_or_byte2;
    const unsigned columns = lastColumn - firstColumn + 1;
    unsigned index = 0;
    if (font.min_byte1 == font.max_byte1) {
        // One row: the code is the column.
        if (code < firstColumn || code > lastColumn)
            return nullptr;
        index = code - firstColumn;
    } else {
        const unsigned row = code >> 8, column = code & 0xffu;
        if (column < firstColumn || column > lastColumn || row < font.min_byte1 ||
            row > font.max_byte1)
            return nullptr;
        index = (row - font.min_byte1) * columns + (column - firstColumn);
    }
    return font.per_char != nullptr ? &font.per_char[index] : &font.min_bounds;
}

// The glyph's image drawn by the X server into a pixmap of one bit, rows bottom up, rows of
// `rowBytes` bytes, the leftmost pixel in each byte's top bit (the default unpack state but for
// an alignment of 1).
std::vector<GLubyte> GlyphImage(const Xlib& x, Display* display, Drawable root, GC gc,
                                const XCharStruct& glyph, unsigned code, int rowBytes, int height) {
    std::vector<GLubyte> rows(static_cast<std::size_t>(rowBytes) * height, 0);
    const unsigned width = 8u * static_cast<unsigned>(rowBytes);
    const Pixmap pixmap = x.createPixmap(display, root, width, static_cast<unsigned>(height), 1);
    x.setForeground(display, gc, 0);
    x.fillRectangle(display, pixmap, gc, 0, 0, width, static_cast<unsigned>(height));
    x.setForeground(display, gc, 1);
    XChar2b character;
    character.byte1 = static_cast<unsigned char>(code >> 8);
    character.byte2 = static_cast<unsigned char>(code);
    x.drawString16(display, pixmap, gc, -glyph.lbearing, glyph.ascent, &character, 1);
    if (XImage* image =
            x.getImage(display, pixmap, 0, 0, width, static_cast<unsigned>(height), 1, XYPixmap)) {
        for (int y = 0; y < height; ++y)
            for (unsigned column = 0; column < width; ++column)
                if (XGetPixel(image, static_cast<int>(column), y))
                    rows[static_cast<std::size_t>(height - 1 - y) * rowBytes + column / 8] |=
                        static_cast<GLubyte>(0x80u >> (column % 8));
        XDestroyImage(image);
    }
    x.freePixmap(display, pixmap);
    return rows;
}

// The pixel-store state the glyphs are read with, saved and set around them.
struct GlyphUnpack {
    GLint state[6] = {};
    GLint buffer = 0;
    static constexpr GLenum kNames[6] = {GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST,
                                         GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_ROWS,
                                         GL_UNPACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT};

    GlyphUnpack() {
        const GLint wanted[6] = {GL_FALSE, GL_FALSE, 0, 0, 0, 1};
        for (int i = 0; i < 6; ++i) {
            NVEMU_HOST(glGetIntegerv)(kNames[i], &state[i]);
            NVEMU_HOST(glPixelStorei)(kNames[i], wanted[i]);
        }
        if (HostVersion() >= 21)
            NVEMU_HOST(glGetIntegerv)(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer);
        if (buffer != 0)
            NVEMU_HOST(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~GlyphUnpack() {
        for (int i = 0; i < 6; ++i)
            NVEMU_HOST(glPixelStorei)(kNames[i], state[i]);
        if (buffer != 0)
            NVEMU_HOST(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer));
    }
};

} // namespace

namespace hooks {

void glXUseXFont(Font font, int first, int count, int listBase) {
    Context* context = tCurrent;
    Display* display = NVEMU_HOST(glXGetCurrentDisplay)();
    const Xlib& x = TheXlib();
    XFontStruct* info = nullptr;
    // No context, or a list being compiled (GLXBadContextState): the host's to answer.
    if (context == nullptr || !context->core.compatibility || context->core.listMode != 0 ||
        display == nullptr || !x.Complete() || (info = x.queryFont(display, font)) == nullptr) {
        NVEMU_HOST(glXUseXFont)(font, first, count, listBase);
        return;
    }
    const Drawable root = RootWindow(display, DefaultScreen(display));
    XGCValues values;
    values.foreground = BlackPixel(display, DefaultScreen(display));
    values.background = WhitePixel(display, DefaultScreen(display));
    values.font = font;
    const Pixmap scratch = x.createPixmap(display, root, 1, 1, 1);
    const GC gc = x.createGC(display, scratch, GCForeground | GCBackground | GCFont, &values);
    x.freePixmap(display, scratch);
    {
        GlyphUnpack unpack;
        for (int i = 0; i < count; ++i) {
            const unsigned code = static_cast<unsigned>(first + i);
            const GLuint list = static_cast<GLuint>(listBase + i);
            glNewList(list, GL_COMPILE);
            // GLX: "Empty display lists are created for all glyphs that are requested and are not
            // defined in font"; every other list holds one glBitmap, a blank glyph's of no size.
            if (const XCharStruct* glyph = GlyphOf(*info, code)) {
                const int width = glyph->rbearing - glyph->lbearing;
                const int height = glyph->ascent + glyph->descent;
                const GLfloat xorig = static_cast<GLfloat>(-glyph->lbearing);
                // The origin the GLX manual gives and the host uses: -lbearing, descent - 1.
                const GLfloat yorig = static_cast<GLfloat>(glyph->descent - 1);
                const GLfloat xmove = static_cast<GLfloat>(glyph->width);
                if (width > 0 && height > 0) {
                    const std::vector<GLubyte> rows =
                        GlyphImage(x, display, root, gc, *glyph, code, (width + 7) / 8, height);
                    glBitmap(width, height, xorig, yorig, xmove, 0, rows.data());
                } else {
                    glBitmap(0, 0, 0, 0, xmove, 0, nullptr);
                }
            }
            glEndList();
        }
    }
    x.freeGC(display, gc);
    x.freeFontInfo(nullptr, info, 1);
}

} // namespace hooks
} // namespace nvemu
