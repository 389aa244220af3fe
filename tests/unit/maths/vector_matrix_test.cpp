/*
 * Pins down the arithmetic and storage rules of the vector, matrix and colour types. Comparisons
 * are exact, which works because the chosen operands and results are representable in binary
 * floating point. Two tables drive subtraction and the division by w, while single tests cover
 * identity, column access and default colours. The translation test joins the parts: it reads a
 * matrix column as a four-component vector and reduces that to three components.
 */
#include "color.h"
#include "matrix4x4.h"
#include "vector3d.h"
#include "vector4d.h"

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Equality here is exact but treats -0.0 and 0.0 as equal, and a NaN component fails.
void ExpectVector(const VECTOR3D& actual, float x, float y, float z) {
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}

// Walks the entries column by column, so the ones must sit at indices 0, 5, 10 and 15. A NaN entry
// compares unequal and gives false, while -0.0 passes as zero.
bool IsIdentity(const MATRIX4X4& m) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (m.entries[4 * column + row] != (row == column ? 1.0f : 0.0f))
                return false;
    return true;
}

struct SubtractionCase {
    VECTOR3D a, b, difference;
};

class Subtraction : public testing::TestWithParam<SubtractionCase> {};

TEST_P(Subtraction, IsComponentwiseAndLeavesOperands) {
    const SubtractionCase& c = GetParam();
    const VECTOR3D a = c.a;
    const VECTOR3D b = c.b;
    // The operands are compared with the row again afterwards, so a subtraction that altered
    // either of them would show.
    ExpectVector(a - b, c.difference.x, c.difference.y, c.difference.z);
    ExpectVector(a, c.a.x, c.a.y, c.a.z);
    ExpectVector(b, c.b.x, c.b.y, c.b.z);
}

void PrintTo(const SubtractionCase& c, std::ostream* out) {
    *out << "a " << c.a.x << " " << c.a.y << " " << c.a.z << ", b " << c.b.x << " " << c.b.y << " "
         << c.b.z;
}

INSTANTIATE_TEST_SUITE_P(Vectors, Subtraction,
                         testing::Values(SubtractionCase{{0, 0, 3.5f}, {0, 0, 0}, {0, 0, 3.5f}},
                                         SubtractionCase{{1, 2, 3}, {4, 6, 8}, {-3, -4, -5}},
                                         SubtractionCase{
                                             {0.5f, -0.25f, 8}, {0.5f, 0.25f, -8}, {0, -0.5f, 16}}),
                         NamedAsPrinted());

struct PerspectiveCase {
    VECTOR4D v;
    VECTOR3D expected;
};

class PerspectiveDivide : public testing::TestWithParam<PerspectiveCase> {};

// With w = 4, (2, 4, 6) becomes (0.5, 1, 1.5). For w = 0 of either sign the components are
// expected back unchanged, where a division would give infinities.
TEST_P(PerspectiveDivide, DividesUnlessWIsZeroOrOne) {
    const PerspectiveCase& c = GetParam();
    ExpectVector(c.v.GetVector3D(), c.expected.x, c.expected.y, c.expected.z);
}

// The sign is printed as a word because -0.0f equals 0.0f but is a row of its own; fabs then keeps
// a second minus sign from being printed.
void PrintTo(const PerspectiveCase& c, std::ostream* out) {
    *out << "w " << (std::signbit(c.v.w) ? "minus " : "") << std::fabs(c.v.w);
}

INSTANTIATE_TEST_SUITE_P(Vectors, PerspectiveDivide,
                         testing::Values(PerspectiveCase{{2, 4, 6, 0}, {2, 4, 6}},
                                         PerspectiveCase{{2, 4, 6, -0.0f}, {2, 4, 6}},
                                         PerspectiveCase{{2, 4, 6, 1}, {2, 4, 6}},
                                         PerspectiveCase{{2, 4, 6, 2}, {1, 2, 3}},
                                         PerspectiveCase{{2, 4, 6, -1}, {-2, -4, -6}},
                                         PerspectiveCase{{2, 4, 6, 4}, {0.5f, 1, 1.5f}},
                                         PerspectiveCase{{2, 4, 6, 0.5f}, {4, 8, 12}}),
                         NamedAsPrinted());

TEST(Matrix, DefaultConstructedIsIdentity) {
    EXPECT_TRUE(IsIdentity(MATRIX4X4()));
}

TEST(Matrix, LoadIdentityOverwritesAnyContents) {
    MATRIX4X4 m;
    for (int i = 0; i < 16; ++i)
        m.entries[i] = 7.0f + static_cast<float>(i);
    // NaN and infinity survive multiplication by zero, so only plain assignment of the entries can
    // pass.
    m.entries[3] = std::numeric_limits<float>::quiet_NaN();
    m.entries[5] = std::numeric_limits<float>::infinity();
    m.entries[10] = -0.0f;
    // Confirms that the helper notices the spoiled contents, without which the check after
    // LoadIdentity would prove nothing.
    ASSERT_FALSE(IsIdentity(m));
    m.LoadIdentity();
    EXPECT_TRUE(IsIdentity(m));
    // IsIdentity cannot tell -0.0 from 0.0, so the sign of one off-diagonal zero is checked
    // separately.
    EXPECT_FALSE(std::signbit(m.entries[1]));
}

TEST(Matrix, ColumnsAreConsecutiveEntries) {
    MATRIX4X4 m;
    // Gives every entry a different value, so a swapped row or column shows: column 2 must read 9,
    // 10, 11, 12.
    for (int i = 0; i < 16; ++i)
        m.entries[i] = static_cast<float>(i + 1);
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        const VECTOR4D v = m.GetColumn(column);
        EXPECT_EQ(v.x, m.entries[4 * column + 0]);
        EXPECT_EQ(v.y, m.entries[4 * column + 1]);
        EXPECT_EQ(v.z, m.entries[4 * column + 2]);
        EXPECT_EQ(v.w, m.entries[4 * column + 3]);
    }
}

TEST(Matrix, ColumnOutOfRangeIsZero) {
    MATRIX4X4 m;
    for (float& entry : m.entries)
        entry = 9.0f;
    // For INT_MAX and INT_MIN, 4 * column would overflow, so the range has to be checked before an
    // index is computed. The fill of 9 distinguishes a stray read inside the matrix from the
    // expected zeros.
    for (int column : {4, 5, -1, -4, 16, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(column);
        const VECTOR4D v = m.GetColumn(column);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST(Matrix, TranslationIsColumnThree) {
    // A translation by (1, 2, 3) as OpenGL stores it: column-major, translation in 12 to 14.
    MATRIX4X4 translation;
    translation.entries[12] = 1.0f;
    translation.entries[13] = 2.0f;
    translation.entries[14] = 3.0f;
    const VECTOR4D v = translation.GetColumn(3);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    // This 1 is entry 15, left over from the identity the matrix starts as; it makes GetVector3D
    // return the translation undivided.
    EXPECT_EQ(v.w, 1.0f);
    ExpectVector(v.GetVector3D(), 1.0f, 2.0f, 3.0f);
}

TEST(Color, DefaultIsTransparentBlack) {
    // A const object without an initialiser compiles only if the type initialises its own members.
    const COLOR color;
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_EQ(color.a, 0.0f);
}

TEST(Color, ArrayElementsStartAtZero) {
    // The light colours are an array filled in only at start-up.
    const COLOR colors[4];
    for (const COLOR& color : colors) {
        EXPECT_EQ(color.r, 0.0f);
        EXPECT_EQ(color.a, 0.0f);
    }
}

} // namespace
