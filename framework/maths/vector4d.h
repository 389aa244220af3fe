#pragma once

#include "vector3d.h"

// A homogeneous point in single precision, copied by value.
class VECTOR4D {
  public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    VECTOR4D() = default;
    VECTOR4D(float newX, float newY, float newZ, float newW) : x(newX), y(newY), z(newZ), w(newW) {}

    // w of exactly 0 (a direction) or 1 (already affine) leaves the components as they are.
    VECTOR3D GetVector3D() const {
        if (w == 0.0f || w == 1.0f)
            return VECTOR3D(x, y, z);
        return VECTOR3D(x / w, y / w, z / w);
    }
};
