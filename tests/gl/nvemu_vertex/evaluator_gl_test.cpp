#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "bound_program.h"
#include "nv_procs.h"
#include "pbuffer_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 16;

// Position from attribute 0, colour from attribute 3: what the maps give, drawn as it is.
const char kProgram[] = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nMOV o[COL0], v[3];\nEND";

class AttribMaps : public FreshPbufferContext<kSize> {
  protected:
    void Prepare() override {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_NE(nv::glLoadProgramNV(), nullptr);
        BindNvProgram(GL_VERTEX_PROGRAM_NV, kProgram);
        glEnable(GL_VERTEX_PROGRAM_NV);
    }
    // The colour at window (x, y) as 0..1.
    std::vector<float> Pixel(int x, int y) {
        GLubyte p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    void ExpectColour(int x, int y, const float expected[4]) {
        std::vector<float> got = Pixel(x, y);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], expected[c], 2.5f / 255) << "at (" << x << ", " << y << ") " << c;
    }
    // Draws the line maps as the seven points of a one-dimensional mesh and expects each in its
    // colour of the ramp.
    void EvalTheLineAndExpectTheRamp();
};

// A line of points at pixel centres x = 2k + 2.5 (k = 0..6), y = 8.5, coloured by a quadratic
// red-green-blue ramp.
const GLfloat kLine[8] = {(2.5f / 8) - 1, 0.0625f, 0, 1, (14.5f / 8) - 1, 0.0625f, 0, 1};
const GLfloat kRamp[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};

void RampAt(float u, float out[4]) {
    float b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u), b2 = u * u;
    for (int c = 0; c < 4; ++c)
        out[c] = b0 * kRamp[c] + b1 * kRamp[4 + c] + b2 * kRamp[8 + c];
}

void DefineLineMaps() {
    glMap1f(GL_MAP1_VERTEX_ATTRIB0_4_NV, 0, 1, 4, 2, kLine);
    glMap1f(GL_MAP1_VERTEX_ATTRIB3_4_NV, 0, 1, 4, 3, kRamp);
    glEnable(GL_MAP1_VERTEX_ATTRIB0_4_NV);
    glEnable(GL_MAP1_VERTEX_ATTRIB3_4_NV);
}

void AttribMaps::EvalTheLineAndExpectTheRamp() {
    DefineLineMaps();
    glMapGrid1f(6, 0, 1);
    glEvalMesh1(GL_POINT, 0, 6);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int k = 0; k <= 6; ++k) {
        float expected[4];
        RampAt(k / 6.0f, expected);
        ExpectColour(2 * k + 2, 8, expected);
    }
}

TEST_F(AttribMaps, EvalMesh1DrawsWhatTheProgramMakesOfTheEvaluatedAttributes) {
    EvalTheLineAndExpectTheRamp();
}

