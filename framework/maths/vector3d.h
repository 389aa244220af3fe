#pragma once

// A point or direction in single precision, copied by value.
class VECTOR3D {
  public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    VECTOR3D() = default;
    VECTOR3D(float newX, float newY, float newZ) : x(newX), y(newY), z(newZ) {}

    VECTOR3D operator-(const VECTOR3D& rhs) const {
        return VECTOR3D(x - rhs.x, y - rhs.y, z - rhs.z);
    }
};
