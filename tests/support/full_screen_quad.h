#pragma once

// A quad from (-1, -1) to (1, 1), counter-clockwise: the whole viewport when the matrices are
// the identity or a vertex program passes the position through.

#include <GL/gl.h>

inline void DrawFullScreenQuad() {
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}
