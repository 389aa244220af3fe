// The frame's update half, driven through the real UpdateFrame: the light's motion, the technique
// keys and the colour key.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_process.h"
#include "window.h"

// Drives UpdateFrame and RenderFrame in one demo instance shared by the whole process, and judges
// them by the demo's globals and by GL state read back. Tests place the demo in a known technique
// with ForceMode, hold keys by writing window.keys, run frames and then query. To learn whether a
// set-up ran, they plant sentinel combiner inputs first and look for them afterwards, so marking
// has to come after ForceMode and before the frame. Because the instance outlives each test,
// changes to its window or GL objects must be undone.
extern "C" unsigned long nvemu_stats(const char* counter);

namespace {

class Frame : public ::testing::Test {
  protected:
    // Runs before every test here, including the parameterised ones. A failed assertion is fatal,
    // so the test body is skipped when the demo did not start.
    void SetUp() override {
        StartDemoOnce();
        ASSERT_NE(StartedDecal(), nullptr) << "the demo did not start";
        // Tests may end with keys still held, as TechniqueKeys does, and those would otherwise act
        // in the next test's first frame.
        for (bool& key : window.keys)
            key = false;
    }
};

TEST_F(Frame, LightTurnsBackFirstInFrames113_151_300) {
    // Nominal travel at the expected frames is 151 * 0.006 = 0.906, 113 * 0.008 = 0.904 and 300 *
    // 0.003 = 0.900. x is also nominally at 0.900 in frame 150 yet turns a frame later, so
    // accumulated float rounding matters: changing the precision or order of the additions can
    // move these numbers.
    lightPosition = VECTOR3D(0.0f, 0.0f, 0.0f);
    lightVelocity = VECTOR3D(0.006f, 0.008f, 0.003f);
    // 0 means not reversed yet, which works because frames count from 1.
    int firstReversal[3] = {0, 0, 0};
    for (int frame = 1; frame <= 320; ++frame) {
        UpdateFrame();
        const float v[3] = {lightVelocity.x, lightVelocity.y, lightVelocity.z};
        for (int axis = 0; axis < 3; ++axis)
            if (firstReversal[axis] == 0 && v[axis] < 0)
                firstReversal[axis] = frame;
    }
    EXPECT_EQ(firstReversal[0], 151) << "x";
    EXPECT_EQ(firstReversal[1], 113) << "y";
    EXPECT_EQ(firstReversal[2], 300) << "z";
    // Only the signs change, and the position is never clamped back.
    EXPECT_EQ(std::fabs(lightVelocity.x), 0.006f);
    // Exact comparison is intended: negating a float changes only its sign bit.
    EXPECT_EQ(std::fabs(lightVelocity.y), 0.008f);
    EXPECT_EQ(std::fabs(lightVelocity.z), 0.003f);
}

// A set-up rewrites final combiner input D (always to zero); a sentinel there shows whether any
// set-up ran in a frame.
void MarkCombiners() {
    glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE1_NV, GL_UNSIGNED_INVERT_NV, GL_RGB);
    // Without this second sentinel, GL_TEXTURE2_ARB left by an earlier texture set-up would make
    // TextureSetUpRan report a run that did not happen.
    glCombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_SPARE1_NV,
                      GL_UNSIGNED_INVERT_NV, GL_RGB);
}

bool SomeSetUpRan() {
    GLint input = 0;
    glGetFinalCombinerInputParameterivNV(GL_VARIABLE_D_NV, GL_COMBINER_INPUT_NV, &input);
    return input != GL_SPARE1_NV;
}

// Only the texture technique writes general input C, with unit 2's quadratic profile.
bool TextureSetUpRan() {
    GLint input = 0;
    glGetCombinerInputParameterivNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_COMBINER_INPUT_NV,
                                    &input);
    return input == GL_TEXTURE2_ARB;
}

// Texture bindings belong to the active unit, so the unit is selected before the query. Unit 0 is
// active on return, whichever was active before.
GLint UnitBinding(GLenum unit, GLenum binding) {
    GLint name = 0;
    glActiveTextureARB(unit);
    glGetIntegerv(binding, &name);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return name;
}

// Enters a technique without going through the keys. The table is indexed by the enum value, so
// its order must match AttenuationMode, and a new mode needs an entry here.
void ForceMode(AttenuationMode mode) {
    void (*const setUps[4])() = {SetUpTextureAttenuation, SetUpPassThroughAttenuation,
                                 SetUp3DTextureAttenuation, SetUpGaussianTextureAttenuation};
    attenuationMode = mode;
    setUps[mode]();
}

