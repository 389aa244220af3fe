#pragma once

#include "vector4d.h"

// Column-major, as glGetFloatv fills and glLoadMatrixf reads it: row r of column c is entry
// 4 * c + r, and entries 12 to 14 hold the translation.
class MATRIX4X4 {
  public:
    float entries[16];

    MATRIX4X4() { LoadIdentity(); }

    void LoadIdentity();
    VECTOR4D GetColumn(int column) const;
};

static_assert(sizeof(MATRIX4X4) == 16 * sizeof(float), "MATRIX4X4 is its 16 entries");
