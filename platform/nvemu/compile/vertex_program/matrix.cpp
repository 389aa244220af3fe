/*
 * Multiplies, inverts and transposes 4x4 matrices in column-major order, where element (row,
 * column) is at column * 4 + row. Multiplication, inversion and transposition work in local
 * storage, so their output may be one of their inputs.
 */
#include "matrix.h"

#include <cmath>

namespace nvemu {
namespace vp {

void MultiplyMatrix(const float* a, const float* b, float* out) {
    float result[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            // Summed in double and rounded to float once, which loses less when terms cancel.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a[k * 4 + row]) * b[column * 4 + k];
            result[column * 4 + row] = static_cast<float>(sum);
        }
    for (int i = 0; i < 16; ++i)
        out[i] = result[i];
}

bool InvertMatrix(const float* m, float* out) {
    // Gauss-Jordan with partial pivoting, in double.
    double a[4][8];
    // The left half takes m, now indexed by row, and the right half the identity. The steps that
    // turn the left half into the identity turn the right half into the inverse.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            a[row][column] = m[column * 4 + row];
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    for (int column = 0; column < 4; ++column) {
        // Taking the largest remaining entry as pivot limits rounding error and avoids dividing by
        // a zero on the diagonal.
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        // Only an exact zero counts as singular.
        if (a[pivot][column] == 0.0) {
            for (int i = 0; i < 16; ++i)
                out[i] = 0.0f;
            return false;
        }
        if (pivot != column)
            for (int k = 0; k < 8; ++k) {
                double t = a[column][k];
                a[column][k] = a[pivot][k];
                a[pivot][k] = t;
            }
        double scale = 1.0 / a[column][column];
        for (int k = 0; k < 8; ++k)
            a[column][k] *= scale;
        for (int row = 0; row < 4; ++row)
            if (row != column) {
                double factor = a[row][column];
                for (int k = 0; k < 8; ++k)
                    a[row][k] -= factor * a[column][k];
            }
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[column * 4 + row] = static_cast<float>(a[row][column + 4]);
    return true;
}

void TransposeMatrix(const float* m, float* out) {
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[row * 4 + column] = m[column * 4 + row];
    for (int i = 0; i < 16; ++i)
        out[i] = result[i];
}

// Writes straight to the output, so unlike TransposeMatrix it needs rows and m not to overlap.
void MatrixRows(const float* m, float* rows) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row * 4 + column] = m[column * 4 + row];
}

} // namespace vp
} // namespace nvemu
