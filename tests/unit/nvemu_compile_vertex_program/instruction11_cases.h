/*
 * Builds the table of cases for DPH, SUB, ABS and RCC, in rows a parameterised test can run one by
 * one. Each row holds the text of one instruction, its inputs and a lambda that computes what R0
 * must hold. Source registers a row leaves out are zero, and a row without a tolerance must match
 * exactly, as the RCC rows at the clamping bounds do.
 */
#pragma once

// The version 1.1 instructions against their formulas, in the form of instruction_cases.h: the
// instruction reads R1 and R2 and writes R0.

#include "instruction_cases.h"

namespace nvemu_test {

// 2^64 and 2^-64, the bounds of RCC's magnitude.
constexpr float kRccHigh = 18446744073709551616.0f;
// Both bounds are powers of two, so this division is exact and the clamped cases can be compared
// with no tolerance.
constexpr float kRccLow = 1.0f / kRccHigh;

inline std::vector<InstructionCase> Instruction11Cases() {
    return {
        {"DPH",
         "DPH R0, R1, R2;",
         {{1, 2, 3, 100}, {4, 5, 6, 7}},
         [](In a) {
             // R1.w takes no part: 4 + 10 + 18 + 7 = 39. The 100 there would give 732 if it were
             // multiplied in.
             return Replicate(a[0][0] * a[1][0] + a[0][1] * a[1][1] + a[0][2] * a[1][2] + a[1][3]);
         }},
        {"DPH negated and swizzled",
         "DPH R0.xz, -R1.wzyx, -R2;",
         {{1, 2, 3, 4}, {0.5f, 2, 3, 8}},
         [](In a) {
             // The two minus signs cancel in the products but not in the lone R2.w: 2 + 6 + 6 - 8
             // = 6.
             float u = a[0][3] * a[1][0] + a[0][2] * a[1][1] + a[0][1] * a[1][2] - a[1][3];
             return Vec4{{u, 0, u, 0}};
         }},
        {"SUB",
         "SUB R0, R1, R2.yxwz;",
         {{1, 2, 3, 4}, {0.5f, -6, 7, -8}},
         [](In a) {
             // With R2 swizzled the result is 7, 1.5, 11, -3.
             return Vec4{
                 {a[0][0] - a[1][1], a[0][1] - a[1][0], a[0][2] - a[1][3], a[0][3] - a[1][2]}};
         }},
        {"SUB of a negated source",
         "SUB R0, -R1, -R2;",
         {{1, 2, 3, 4}, {4, 3, 2, 1}},
         [](In a) { return PerComponent(a, [](float x, float y, float) { return -x + y; }); }},
        {"ABS",
         "ABS R0, R1;",
         {{-1.5f, 2, -0.0f, -kInf}},
         [](In) {
             // The comparison treats -0 and 0 as equal, so the sign of the third component is not
             // checked.
             return Vec4{{1.5f, 2, 0, kInf}};
         }},
        {"ABS ignores a negation",
         "ABS R0.yw, -R1.x;",
         {{-3, 0, 0, 0}},
         [](In) {
             return Vec4{{0, 3, 0, 3}};
         }},
        {"RCC", "RCC R0, R1.z;", {{0, 0, 4, 0}}, [](In) { return Replicate(0.25f); }, kRecip},
        {"RCC of one is exact", "RCC R0, R1.x;", {{1, 0, 0, 0}}, [](In) { return Replicate(1); }},
        {"RCC negated",
         "RCC R0, -R1.w;",
         {{0, 0, 0, 8}},
         [](In) { return Replicate(-0.125f); },
         kRecip},
        {"RCC of +0", "RCC R0, R1.x;", {{0.0f, 0, 0, 0}}, [](In) { return Replicate(kRccHigh); }},
        {"RCC of -0", "RCC R0, R1.x;", {{-0.0f, 0, 0, 0}}, [](In) { return Replicate(-kRccHigh); }},
        {"RCC of +Inf", "RCC R0, R1.x;", {{kInf, 0, 0, 0}}, [](In) { return Replicate(kRccLow); }},
        {"RCC of -Inf",
         "RCC R0, R1.x;",
         {{-kInf, 0, 0, 0}},
         [](In) { return Replicate(-kRccLow); }},
        {"RCC clamps a large reciprocal",
         "RCC R0, R1.x;",
         {{1e-30f, 0, 0, 0}},
         [](In) { return Replicate(kRccHigh); }},
        {"RCC clamps a small negative reciprocal",
         "RCC R0, R1.x;",
         {{-1e30f, 0, 0, 0}},
         [](In) { return Replicate(-kRccLow); }},
        {"RCC inside the range",
         "RCC R0, R1.x;",
         {{-3e18f, 0, 0, 0}},
         [](In a) { return Replicate(1.0f / a[0][0]); },
         kRecip},
    };
}

} // namespace nvemu_test
