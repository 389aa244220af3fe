/*
 * Tests the version 1.1 vertex program language at three points: instruction results, the
 * position-invariant option and the case where the extension is hidden. The parameterized suite
 * passes a program's opening lines to ExpectTheFormula. The other tests load text through
 * LoadProgram and then read the error and position it leaves in the fixture. The hidden fixture
 * depends on order: its environment variable is set before the base set-up and cleared after the
 * base tear-down.
 */
#include "instruction_fixture.h"

#include "instruction11_cases.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace nvemu_test;

class Version11Instructions : public InstructionFixture {};

// As the version 1.0 cases: c[1..2] into R1, R2, R0 fed back through o[TEX0].
TEST_P(Version11Instructions, FollowTheFormulas) {
    ExpectTheFormula("!!VP1.1\nMOV o[HPOS], v[OPOS];\nMOV R1, c[1];\nMOV R2, c[2];\n", 2);
}

INSTANTIATE_TEST_SUITE_P(Host, Version11Instructions, ::testing::ValuesIn(Instruction11Cases()),
                         InstructionCaseName);

class Version11 : public GlFixture {};

TEST_F(Version11, IsOfferedWithTheVertexProgramExtension) {
    std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Spaces around both strings make this a search for a whole name, wherever it stands in the
    // list.
    EXPECT_NE((" " + extensions + " ").find(" GL_NV_vertex_program1_1 "), std::string::npos);
}

// A second pass with a position-invariant program and an EQUAL depth test must cover exactly
// the pixels conventional transformation wrote.
TEST_F(Version11, PositionInvariantProgramsMatchConventionalTransformation) {
    // The program writes no o[HPOS]; under this option GL derives the position from the matrices
    // set below.
    GLuint id = LoadProgram("!!VP1.1\nOPTION NV_position_invariant;\n"
                            "MOV o[COL0], c[0];\nEND");
    ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << position;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.4, 0.4, -0.4, 0.4, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.1f, -0.2f, -3.3f);
    glRotatef(37, 0.3f, 1, 0.2f);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto quad = [] {
        glBegin(GL_QUADS);
        glVertex3f(-1.3f, -1.1f, 0.4f);
        glVertex3f(1.2f, -1.0f, -0.7f);
        glVertex3f(1.1f, 1.3f, 0.2f);
        glVertex3f(-1.0f, 1.2f, 0.9f);
        glEnd();
    };
    glColor4f(1, 0, 0, 1);
    quad();
    // EQUAL passes where the second pass gives the same depth as the first, so a tiny difference
    // leaves red behind.
    glDepthFunc(GL_EQUAL);
    nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
    // c[0] is green, so a pixel that passes turns from red to green.
    nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, 0, 0, 1, 0, 1);
    glEnable(GL_VERTEX_PROGRAM_NV);
    quad();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int red = 0, green = 0;
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int i = 0; i < kSize * kSize; ++i) {
        red += pixels[i * 4] > 128;
        green += pixels[i * 4 + 1] > 128;
    }
    // Without this lower bound, a quad that drew nothing would also satisfy the check for no red.
    EXPECT_GT(green, kSize * kSize / 8) << "the quad covers part of the window";
    EXPECT_EQ(red, 0) << "every pixel of the first pass passed the EQUAL test";
}

// With the companion hidden a version 1.1 program is not a program at all.
class Version11Hidden : public GlFixture {
  public:
    void SetUp() override {
        setenv("NVEMU_HIDE_EXTENSIONS", "GL_NV_vertex_program1_1", 1);
        GlFixture::SetUp();
    }
    void TearDown() override {
        GlFixture::TearDown();
        unsetenv("NVEMU_HIDE_EXTENSIONS");
    }
};

TEST_F(Version11Hidden, ProgramsFailToLoadAtTheHeader) {
    std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ((" " + extensions + " ").find(" GL_NV_vertex_program1_1 "), std::string::npos);
    // The trailing space keeps GL_NV_vertex_program1_1 from matching as a longer name.
    EXPECT_NE((" " + extensions + " ").find(" GL_NV_vertex_program "), std::string::npos);
    LoadProgram("!!VP1.1\nMOV o[HPOS], v[OPOS];\nEND");
    EXPECT_EQ(error, static_cast<GLenum>(GL_INVALID_OPERATION));
    // Position 0 puts the error at the header, before any instruction is parsed.
    EXPECT_EQ(position, 0);
    LoadProgram("!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND");
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
