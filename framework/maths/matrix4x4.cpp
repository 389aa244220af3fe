/*
 * Sets and reads column-major entries.
 */
#include "matrix4x4.h"

void MATRIX4X4::LoadIdentity() {
    for (float& entry : entries)
        entry = 0.0f;
    // The diagonal: row i of column i is entry 5 * i.
    entries[0] = 1.0f;
    entries[5] = 1.0f;
    entries[10] = 1.0f;
    entries[15] = 1.0f;
}

VECTOR4D MATRIX4X4::GetColumn(int column) const {
    if (column < 0 || column > 3)
        return VECTOR4D(0.0f, 0.0f, 0.0f, 0.0f);
    // Column 3 starts at entry 12.
    const float* c = entries + 4 * column;
    return VECTOR4D(c[0], c[1], c[2], c[3]);
}
