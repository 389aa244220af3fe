#include "window.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>

namespace {
// Every attribute group that OpenGL 1.1 knows. Newer headers widen GL_ALL_ATTRIB_BITS to all 32
// bits; text mode saves exactly the 1.1 groups.
const GLbitfield allAttribBits11 = 0x000FFFFF;

const int lastGlyph = WINDOW::firstGlyph + WINDOW::glyphCount - 1;
} // namespace

void WINDOW::BeginTextMode() {
    if (textModeList == 0) {
        textModeList = glGenLists(1);
        glNewList(textModeList, GL_COMPILE);
        glPushAttrib(allAttribBits11);
        glListBase(fontBase - firstGlyph);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glBlendFunc(GL_ONE, GL_ONE);
        glEndList();
    }
    glCallList(textModeList);
}

void WINDOW::Print(int x, int y, const char* format, ...) {
    if (!format)
        return;

    char text[256];
    std::va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (formatted < 0)
        return;
    // vsnprintf reports the untruncated length; only what fits the buffer was written.
    const int stored = formatted < int(sizeof(text)) ? formatted : int(sizeof(text)) - 1;

    // A byte outside the font would call whatever list happens to carry that name (the text-mode
    // list or the scene's own lists among them), so such bytes are dropped: they draw nothing and
    // do not advance. Only glyph names reach glCallLists, which keeps the whole line one call that
    // the driver can draw from its glyph cache.
    GLsizei length = 0;
    for (int i = 0; i < stored; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= firstGlyph && byte <= lastGlyph)
            text[length++] = static_cast<char>(byte);
    }

    glRasterPos2i(x, y);
    glCallLists(length, GL_UNSIGNED_BYTE, text);
}

void WINDOW::EndTextMode() {
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