// The attribute maps serve ARB programs too (attribute 3 reaches them as the colour, by the
// NV aliasing both program models share).
TEST_F(AttribMaps, EvalMesh1FeedsAnArbProgramAsWell) {
    const char arb[] = "!!ARBvp1.0\nMOV result.position, vertex.position;\n"
                       "MOV result.color, vertex.color;\nEND";
    ASSERT_NE(GlProc<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB"), nullptr);
    BindArbProgram(GL_VERTEX_PROGRAM_ARB, arb);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EvalTheLineAndExpectTheRamp();
}

TEST_F(AttribMaps, EvalCoordAndEvalPointIssueTheSameVertices) {
    DefineLineMaps();
    glMapGrid1f(6, 0, 1);
    glBegin(GL_POINTS);
    glEvalCoord1f(1.0f / 6);
    glEvalCoord1d(3.0 / 6);
    glEvalPoint1(5);
    glEnd();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const float black[4] = {0, 0, 0, 0};
    for (int k = 0; k <= 6; ++k) {
        float expected[4];
        RampAt(k / 6.0f, expected);
        ExpectColour(2 * k + 2, 8, k % 2 == 1 ? expected : black);
    }
}

// Evaluation leaves the current values as they were: after a mesh (and an evaluation outside
// glBegin/glEnd) the colour attribute is the one set before, and a plain vertex draws in it.
TEST_F(AttribMaps, EvaluationLeavesTheCurrentValuesAlone) {
    DefineLineMaps();
    glMapGrid1f(6, 0, 1);
    const GLfloat grey[4] = {0.25f, 0.5f, 0.75f, 1};
    const auto attrib4fv = GlProc<PFNGLVERTEXATTRIB4FVNVPROC>("glVertexAttrib4fvNV");
    const auto getAttribfv = GlProc<PFNGLGETVERTEXATTRIBFVNVPROC>("glGetVertexAttribfvNV");
    ASSERT_NE(attrib4fv, nullptr);
    ASSERT_NE(getAttribfv, nullptr);
    const struct {
        const char* what;
        void (*evaluate)();
    } kEvaluations[] = {
        {"glEvalMesh1", [] { glEvalMesh1(GL_POINT, 0, 6); }},
        {"glEvalCoord1f outside glBegin", [] { glEvalCoord1f(0.5f); }},
        {"glEvalPoint1 outside glBegin", [] { glEvalPoint1(3); }},
    };
    for (const auto& e : kEvaluations) {
        attrib4fv(3, grey);
        e.evaluate();
        GLfloat current[4] = {};
        getAttribfv(3, GL_CURRENT_ATTRIB_NV, current);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(current[c], grey[c]) << e.what << ", component " << c;
    }
    glDisable(GL_MAP1_VERTEX_ATTRIB0_4_NV);
    glDisable(GL_MAP1_VERTEX_ATTRIB3_4_NV);
    glBegin(GL_POINTS);
    glVertex2f(kLine[0], kLine[1]);
    glEnd();
    ExpectColour(2, 8, grey);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AttribMaps, AreIgnoredOutsideVertexProgramMode) {
    DefineLineMaps();
    glDisable(GL_VERTEX_PROGRAM_NV);
    glMapGrid1f(6, 0, 1);
    glEvalMesh1(GL_POINT, 0, 6);
    const float black[4] = {0, 0, 0, 0};
    // No conventional vertex map is enabled: nothing happens.
    for (int k = 0; k <= 6; ++k)
        ExpectColour(2 * k + 2, 8, black);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AttribMaps, EvalMesh2FillsThePatchWithTheEvaluatedColours) {
    // A patch over the whole viewport whose colour is affine in u and v, so that the pixels
    // between the evaluated vertices are exactly known too.
    const GLfloat corners[16] = {-1, -1, 0, 1, -1, 1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1};
    const GLfloat colours[16] = {0, 0, 0.2f, 1, 0, 0.8f, 0.2f, 1, 1, 0, 0.2f, 1, 1, 0.8f, 0.2f, 1};
    glMap2f(GL_MAP2_VERTEX_ATTRIB0_4_NV, 0, 1, 8, 2, 0, 1, 4, 2, corners);
    glMap2f(GL_MAP2_VERTEX_ATTRIB3_4_NV, 0, 1, 8, 2, 0, 1, 4, 2, colours);
    glEnable(GL_MAP2_VERTEX_ATTRIB0_4_NV);
    glEnable(GL_MAP2_VERTEX_ATTRIB3_4_NV);
    glMapGrid2f(4, 0, 1, 4, 0, 1);
    glEvalMesh2(GL_FILL, 0, 4, 0, 4);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int y : {1, 6, 13})
        for (int x : {0, 7, 15}) {
            float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            const float expected[4] = {u, 0.8f * v, 0.2f, 1};
            ExpectColour(x, y, expected);
        }
}

