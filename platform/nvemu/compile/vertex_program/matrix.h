#pragma once

// 4x4 matrix helpers for tracked matrices. Matrices are column-major, as GL returns them.

namespace nvemu {
namespace vp {

// out = a * b
void MultiplyMatrix(const float* a, const float* b, float* out);
// false (out set to zero) when m is singular.
bool InvertMatrix(const float* m, float* out);
void TransposeMatrix(const float* m, float* out);
// The four rows of `m`, each as a 4-vector, into rows[0..15].
void MatrixRows(const float* m, float* rows);

} // namespace vp
} // namespace nvemu