// One frame's key input: the technique it starts in, the keys held, the technique it must end in
// and whether any set-up may run on the way.
struct KeyCase {
    const char* name;
    AttenuationMode from;
    std::string held; // digit keys held during the frame
    AttenuationMode expected;
    bool setUpRuns;
};

class TechniqueKeys : public Frame, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TechniqueKeys, SwitchOnlyToAnotherTechnique) {
    const KeyCase& c = GetParam();
    ForceMode(c.from);
    lightVelocity = VECTOR3D(0.0f, 0.0f, 0.0f);
    // Has to follow ForceMode, whose set-up would overwrite the sentinels.
    MarkCombiners();
    for (char key : c.held)
        window.keys[static_cast<unsigned char>(key)] = true;
    UpdateFrame();
    EXPECT_EQ(attenuationMode, c.expected);
    EXPECT_EQ(SomeSetUpRan(), c.setUpRuns);
    // What unit 1 samples follows the technique drawn.
    const GLint unit1[4] = {static_cast<GLint>(attenuation2DTexture), -1, -1,
                            static_cast<GLint>(gaussian2DTexture)};
    // -1 marks the techniques for which no 2D binding is checked; the 3D technique's texture sits
    // on another target and is checked separately below.
    if (c.setUpRuns && unit1[c.expected] >= 0) {
        EXPECT_EQ(UnitBinding(GL_TEXTURE1_ARB, GL_TEXTURE_BINDING_2D), unit1[c.expected]);
    }
    if (c.setUpRuns && c.expected == TEXTURE_3D_ATTENUATION) {
        EXPECT_EQ(UnitBinding(GL_TEXTURE1_ARB, GL_TEXTURE_BINDING_3D),
                  static_cast<GLint>(attenuation3DTexture));
    }
}

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// Holding the current technique's own key must not repeat its set-up. With "14" held in the
// texture technique, key 4 decides the result.
INSTANTIATE_TEST_SUITE_P(
    Frame, TechniqueKeys,
    ::testing::Values(
        KeyCase{"key1_from_gaussian", GAUSSIAN_TEXTURE_ATTENUATION, "1", TEXTURE_ATTENUATION, true},
        KeyCase{"key2_from_texture", TEXTURE_ATTENUATION, "2", PASS_THROUGH_ATTENUATION, true},
        KeyCase{"key3_from_texture", TEXTURE_ATTENUATION, "3", TEXTURE_3D_ATTENUATION, true},
        KeyCase{"key4_from_3d", TEXTURE_3D_ATTENUATION, "4", GAUSSIAN_TEXTURE_ATTENUATION, true},
        KeyCase{"key1_held_in_texture", TEXTURE_ATTENUATION, "1", TEXTURE_ATTENUATION, false},
        KeyCase{"key3_held_in_3d", TEXTURE_3D_ATTENUATION, "3", TEXTURE_3D_ATTENUATION, false},
        KeyCase{"keys1and4_draw_4", TEXTURE_ATTENUATION, "14", GAUSSIAN_TEXTURE_ATTENUATION, true},
        KeyCase{"no_key", PASS_THROUGH_ATTENUATION, "", PASS_THROUGH_ATTENUATION, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With both keys held, each frame starts in the gaussian technique, so key 1 switches to texture
// and key 4 switches back.
TEST_F(Frame, KeysOneAndFourHeldRunBothSetUpsEveryFrame) {
    ForceMode(TEXTURE_ATTENUATION);
    lightVelocity = VECTOR3D(0.0f, 0.0f, 0.0f);
    window.keys[int{'1'}] = true;
    window.keys[int{'4'}] = true;
    // This frame starts in the texture technique, where key 1 changes nothing, so the double
    // set-up is only expected from frame 2.
    UpdateFrame();
    ASSERT_EQ(attenuationMode, GAUSSIAN_TEXTURE_ATTENUATION);
    for (int frame = 2; frame <= 3; ++frame) {
        // Marked anew each frame, so that a set-up from the previous frame cannot satisfy the
        // check.
        MarkCombiners();
        UpdateFrame();
        // Still visible after the gaussian set-up, which leaves general input C alone.
        EXPECT_TRUE(TextureSetUpRan()) << "frame " << frame;
        EXPECT_EQ(attenuationMode, GAUSSIAN_TEXTURE_ATTENUATION) << "frame " << frame;
        EXPECT_EQ(UnitBinding(GL_TEXTURE1_ARB, GL_TEXTURE_BINDING_2D),
                  static_cast<GLint>(gaussian2DTexture))
            << "the gaussian set-up ran last in frame " << frame;
    }
}

TEST_F(Frame, SpaceAdvancesTheColourOncePerPressAndWraps) {
    currentColor = 0;
    // Four colours: 3 is followed by 0.
    const int expected[] = {1, 2, 3, 0, 1};
    for (int next : expected) {
        // The update clears the key itself, so one press gives one step however long the loop runs
        // on.
        window.keys[VK_SPACE] = true;
        UpdateFrame();
        EXPECT_EQ(currentColor, next);
        EXPECT_FALSE(window.keys[VK_SPACE]);
        UpdateFrame(); // not held any more: no change
        EXPECT_EQ(currentColor, next);
    }
}

TEST_F(Frame, FrameLeavesTheFixedFunctionStateItFound) {
    for (int mode = 0; mode < 4; ++mode) {
        ForceMode(static_cast<AttenuationMode>(mode));
        RenderFrame();
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_NV)) << "mode " << mode;
        EXPECT_FALSE(glIsEnabled(GL_REGISTER_COMBINERS_NV)) << "mode " << mode;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_SHADER_NV)) << "mode " << mode;
        for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_TEXTURE2_ARB}) {
            // Texture enables are kept per unit, so each unit is selected before it is asked.
            glActiveTextureARB(unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D) || glIsEnabled(GL_TEXTURE_2D) ||
                         glIsEnabled(GL_TEXTURE_3D))
                << "mode " << mode << " unit " << unit - GL_TEXTURE0_ARB;
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        GLint matrixMode = 0, activeUnit = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &activeUnit);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        EXPECT_EQ(activeUnit, GL_TEXTURE0_ARB);
        float texture[16];
        glGetFloatv(GL_TEXTURE_MATRIX, texture);
        // Entries 0, 5, 10 and 15 are the diagonal, so this expects the identity matrix.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(texture[i], i % 5 == 0 ? 1.0f : 0.0f) << "texture matrix entry " << i;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "mode " << mode;
    }
    // The log covers the whole run so far, so an error logged by an earlier test in this process
    // fails here too.
    EXPECT_EQ(LogText().find("OpenGL Error:"), std::string::npos) << LogText();
}

