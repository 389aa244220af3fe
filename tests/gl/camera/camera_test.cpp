// gtest before the X headers, whose macros (None) collide with its names.
#include <gtest/gtest.h>

#include "interactor.h"
#include "window.h"

#include "glx_pbuffer_context.h"

#include <GL/gl.h>

#include <cmath>
#include <ostream>

// The tests write the button and mouse fields here directly, and INTERACTOR::Update takes its
// input from them.
WINDOW window;

namespace {

const double pi = 3.14159265358979323846;

class Camera : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp returns at once and makes gtest skip the test body, so no GL
        // call runs without a context.
        ASSERT_TRUE(GlxPbufferContext::Shared()) << "needs an X display with GLX (DISPLAY)";
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Resets buttons and mouse positions, since the tests share this one object and a button
        // left down would turn the next camera.
        window = WINDOW();
    }
};

struct Vec {
    double x, y, z;
};

// Where the view matrix sends a point.
Vec Transform(const MATRIX4X4& m, Vec p) {
    // Entries are column by column, so 12 to 14 hold the translation. No division by w is made,
    // which is right for a view matrix, whose last row is 0 0 0 1.
    const float* e = m.entries;
    return {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12],
            e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
            e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14]};
}

// The eye of a camera orbiting lookAt at this distance and these angles (degrees).
Vec OrbitEye(const VECTOR3D& lookAt, double distance, double yaw, double pitch) {
    // Yaw 0 and pitch 0 put the eye on the +z side of the target. Yaw 90 at distance 3.5 moves it
    // to x = -3.5, and a positive pitch raises it.
    const double y = yaw * pi / 180.0;
    const double p = pitch * pi / 180.0;
    return {lookAt.x - distance * std::sin(y) * std::cos(p), lookAt.y + distance * std::sin(p),
            lookAt.z + distance * std::cos(y) * std::cos(p)};
}

