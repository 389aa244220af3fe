#pragma once

// Conversions between the caller's glGet*/glTexEnv* arrays and plain doubles.

#include "../value_type.h"

#include <GL/gl.h>

namespace nvemu {

// Writes `count` values into the caller's array of `type`. Colours convert to integers the way
// GL converts colours (0..1 onto 0..2^31-1); other values round to the nearest integer.
void StoreValues(ValueType type, void* params, const double* values, int count, bool color);

// Reads `count` values of `type` from the caller's array.
void LoadValues(ValueType type, const void* params, int count, double* values);

// An integer-valued parameter given as any type (enums passed through glTexEnvf and friends).
GLint LoadInteger(ValueType type, const void* params);

} // namespace nvemu
