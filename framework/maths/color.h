#pragma once

#include <cstddef>

// An RGBA colour whose four floats lie contiguously, so &color.r can be handed to glColor4fv.
class COLOR {
  public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    COLOR() = default;
    COLOR(float newR, float newG, float newB, float newA) : r(newR), g(newG), b(newB), a(newA) {}
};

static_assert(sizeof(COLOR) == 4 * sizeof(float) && offsetof(COLOR, g) == sizeof(float) &&
                  offsetof(COLOR, b) == 2 * sizeof(float) &&
                  offsetof(COLOR, a) == 3 * sizeof(float),
              "COLOR is four contiguous floats");
