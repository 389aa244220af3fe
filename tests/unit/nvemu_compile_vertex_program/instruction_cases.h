/*
 * Defines the form of an instruction case, the comparison of results and the table of cases. A
 * test loads a case's inputs into R1 to R3, runs its instruction, calls `expected` on the same
 * inputs and compares R0 with the answer component by component through Matches. Ordinary inputs
 * mostly have the formula computed in the lambda, while infinities, zeros and overflows have their
 * results written out. CaseName turns the case names into names gtest accepts.
 */
#pragma once

// The instructions against the formulas of the NV vertex program model, shared by the
// interpreter's unit test and the GL test of the translated programs. Each case's instruction
// reads R1, R2 (and R3), loaded from its inputs, and writes R0; `expected` is the formula
// written out for that case's operands.

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace nvemu_test {

// An aggregate, so a formula returns it with double braces, the inner pair filling the array.
struct Vec4 {
    float v[4];
};

// The rows of the tables fill this by position, so a field added anywhere but at the end shifts
// the meaning of each row. Trailing fields may be left out.
struct InstructionCase {
    const char* name;
    const char* instruction;
    // One row per source register, R1 first. Rows and components not given are zero, so a case
    // with one source still has defined values in R2 and R3.
    float in[3][4];
    // Receives `in` and returns all four components of R0. Components the instruction's mask
    // leaves out are expected to be 0, so the runner must start R0 at zero.
    std::function<Vec4(const float (*in)[4])> expected;
    // Allowed absolute error per component (relative above 1); 0 means exact.
    float tolerance = 0.0f;
};

// A parameterised test's name from a case's name: gtest accepts letters, digits and '_' only,
// and "x+1" must not collide with "x-1".
inline std::string CaseName(const std::string& name) {
    // "RCP of +0" becomes "RCP_of_plus0" and "RCP of -0" becomes "RCP_of_minus0"; with '_' for
    // both signs the two would be the same name, and gtest refuses duplicates in a suite. The cast
    // to unsigned char is needed because isalnum is undefined for negative values.
    std::string out;
    for (char ch : name) {
        if (ch == '+')
            out += "plus";
        else if (ch == '-')
            out += "minus";
        else
            out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return out;
}

// The name generator for suites whose cases have a `name`, by CaseName.
struct NamedByCaseName {
    // A template so that it serves any suite whose parameter type has a `name` that converts to a
    // string.
    template <class ParamInfo> std::string operator()(const ParamInfo& info) const {
        return CaseName(info.param.name);
    }
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// InstructionCase. Without it a failing case would be shown as raw bytes.
inline void PrintTo(const InstructionCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

inline bool Matches(float actual, float expected, float tolerance) {
    // NaN compares unequal to everything, itself included, so it has to be handled before any
    // comparison.
    if (std::isnan(expected))
        return std::isnan(actual);
    // Infinity minus infinity is NaN, which would fail the tolerance test below even for a right
    // answer. Comparing directly also checks the sign of the infinity.
    if (std::isinf(expected))
        return actual == expected;
    // An expected 0.25 allows an error of `tolerance` itself, an expected 12 allows 12 times that.
    float scale = std::fabs(expected) > 1.0f ? std::fabs(expected) : 1.0f;
    // With tolerance 0 the values must be equal, though +0 and -0 still match. A NaN in `actual`
    // makes the comparison false and so fails.
    return std::fabs(actual - expected) <= tolerance * scale;
}

// 1/2^11, the accuracy the approximations of EXP, LOG and LIT must have.
constexpr float kApprox = 1.0f / 2048.0f;
// 1/2^22, the accuracy of RCP and RSQ.
constexpr float kRecip = 1.0f / 4194304.0f;

// A case's sources, R1 to R3.
using In = const float (*)[4];

inline Vec4 Replicate(float s) {
    return Vec4{{s, s, s, s}};
}

// A formula that takes each component alone: f(R1's, R2's, R3's) for x, y, z and w.
template <class Formula> Vec4 PerComponent(In a, Formula f) {
    // Left uninitialised because the loop sets all four components. The formula always gets three
    // arguments; two-source cases ignore the third.
    Vec4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = f(a[0][i], a[1][i], a[2][i]);
    return r;
}

// Names must stay distinct after CaseName has replaced their spaces and signs, or the suite cannot
// be instantiated.
inline std::vector<InstructionCase> InstructionCases() {
    return {
        {"MOV",
         "MOV R0, R1;",
         {{1, -2, 3.5f, -4}},
         [](In a) {
             return Vec4{{a[0][0], a[0][1], a[0][2], a[0][3]}};
         }},
        {"MOV swizzle negate",
         "MOV R0, -R1.wzyx;",
         {{1, 2, 3, 4}},
         [](In a) {
             // The swizzle picks first and the sign applies to what it picked: -4, -3, -2, -1.
             return Vec4{{-a[0][3], -a[0][2], -a[0][1], -a[0][0]}};
         }},
        {"MOV replicated",
         "MOV R0, R1.y;",
         {{1, 2, 3, 4}},
         [](In a) {
             return Vec4{{a[0][1], a[0][1], a[0][1], a[0][1]}};
         }},
        {"MOV mask",
         "MOV R0.yw, R1;",
         {{1, 2, 3, 4}},
         [](In a) {
             // x and z are not written, so they show the zero R0 started with.
             return Vec4{{0, a[0][1], 0, a[0][3]}};
         }},
        {"MUL",
         "MUL R0, R1, -R2.xxyy;",
         {{1, 2, 3, 4}, {5, 6, 7, 8}},
         [](In a) {
             // R2.xxyy is 5, 5, 6, 6, so the result is -5, -10, -18, -24.
             return Vec4{
                 {a[0][0] * -a[1][0], a[0][1] * -a[1][0], a[0][2] * -a[1][1], a[0][3] * -a[1][1]}};
         }},
        {"MUL flushes denormals",
         "MUL R0, R1, R2;",
         {{1e-40f, -1e-40f, 1e-40f, 1}, {1, 1, 1e-40f, 1}},
         [](In) {
             // 1e-40 is below the smallest normal float, about 1.18e-38. Multiplying it by 1 would
             // keep it as a denormal, and the exact comparison would then fail against 0.
             return Vec4{{0, 0, 0, 1}};
         }},
        {"ADD",
         "ADD R0, R1, R2;",
         {{1, 2, 3, 4}, {0.5f, -6, 7, -8}},
         [](In a) {
             return Vec4{
                 {a[0][0] + a[1][0], a[0][1] + a[1][1], a[0][2] + a[1][2], a[0][3] + a[1][3]}};
         }},
        {"MAD",
         "MAD R0, R1, R2, -R3;",
         {{1, 2, 3, 4}, {5, 6, 7, 8}, {0.25f, 1, 2, 3}},
         [](In a) { return PerComponent(a, [](float x, float y, float z) { return x * y - z; }); }},
        {"DP3",
         "DP3 R0, R1, R2;",
         {{1, 2, 3, 100}, {4, 5, 6, 100}},
         [](In a) { return Replicate(a[0][0] * a[1][0] + a[0][1] * a[1][1] + a[0][2] * a[1][2]); }},
        {"DP4",
         "DP4 R0, R1, R2.wzyx;",
         {{1, 2, 3, 4}, {4, 5, 6, 7}},
         [](In a) {
             // Reversing R2 gives 1*7 + 2*6 + 3*5 + 4*4 = 50.
             return Replicate(a[0][0] * a[1][3] + a[0][1] * a[1][2] + a[0][2] * a[1][1] +
                              a[0][3] * a[1][0]);
         }},
        {"DST",
         "DST R0, R1, R2;",
         {{9, 4, 16, 9}, {9, 0.5f, 9, 0.25f}},
         [](In a) {
             // The 9s mark components the formula does not use. The result is 1, 2, 16, 0.25.
             return Vec4{{1.0f, a[0][1] * a[1][1], a[0][2], a[1][3]}};
         }},
        {"MIN",
         "MIN R0, R1, R2;",
         {{1, -2, 3, 0}, {0.5f, -1, 4, -0.0f}},
         [](In a) {
             return PerComponent(a, [](float x, float y, float) { return x < y ? x : y; });
         }},
        {"MAX",
         "MAX R0, R1, R2;",
         {{1, -2, 3, 7}, {0.5f, -1, 4, 7}},
         [](In a) {
             return PerComponent(a, [](float x, float y, float) { return x >= y ? x : y; });
         }},
        {"SLT",
         "SLT R0, R1, R2;",
         {{1, 2, 3, -1}, {2, 2, 1, 0}},
         [](In a) {
             // The second component compares 2 with 2 and must give 0, which tells "less" from
             // "less or equal".
             return PerComponent(a, [](float x, float y, float) { return x < y ? 1.0f : 0.0f; });
         }},
        {"SGE",
         "SGE R0, R1, R2;",
         {{1, 2, 3, -1}, {2, 2, 1, 0}},
         [](In a) {
             // The same inputs as SLT, so each component is the opposite: 0, 1, 1, 0.
             return PerComponent(a, [](float x, float y, float) { return x >= y ? 1.0f : 0.0f; });
         }},
        {"RCP",
         "RCP R0, R1.z;",
         {{0, 0, 4, 0}},
         [](In a) { return Replicate(1.0f / a[0][2]); },
         kRecip},
        {"RCP of one is exact", "RCP R0, R1.x;", {{1, 0, 0, 0}}, [](In) { return Replicate(1); }},
        {"RCP of +0", "RCP R0, R1.x;", {{0.0f, 0, 0, 0}}, [](In) { return Replicate(kInf); }},
        {"RCP of -0", "RCP R0, R1.x;", {{-0.0f, 0, 0, 0}}, [](In) { return Replicate(-kInf); }},
        {"RCP of +Inf", "RCP R0, R1.x;", {{kInf, 0, 0, 0}}, [](In) { return Replicate(0); }},
        {"RCP of -Inf", "RCP R0, R1.x;", {{-kInf, 0, 0, 0}}, [](In) { return Replicate(-0.0f); }},
        {"RCP negated",
         "RCP R0, -R1.w;",
         {{0, 0, 0, 8}},
         [](In) { return Replicate(-0.125f); },
         kRecip},
        {"RSQ", "RSQ R0, R1.x;", {{4, 0, 0, 0}}, [](In) { return Replicate(0.5f); }, kRecip},
        {"RSQ of a negative",
         "RSQ R0, R1.x;",
         {{-16, 0, 0, 0}},
         [](In) { return Replicate(0.25f); },
         kRecip},
        {"RSQ of 0", "RSQ R0, R1.x;", {{0, 0, 0, 0}}, [](In) { return Replicate(kInf); }},
        {"RSQ of +Inf", "RSQ R0, R1.x;", {{kInf, 0, 0, 0}}, [](In) { return Replicate(0); }},
        {"RSQ of -Inf", "RSQ R0, R1.x;", {{-kInf, 0, 0, 0}}, [](In) { return Replicate(0); }},
        {"EXP",
         "EXP R0, R1.y;",
         {{0, 2.75f, 0, 0}},
         [](In a) {
             // For 2.75 the floor is 2, which gives 4, 0.75, about 6.73 and 1.
             float f = std::floor(a[0][1]);
             return Vec4{{std::exp2(f), a[0][1] - f, std::exp2(a[0][1]), 1.0f}};
         },
         kApprox},
        {"EXP of a negative",
         "EXP R0, R1.x;",
         {{-1.25f, 0, 0, 0}},
         [](In a) {
             // The floor of -1.25 is -2, so the fraction is 0.75. Rounding towards zero would give
             // -1 and a negative fraction.
             float f = std::floor(a[0][0]);
             return Vec4{{std::exp2(f), a[0][0] - f, std::exp2(a[0][0]), 1.0f}};
         },
         kApprox},
        {"EXP of -Inf",
         "EXP R0, R1.x;",
         {{-kInf, 0, 0, 0}},
         [](In) {
             return Vec4{{0, 0, 0, 1}};
         }},
        {"EXP of +Inf",
         "EXP R0, R1.x;",
         {{kInf, 0, 0, 0}},
         [](In) {
             // Written out because infinity minus its own floor is NaN, while the fraction
             // expected here is 0.
             return Vec4{{kInf, 0, kInf, 1}};
         }},
        {"EXP overflows",
         "EXP R0, R1.x;",
         {{200, 0, 0, 0}},
         [](In) {
             // 2^200 is beyond the float range, which ends just below 2^128.
             return Vec4{{kInf, 0, kInf, 1}};
         }},
        {"EXP underflows",
         "EXP R0, R1.x;",
         {{-200, 0, 0, 0}},
         [](In) {
             return Vec4{{0, 0, 0, 1}};
         }},
        {"LOG",
         "LOG R0, R1.x;",
         {{12, 0, 0, 0}},
         [](In) {
             // 12 is 1.5 * 2^3: the exponent, the mantissa in [1, 2), then the full logarithm,
             // about 3.585.
             return Vec4{{3, 1.5f, std::log2(12.0f), 1}};
         },
         kApprox},
        {"LOG of a negative",
         "LOG R0, R1.x;",
         {{-0.375f, 0, 0, 0}},
         [](In) {
             // The sign is dropped first, and 0.375 is 1.5 * 2^-2.
             return Vec4{{-2, 1.5f, std::log2(0.375f), 1}};
         },
         kApprox},
        {"LOG of 0",
         "LOG R0, R1.x;",
         {{0, 0, 0, 0}},
         [](In) {
             // Zero has no finite exponent, yet the mantissa is expected to be 1.
             return Vec4{{-kInf, 1, -kInf, 1}};
         }},
        {"LOG of +Inf",
         "LOG R0, R1.x;",
         {{kInf, 0, 0, 0}},
         [](In) {
             return Vec4{{kInf, 1, kInf, 1}};
         }},
        {"LOG of -Inf",
         "LOG R0, R1.x;",
         {{-kInf, 0, 0, 0}},
         [](In) {
             return Vec4{{kInf, 1, kInf, 1}};
         }},
        {"LIT",
         "LIT R0, R1;",
         {{0.5f, 0.8f, 0, 10}},
         [](In a) {
             return Vec4{{1, a[0][0], std::pow(a[0][1], a[0][3]), 1}};
         },
         kApprox * 4},
        {"LIT with no diffuse",
         "LIT R0, R1;",
         {{-0.5f, 0.8f, 0, 10}},
         [](In) {
             // A diffuse term that is not positive also zeroes the specular one, although 0.8^10
             // alone would be about 0.107.
             return Vec4{{1, 0, 0, 1}};
         }},
        {"LIT with a negative specular",
         "LIT R0, R1;",
         {{0.5f, -0.8f, 0, 10}},
         [](In a) {
             // The negative base counts as 0, and 0^10 is 0.
             return Vec4{{1, a[0][0], 0, 1}};
         },
         kApprox},
        {"LIT with power 0",
         "LIT R0, R1;",
         {{0.5f, 0.0f, 0, 0}},
         [](In a) {
             // 0^0 is taken as 1, so a base of 0 must not zero the result by itself.
             return Vec4{{1, a[0][0], 1, 1}};
         },
         kApprox},
        {"LIT with zero specular and a negative power",
         "LIT R0, R1;",
         {{0.5f, 0, 0, -2}},
         [](In a) {
             return Vec4{{1, a[0][0], kInf, 1}};
         }},
        {"LIT with a negated source",
         "LIT R0, -R1;",
         {{-0.25f, -0.5f, 0, -2}},
         [](In) {
             // The negation comes before the formula looks at signs: the source is 0.25, 0.5, 0,
             // 2, and 0.5^2 is 0.25.
             return Vec4{{1, 0.25f, 0.25f, 1}};
         },
         kApprox},
        {"LIT clamps the power",
         "LIT R0, R1;",
         {{1, 0.99f, 0, 1000}},
         [](In a) {
             // The power 1000 is limited to 128 - 1/256, giving about 0.276. Unclamped, 0.99^1000
             // would be near 0.00004, far outside the tolerance.
             return Vec4{{1, 1, std::pow(a[0][1], 128.0f - 1.0f / 256.0f), 1}};
         },
         kApprox * 4},
    };
}

} // namespace nvemu_test
