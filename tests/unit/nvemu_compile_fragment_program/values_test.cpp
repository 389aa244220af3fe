/*
 * Checks that StoreValues turns doubles into the type a caller asks for, scaled to the integer
 * range as colours and rounded as plain numbers, and that LoadInteger reads an enum back from a
 * float or double.
 */
#include "compile/fragment_program/values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nvemu::ValueType;

TEST(QueryValues, ColoursAndNumbersConvertAsGlDoes) {
    const double values[3] = {1.0, 0.5, 0.0};
    GLint integers[3] = {};
    // As a colour, 0.5 becomes 0.5 * 2147483647 = 1073741823.5, which rounds up to 1073741824.
    nvemu::StoreValues(ValueType::Integer, integers, values, 3, true);
    EXPECT_EQ(integers[0], 2147483647);
    EXPECT_EQ(integers[1], 1073741824);
    EXPECT_EQ(integers[2], 0);

    const double numbers[3] = {2.6, -1.5, 8};
    nvemu::StoreValues(ValueType::Integer, integers, numbers, 3, false);
    EXPECT_EQ(integers[0], 3);
    EXPECT_EQ(integers[1], -2);
    EXPECT_EQ(integers[2], 8);

    // The middle element starts as GL_FALSE, so reading it as true proves that 0.5 was written.
    GLboolean booleans[3] = {GL_TRUE, GL_FALSE, GL_FALSE};
    nvemu::StoreValues(ValueType::Boolean, booleans, values, 3, true);
    EXPECT_EQ(booleans[0], GL_TRUE);
    EXPECT_EQ(booleans[1], GL_TRUE);
    EXPECT_EQ(booleans[2], GL_FALSE);

    GLdouble doubles[3] = {};
    nvemu::StoreValues(ValueType::Double, doubles, numbers, 3, false);
    EXPECT_EQ(doubles[0], 2.6);
}

TEST(QueryValues, EnumsPassedAsAnyType) {
    const GLfloat asFloat = static_cast<GLfloat>(GL_PASS_THROUGH_NV);
    EXPECT_EQ(nvemu::LoadInteger(ValueType::Float, &asFloat), GLint(GL_PASS_THROUGH_NV));
    const GLdouble asDouble = GL_TEXTURE1_ARB;
    EXPECT_EQ(nvemu::LoadInteger(ValueType::Double, &asDouble), GLint(GL_TEXTURE1_ARB));
    // Values no enum can have come back as -1, which matches none.
    const GLfloat huge = 1e20f, nan = std::nanf("");
    // 1e20 is far beyond the range of a GLint, and a NaN has no integer value at all.
    EXPECT_EQ(nvemu::LoadInteger(ValueType::Float, &huge), -1);
    EXPECT_EQ(nvemu::LoadInteger(ValueType::Float, &nan), -1);
}

} // namespace