void ExpectNear(const VECTOR3D& actual, Vec expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(Vec actual, Vec expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The local object supplies the speeds, while the remaining checks read the shared camera. The
// other tests declare a local camera that hides the shared one, so its starting values are still
// there whatever order the tests run in.
TEST_F(Camera, StartsWithIdentityViewAndItsSpeeds) {
    const INTERACTOR fresh;
    EXPECT_EQ(fresh.rotateSpeed, 0.5);
    EXPECT_EQ(fresh.zoomSpeed, 0.01);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera.viewMatrix.entries[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(camera.distance, 0.0f);
    EXPECT_EQ(camera.yaw, 0.0);
    EXPECT_EQ(camera.pitch, 0.0);
    EXPECT_EQ(camera.rotateSpeed, 0.5);
    EXPECT_EQ(camera.zoomSpeed, 0.01);
}

struct PlacementCase {
    const char* description;
    VECTOR3D position, lookAt;
    // Yaw before the placement. It shows in the result only when the eye is straight above, below
    // or on the target, where no heading can be derived.
    double previousYaw;
    float distance;
    double yaw, pitch;
    bool eyeIsPosition; // false where pitch is forced to 90 with the eye below the target
};

// gtest finds this by argument type and prints the case name in failures instead of the bytes of
// the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.description;
}

class Placement : public Camera, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, GivesDistanceAnglesAndView) {
    const PlacementCase& c = GetParam();
    INTERACTOR camera;
    camera.yaw = c.previousYaw;
    camera.SetPositionAndLookAt(c.position, c.lookAt);
    EXPECT_EQ(camera.position.x, c.position.x);
    EXPECT_EQ(camera.position.z, c.position.z);
    EXPECT_EQ(camera.lookAt.y, c.lookAt.y);
    EXPECT_NEAR(camera.distance, c.distance, 1e-6);
    EXPECT_NEAR(camera.yaw, c.yaw, 1e-4);
    EXPECT_NEAR(camera.pitch, c.pitch, 1e-4);

    // The matrix is built from the derived distance and angles, so checking where it sends known
    // points also checks that those values agree with each other.
    camera.BuildViewMatrix();
    // The target lies straight ahead at the camera's distance.
    ExpectNear(Transform(camera.viewMatrix, {c.lookAt.x, c.lookAt.y, c.lookAt.z}),
               {0.0, 0.0, -c.distance}, 1e-5);
    // For StraightBelow, pitch 90 at distance 5 puts the eye at y = 5 although the position is y =
    // -5, so the position cannot map to the origin.
    if (c.eyeIsPosition)
        ExpectNear(Transform(camera.viewMatrix, {c.position.x, c.position.y, c.position.z}),
                   {0.0, 0.0, 0.0}, 1e-5);
}

// Expected angles follow OrbitEye. BehindRight has distance 1.414 and yaw 225, so x = -1.414 * sin
// 225 = 1 and z = 1.414 * cos 225 = -1.
INSTANTIATE_TEST_SUITE_P(
    Camera, Placement,
    testing::Values(
        PlacementCase{"StartPosition", {0, 0, 3.5f}, {0, 0, 0}, 0, 3.5f, 0, 0, true},
        PlacementCase{"OnPositiveX", {3, 0, 0}, {0, 0, 0}, 0, 3, -90, 0, true},
        PlacementCase{"OnNegativeX", {-3, 0, 0}, {0, 0, 0}, 0, 3, 90, 0, true},
        PlacementCase{"OnNegativeZ", {0, 0, -3}, {0, 0, 0}, 0, 3, 180, 0, true},
        PlacementCase{"Diagonal", {1, 1, 1}, {0, 0, 0}, 0, std::sqrt(3.0f), -45, 35.264390, true},
        PlacementCase{"BehindLeft", {-1, 0, -1}, {0, 0, 0}, 0, std::sqrt(2.0f), 135, 0, true},
        // Behind the target the heading runs on past 180 rather than wrapping to negative.
        PlacementCase{"BehindRight", {1, 0, -1}, {0, 0, 0}, 0, std::sqrt(2.0f), 225, 0, true},
        PlacementCase{"Below", {1, -1, 1}, {0, 0, 0}, 0, std::sqrt(3.0f), -45, -35.264390, true},
        PlacementCase{"AwayFromOrigin", {1, 2, 6.5f}, {1, 2, 3}, 0, 3.5f, 0, 0, true},
        // Straight above or below: pitch 90 either way, and the heading stays as it was.
        PlacementCase{"StraightAbove", {0, 5, 0}, {0, 0, 0}, 17, 5, 17, 90, true},
        PlacementCase{"StraightBelow", {0, -5, 0}, {0, 0, 0}, 17, 5, 17, 90, false},
        PlacementCase{"OnTheTarget", {2, 2, 2}, {2, 2, 2}, -33, 0, -33, 90, true}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
        // The description becomes part of the test name, so it must be unique within the suite and
        // hold only letters, digits and underscores.
        return std::string(info.param.description);
    });

TEST_F(Camera, StartViewIsATranslation) {
    INTERACTOR camera;
    camera.SetPositionAndLookAt(VECTOR3D(0, 0, 3.5f), VECTOR3D(0, 0, 0));
    camera.BuildViewMatrix();
    for (int i = 0; i < 16; ++i) {
        // Entry 14 is the z translation: an eye at z = 3.5 shifts the world by -3.5. Indices
        // divisible by 5 are the diagonal.
        const float expected = i == 14 ? -3.5f : (i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_NEAR(camera.viewMatrix.entries[i], expected, 1e-6) << i;
    }
}

// Expected changes come from the default speeds, 0.5 degrees and 0.01 units per pixel. Moving from
// 300,200 to 310,204 with the left button gives yaw 5 and pitch 2; 100 pixels down with the right
// button adds 1.0 to the distance.
struct DragCase {
    const char* description;
    bool left, right;
    int lastX, lastY, x, y;
    double yawChange, pitchChange;
    float distanceChange;
    bool moves; // whether position is recomputed
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.description;
}

class Drag : public Camera, public testing::WithParamInterface<DragCase> {};

TEST_P(Drag, TurnsAndZoomsFromTheMouse) {
    const DragCase& c = GetParam();
    INTERACTOR camera;
    const VECTOR3D lookAt(0.5f, -1.0f, 2.0f);
    // The eye starts 3.5 straight in front of the target, so yaw and pitch begin at 0 and the
    // final angles equal the expected changes.
    camera.SetPositionAndLookAt(VECTOR3D(0.5f, -1.0f, 5.5f), lookAt);
    // Stale, so that a recomputation shows.
    camera.position = VECTOR3D(100, 100, 100);
    window.leftButtonDown = c.left;
    window.rightButtonDown = c.right;
    window.lastMouseX = c.lastX;
    window.lastMouseY = c.lastY;
    window.mouseX = c.x;
    window.mouseY = c.y;

    camera.Update();

    EXPECT_NEAR(camera.yaw, c.yawChange, 1e-12);
    EXPECT_NEAR(camera.pitch, c.pitchChange, 1e-12);
    EXPECT_NEAR(camera.distance, 3.5f + c.distanceChange, 1e-6);
    EXPECT_EQ(camera.lookAt.x, lookAt.x);
    // The distance and angles used here were checked just above, so this tests only that position
    // was recomputed from them. Without a button the tolerance is zero: the stale position must
    // survive exactly.
    if (c.moves)
        ExpectNear(camera.position, OrbitEye(lookAt, camera.distance, camera.yaw, camera.pitch),
                   1e-5);
    else
        ExpectNear(camera.position, {100, 100, 100}, 0.0);
}

// RightPastTheTarget moves 400 pixels up, so the distance goes from 3.5 to -0.5. BothButtons shows
// that one vertical motion of 100 pixels feeds pitch (50) and distance (1.0) together.
INSTANTIATE_TEST_SUITE_P(
    Camera, Drag,
    testing::Values(
        DragCase{"LeftRightAndDown", true, false, 300, 200, 310, 204, 5, 2, 0, true},
        DragCase{"LeftUpAndLeft", true, false, 300, 200, 260, 150, -20, -25, 0, true},
        DragCase{"LeftWithoutMotion", true, false, 300, 200, 300, 200, 0, 0, 0, true},
        DragCase{"RightDownMovesAway", false, true, 300, 200, 300, 300, 0, 0, 1.0f, true},
        DragCase{"RightUpComesNearer", false, true, 300, 200, 300, 150, 0, 0, -0.5f, true},
        // Sideways motion does not zoom.
        DragCase{"RightSideways", false, true, 300, 200, 400, 200, 0, 0, 0, true},
        // Distance is not clamped: past the target the eye sits on its far side.
        DragCase{"RightPastTheTarget", false, true, 300, 500, 300, 100, 0, 0, -4.0f, true},
        // Pitch is not clamped: the eye goes over the top.
        DragCase{"LeftOverTheTop", true, false, 300, 0, 300, 200, 0, 100, 0, true},
        DragCase{"BothButtons", true, true, 300, 200, 310, 300, 5, 50, 1.0f, true},
        DragCase{"NoButton", false, false, 300, 200, 450, 20, 0, 0, 0, false}),
    [](const testing::TestParamInfo<DragCase>& info) {
        return std::string(info.param.description);
    });

TEST_F(Camera, OverTheTopTurnsTheViewUpsideDown) {
    INTERACTOR camera;
    camera.SetPositionAndLookAt(VECTOR3D(0, 0, 3.5f), VECTOR3D(0, 0, 0));
    window.leftButtonDown = true;
    window.lastMouseY = 0;
    // 200 pixels at 0.5 degrees each give pitch 100, ten degrees past the point straight above the
    // target.
    window.mouseY = 200;
    camera.Update();
    camera.BuildViewMatrix();
    // World up seen from the eye.
    const Vec up = Transform(camera.viewMatrix, {0, 1, 0});
    // Subtracting the transformed origin removes the translation and leaves up as a pure
    // direction. Its y is negative once the view is upside down.
    const Vec origin = Transform(camera.viewMatrix, {0, 0, 0});
    EXPECT_LT(up.y - origin.y, 0.0);
}

TEST_F(Camera, DragsAccumulateOverFrames) {
    INTERACTOR camera;
    camera.SetPositionAndLookAt(VECTOR3D(0, 0, 3.5f), VECTOR3D(0, 0, 0));
    window.leftButtonDown = true;
    for (int frame = 0; frame < 3; ++frame) {
        // Moving the last position along keeps each frame's motion at 60 pixels, or 30 degrees,
        // which makes 90 after three frames. Left at 0, the motions would be 60, 120 and 180
        // pixels and the yaw would reach 180.
        window.lastMouseX = window.mouseX;
        window.mouseX += 60;
        camera.Update();
    }
    EXPECT_NEAR(camera.yaw, 90.0, 1e-12);
    ExpectNear(camera.position, {-3.5, 0.0, 0.0}, 1e-5);
}

TEST_F(Camera, LeavesTheModelviewMatrixAsItWas) {
    // Scale 2, 3, 4 and translation 5, 6, 7 differ from the identity, so a matrix that was reset
    // rather than restored is noticed.
    const GLfloat before[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    glLoadMatrixf(before);
    INTERACTOR camera;
    camera.SetPositionAndLookAt(VECTOR3D(1, 2, 3), VECTOR3D(0, 0, 0));
    // Both buttons are held so that turning and zooming both run before the matrix is compared.
    window.leftButtonDown = true;
    window.rightButtonDown = true;
    window.mouseX = 7;
    window.mouseY = 9;
    camera.Update();
    camera.BuildViewMatrix();
    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    // The modelview stack has depth 1 when nothing is pushed, so a push without its pop shows here
    // even if the top matrix matches.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Camera, NoButtonKeepsTheSameView) {
    INTERACTOR camera;
    camera.SetPositionAndLookAt(VECTOR3D(1, 2, 3), VECTOR3D(0, 0, 0));
    camera.BuildViewMatrix();
    const MATRIX4X4 first = camera.viewMatrix;
    // The last position is still 0,0, so this motion would turn the camera by 25 and -40 degrees
    // if the buttons were ignored.
    window.mouseX = 50;
    window.mouseY = -80;
    camera.Update();
    camera.BuildViewMatrix();
    // Exact equality also shows that building the view a second time starts afresh instead of
    // adding to the previous matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera.viewMatrix.entries[i], first.entries[i]) << i;
}

} // namespace
