/*
 * Converts through a switch on the caller's ValueType, element by element, with double as the
 * common form. A double holds each GLint and GLfloat exactly, so loading loses nothing and
 * rounding happens only on the way out.
 */
#include "values.h"

#include <cmath>

namespace nvemu {

void StoreValues(ValueType type, void* params, const double* values, int count, bool color) {
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        switch (type) {
        case ValueType::Boolean:
            static_cast<GLboolean*>(params)[i] = v != 0.0 ? GL_TRUE : GL_FALSE;
            break;
        case ValueType::Integer:
            // Scaling by 2^31-1, adding one half and taking the floor rounds to nearest: 1.0 gives
            // 2147483647 and 0.0 gives 0.
            if (color) {
                const double scaled = std::floor(v * 2147483647.0 + 0.5);
                static_cast<GLint*>(params)[i] = static_cast<GLint>(scaled);
            } else {
                static_cast<GLint*>(params)[i] = static_cast<GLint>(std::lround(v));
            }
            break;
        case ValueType::Float:
            static_cast<GLfloat*>(params)[i] = static_cast<GLfloat>(v);
            break;
        case ValueType::Double:
            static_cast<GLdouble*>(params)[i] = v;
            break;
        }
    }
}

void LoadValues(ValueType type, const void* params, int count, double* values) {
    for (int i = 0; i < count; ++i) {
        switch (type) {
        case ValueType::Boolean:
            values[i] = static_cast<const GLboolean*>(params)[i] ? 1.0 : 0.0;
            break;
        case ValueType::Integer:
            values[i] = static_cast<const GLint*>(params)[i];
            break;
        case ValueType::Float:
            values[i] = static_cast<const GLfloat*>(params)[i];
            break;
        case ValueType::Double:
            values[i] = static_cast<const GLdouble*>(params)[i];
            break;
        }
    }
}

GLint LoadInteger(ValueType type, const void* params) {
    double v = 0;
    LoadValues(type, params, 1, &v);
    // Written as a negated range test so that NaN, which fails both comparisons, also returns -1.
    // Both bounds are exclusive, so -2147483648 itself gives -1 too.
    if (!(v > -2147483648.0 && v < 2147483648.0)) {
        return -1;
    }
    // Rounds instead of truncating, so 2.7 passed as a float becomes 3.
    return static_cast<GLint>(std::lround(v));
}

} // namespace nvemu
