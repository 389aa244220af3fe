// The light moves a fixed step per frame and turns back once a coordinate passes 0.9. The frames in
// which it first turns depend on single-precision accumulation, not on exact decimal arithmetic.

#include "vector3d.h"

#include <gtest/gtest.h>

namespace {

struct FirstReversals {
    int x = 0;
    int y = 0;
    int z = 0;
};

// One frame's light step: add the velocity per component, then bounce x, y, z in turn.
void Step(VECTOR3D& position, VECTOR3D& velocity, int frame, FirstReversals& first) {
    const float limit = 0.9f;
    position.x += velocity.x;
    position.y += velocity.y;
    position.z += velocity.z;
    if (position.x > limit || position.x < -limit) {
        velocity.x = -velocity.x;
        if (first.x == 0)
            first.x = frame;
    }
    if (position.y > limit || position.y < -limit) {
        velocity.y = -velocity.y;
        if (first.y == 0)
            first.y = frame;
    }
    if (position.z > limit || position.z < -limit) {
        velocity.z = -velocity.z;
        if (first.z == 0)
            first.z = frame;
    }
}

TEST(LightBounce, FirstReversalsInSinglePrecision) {
    VECTOR3D position(0.0f, 0.0f, 0.0f);
    VECTOR3D velocity(0.006f, 0.008f, 0.003f);
    FirstReversals first;
    for (int frame = 1; frame <= 400; ++frame)
        Step(position, velocity, frame, first);
    EXPECT_EQ(first.y, 113);
    EXPECT_EQ(first.x, 151);
    EXPECT_EQ(first.z, 300);
}

TEST(LightBounce, ZTurnsOnlyBecauseOfRounding) {
    // 300 steps of 0.003 are exactly 0.9, which is not beyond the limit; the float sum is.
    VECTOR3D position(0.0f, 0.0f, 0.0f);
    VECTOR3D velocity(0.006f, 0.008f, 0.003f);
    FirstReversals first;
    for (int frame = 1; frame < 300; ++frame)
        Step(position, velocity, frame, first);
    EXPECT_LE(position.z, 0.9f);
    EXPECT_EQ(first.z, 0);
    Step(position, velocity, 300, first);
    EXPECT_GT(position.z, 0.9f);
    EXPECT_EQ(velocity.z, -0.003f);
}

TEST(LightBounce, PositionOvershootsByLessThanOneStep) {
    VECTOR3D position(0.0f, 0.0f, 0.0f);
    VECTOR3D velocity(0.006f, 0.008f, 0.003f);
    FirstReversals first;
    for (int frame = 1; frame <= 5000; ++frame) {
        Step(position, velocity, frame, first);
        EXPECT_LE(position.x, 0.9f + 0.006f);
        EXPECT_GE(position.x, -0.9f - 0.006f);
        EXPECT_LE(position.y, 0.9f + 0.008f);
        EXPECT_GE(position.y, -0.9f - 0.008f);
        EXPECT_LE(position.z, 0.9f + 0.003f);
        EXPECT_GE(position.z, -0.9f - 0.003f);
        if (HasFailure())
            FAIL() << "frame " << frame;
    }
}

} // namespace