// The cube's q is 1 at every vertex (affine texture matrix, three-component positions,
// two-component decal coordinates): none of its fetches divides by q.
TEST_F(Frame, TheCubesFetchesDoNotDivideByQ) {
    for (int mode = 0; mode < 4; ++mode) {
        ForceMode(static_cast<AttenuationMode>(mode));
        RenderFrame();
        EXPECT_EQ(nvemu_stats("projective units"), 0ul) << "mode " << mode;
    }
}

// A window of height 0 still gets a viewport of one row and the aspect ratio width / 1.
TEST_F(Frame, ZeroHeightWindowGetsAOneRowViewport) {
    // GLInit replaces the quadric and the program name, so the demo's own are kept here and put
    // back at the end.
    const int height = window.height;
    GLUquadricObj* const quadric = sphereQuadric;
    const GLuint program = vertexProgram;
    window.height = 0;
    EXPECT_TRUE(GLInit());
    // Restored before any assertion on the results, and needed again below as the divisor of the
    // aspect ratio.
    window.height = height;

    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], window.width);
    EXPECT_EQ(viewport[3], 1);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // The cotangent of half the 45 degree field of view, about 2.4142. Entry 5 scales y by it;
    // entry 0 scales x by it divided by the aspect ratio, which at height 1 is the width: a width
    // of 640 would give about 0.00377, hence the tighter tolerance.
    const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    EXPECT_NEAR(projection[5], focal, 1e-5);
    EXPECT_NEAR(projection[0], focal / window.width, 1e-7);

    // Back to the demo's own state for whatever runs next in this process.
    gluDeleteQuadric(sphereQuadric);
    sphereQuadric = quadric;
    vertexProgram = program;
    glViewport(0, 0, window.width, window.height);
    glMatrixMode(GL_PROJECTION);
    // gluPerspective multiplies the current matrix, so the projection made for one row has to be
    // cleared first.
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(window.width) / window.height, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace
