// glyph_cost: what the host charges for bitmap text, one string shape at a time, with nothing of
// ours loaded (Xlib, GLX and the host's libGL only).
//
//   glyph_cost SHAPE GLYPHS FRAMES
//
// Each frame clears, draws two strings of GLYPHS glyphs and swaps. The glyphs are 96 display
// lists from one glGenLists(96), each exactly one glBitmap of 11 x 17 (the blank first glyph's
// bits all off unless SHAPE says otherwise), compiled with the default unpack state but for an
// alignment of 1; the strings never call the blank glyph. SHAPE:
//   first      glCallLists from the font's first list (the shape a host's batch path keys on)
//   below      the same strings from a base 32 below the font, by character code
//   execute    as "first", the lists made with GL_COMPILE_AND_EXECUTE
//   empty      as "first", the blank glyph a 0 x 0 glBitmap of one byte's image
//   null       as "first", the blank glyph a 0 x 0 glBitmap of a null image
//   immediate  the same glBitmap calls made outside any list, one per glyph
//   none       no glyphs (the rest of the frame)
// Counted under callgrind at two frame counts (scripts/glyph_cost.sh), the difference is the cost
// of the extra frames, and with "none" subtracted, of their glyphs. The blank glyph's advance and
// any GL error are printed, so a shape the host mishandles shows.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "pixel_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphs = 96;
constexpr int kWidth = 11;
constexpr int kHeight = 17;
constexpr int kRowBytes = (kWidth + 7) / 8;
// Wide enough that no glyph of the longest string is clipped away.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 480;
constexpr int kLongestString = kWindowWidth / kWidth;

struct Shape {
    const char* name;
    bool lists;
    GLenum compileMode;
    int baseOffset; // list base relative to the font's first list
    enum Blank { FullSize, Empty, Null } blank;
};

const Shape kShapes[] = {
    {"first", true, GL_COMPILE, 0, Shape::FullSize},
    {"below", true, GL_COMPILE, -32, Shape::FullSize},
    {"execute", true, GL_COMPILE_AND_EXECUTE, 0, Shape::FullSize},
    {"empty", true, GL_COMPILE, 0, Shape::Empty},
    {"null", true, GL_COMPILE, 0, Shape::Null},
    {"immediate", false, GL_COMPILE, 0, Shape::FullSize},
    {"none", false, GL_COMPILE, 0, Shape::FullSize},
};

int ReportErrors(const char* where) {
    int errors = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError(), ++errors)
        std::printf("GL error 0x%04x %s\n", error, where);
    return errors;
}

// A different pattern per glyph; glyph 0, the space, has every bit off.
std::vector<std::vector<GLubyte>> GlyphImages() {
    std::vector<std::vector<GLubyte>> images(kGlyphs);
    for (int glyph = 0; glyph < kGlyphs; ++glyph) {
        images[glyph].assign(static_cast<size_t>(kRowBytes) * kHeight, 0);
        if (glyph != 0)
            for (size_t i = 0; i < images[glyph].size(); ++i)
                images[glyph][i] = static_cast<GLubyte>((glyph * 37 + i * 11) & 0xff);
    }
    return images;
}

} // namespace

int main(int argc, char** argv) {
    const Shape* shape = nullptr;
    for (const Shape& candidate : kShapes)
        if (argc == 4 && std::strcmp(argv[1], candidate.name) == 0)
            shape = &candidate;
    const int length = argc == 4 ? std::atoi(argv[2]) : 0;
    const int frames = argc == 4 ? std::atoi(argv[3]) : 0;
    if (shape == nullptr || length <= 0 || length > kLongestString || frames <= 0) {
        std::fprintf(stderr,
                     "usage: glyph_cost first|below|execute|empty|null|immediate|none GLYPHS(1-%d) "
                     "FRAMES\n",
                     kLongestString);
        return 2;
    }

    PixelWindow window;
    if (!OpenPixelWindow("glyph_cost", kWindowWidth, kWindowHeight, window))
        return 1;

    const std::vector<std::vector<GLubyte>> images = GlyphImages();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLuint font = glGenLists(kGlyphs);
    if (shape->lists) {
        for (int glyph = 0; glyph < kGlyphs; ++glyph) {
            static const GLubyte nothing = 0;
            glNewList(font + glyph, shape->compileMode);
            if (glyph == 0 && shape->blank != Shape::FullSize)
                glBitmap(0, 0, 0, 0, kWidth, 0, shape->blank == Shape::Empty ? &nothing : nullptr);
            else
                glBitmap(kWidth, kHeight, 1, 4, kWidth, 0, images[glyph].data());
            glEndList();
        }
        glRasterPos2i(5, 7);
        glCallList(font);
        GLfloat position[4] = {};
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        std::printf("blank glyph advance %g\n", static_cast<double>(position[0] - 5));
    }
    int errors = ReportErrors("making the font");

    // Glyph indices 1 to 95 (character codes 33 to 127), never the blank one.
    std::vector<GLubyte> indices(length), codes(length);
    for (int i = 0; i < length; ++i) {
        indices[i] = static_cast<GLubyte>(1 + (i * 7) % (kGlyphs - 1));
        codes[i] = static_cast<GLubyte>(indices[i] + 32);
    }
    const std::vector<GLubyte>& ids = shape->baseOffset == 0 ? indices : codes;
    glListBase(font + shape->baseOffset);
    glColor3f(1, 1, 0);
    for (int frame = 0; frame < frames; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int line = 0; line < 2; ++line) {
            glRasterPos2i(0, 440 - 24 * line);
            if (shape->lists)
                glCallLists(length, GL_UNSIGNED_BYTE, ids.data());
            else if (std::strcmp(shape->name, "immediate") == 0)
                for (GLubyte index : indices)
                    glBitmap(kWidth, kHeight, 1, 4, kWidth, 0, images[index].data());
        }
        glXSwapBuffers(window.display, window.window);
    }
    glFinish();
    errors += ReportErrors("drawing");

    ClosePixelWindow(window);
    XCloseDisplay(window.display);
    return errors == 0 ? 0 : 1;
}
