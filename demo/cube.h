#pragma once

// The cube whose inside walls are lit: 24 vertices, 4 per face, each face wound counter-clockwise
// as seen from inside, so back-face culling leaves only the inner sides.

extern const float cubeVertices[24 * 3];
extern const float cubeTexCoords[24 * 2];