TEST_F(AttribMaps, QueriesGiveWhatWasDefinedAndTheEnables) {
    DefineLineMaps();
    GLint order = 0;
    glGetMapiv(GL_MAP1_VERTEX_ATTRIB3_4_NV, GL_ORDER, &order);
    EXPECT_EQ(order, 3);
    GLfloat domain[2] = {};
    glGetMapfv(GL_MAP1_VERTEX_ATTRIB3_4_NV, GL_DOMAIN, domain);
    EXPECT_EQ(domain[0], 0);
    EXPECT_EQ(domain[1], 1);
    GLdouble coefficients[12] = {};
    glGetMapdv(GL_MAP1_VERTEX_ATTRIB3_4_NV, GL_COEFF, coefficients);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(coefficients[i], kRamp[i]) << i;
    EXPECT_TRUE(glIsEnabled(GL_MAP1_VERTEX_ATTRIB3_4_NV));
    EXPECT_FALSE(glIsEnabled(GL_MAP2_VERTEX_ATTRIB3_4_NV));
    // An undefined map: order 1, the point (0, 0, 0, 1).
    GLfloat initial[4] = {9, 9, 9, 9};
    glGetMapfv(GL_MAP2_VERTEX_ATTRIB7_4_NV, GL_COEFF, initial);
    EXPECT_EQ(std::vector<float>(initial, initial + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AttribMaps, EnablesArePushedAndPoppedWithTheEnableAndEvalBits) {
    for (GLbitfield bit : {GL_ENABLE_BIT, GL_EVAL_BIT}) {
        glEnable(GL_MAP2_VERTEX_ATTRIB9_4_NV);
        glPushAttrib(bit);
        glDisable(GL_MAP2_VERTEX_ATTRIB9_4_NV);
        glEnable(GL_MAP1_VERTEX_ATTRIB4_4_NV);
        glPopAttrib();
        EXPECT_TRUE(glIsEnabled(GL_MAP2_VERTEX_ATTRIB9_4_NV)) << bit;
        EXPECT_FALSE(glIsEnabled(GL_MAP1_VERTEX_ATTRIB4_4_NV)) << bit;
    }
    glPushAttrib(GL_CURRENT_BIT);
    glDisable(GL_MAP2_VERTEX_ATTRIB9_4_NV);
    glPopAttrib();
    EXPECT_FALSE(glIsEnabled(GL_MAP2_VERTEX_ATTRIB9_4_NV));
}

TEST_F(AttribMaps, RejectBadDomainsStridesOrdersAndCallsInsideBeginEnd) {
    struct Case {
        GLfloat u1, u2;
        GLint stride, order;
        GLenum error;
    };
    const Case cases[] = {{0, 0, 4, 2, GL_INVALID_VALUE},
                          {0, 1, 3, 2, GL_INVALID_VALUE},
                          {0, 1, 4, 0, GL_INVALID_VALUE},
                          {0, 1, 4, 1000, GL_INVALID_VALUE}};
    for (const Case& c : cases) {
        glMap1f(GL_MAP1_VERTEX_ATTRIB5_4_NV, c.u1, c.u2, c.stride, c.order, kRamp);
        EXPECT_EQ(glGetError(), c.error)
            << c.u1 << " " << c.u2 << " " << c.stride << " " << c.order;
    }
    GLint order = 0;
    glGetMapiv(GL_MAP1_VERTEX_ATTRIB5_4_NV, GL_ORDER, &order);
    EXPECT_EQ(order, 1) << "a rejected map must leave the old one";
    glBegin(GL_POINTS);
    glMap1f(GL_MAP1_VERTEX_ATTRIB5_4_NV, 0, 1, 4, 2, kRamp);
    glEnd();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

TEST_F(AttribMaps, AMapDefinedInADisplayListTakesEffectWhenTheListRuns) {
    glEnable(GL_MAP1_VERTEX_ATTRIB0_4_NV);
    glEnable(GL_MAP1_VERTEX_ATTRIB3_4_NV);
    GLuint list = glGenLists(1);
    GLfloat ramp[12];
    std::memcpy(ramp, kRamp, sizeof ramp);
    glNewList(list, GL_COMPILE);
    glMap1f(GL_MAP1_VERTEX_ATTRIB0_4_NV, 0, 1, 4, 2, kLine);
    glMap1f(GL_MAP1_VERTEX_ATTRIB3_4_NV, 0, 1, 4, 3, ramp);
    glEndList();
    ramp[0] = 0;
    GLint order = 0;
    glGetMapiv(GL_MAP1_VERTEX_ATTRIB3_4_NV, GL_ORDER, &order);
    EXPECT_EQ(order, 1);
    glCallList(list);
    glMapGrid1f(6, 0, 1);
    glEvalMesh1(GL_POINT, 0, 6);
    float expected[4];
    RampAt(0, expected);
    ExpectColour(2, 8, expected);
}

// Meshes compiled into a list (evaluations outside glBegin/glEnd) go through the attribute maps
// when the list runs, as the same calls made directly do; between glBegin and glEnd they are the
// host's (its conventional evaluation: no conventional map is enabled here, so nothing is drawn).
TEST_F(AttribMaps, EvaluationsCompiledIntoAListUseTheAttributeMapsWhenItRuns) {
    DefineLineMaps();
    glMapGrid1f(6, 0, 1);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEvalMesh1(GL_POINT, 1, 1);
    glEvalMesh1(GL_POINT, 3, 3);
    glBegin(GL_POINTS);
    glEvalCoord1f(5.0f / 6);
    glEnd();
    glEndList();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const float black[4] = {0, 0, 0, 0};
    ExpectColour(4, 8, black); // compiling drew nothing
    glCallList(list);
    glDeleteLists(list, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int k = 0; k <= 6; ++k) {
        float expected[4];
        RampAt(k / 6.0f, expected);
        ExpectColour(2 * k + 2, 8, k == 1 || k == 3 ? expected : black);
    }
}

} // namespace
