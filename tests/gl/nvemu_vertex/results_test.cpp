/*
 * Runs small NV vertex programs and checks what becomes of their outputs: position, colours, fog
 * coordinate, point size and texture coordinates. A test typically loads a program with Use, feeds
 * it constants through Parameter, draws, and then compares the centre pixel, a fed-back vertex or
 * a count of lit pixels. Use leaves its program bound and program mode on, so later draws go
 * through it until the test turns the mode off. Constants outlast a change of program, and some
 * tests rely on that.
 */
#include "gl_fixture.h"

#include "../../support/bound_program.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace nvemu_test;

class Results : public GlFixture {
  protected:
    // Use returns no name, so a test that needs the program again asks GL for the current binding.
    GLint Binding() {
        GLint binding = 0;
        glGetIntegerv(GL_VERTEX_PROGRAM_BINDING_NV, &binding);
        return binding;
    }

    // Adds the header and END, so a body is only instructions, each ended by a semicolon. The
    // assertion leaves this helper alone: after a failed load the calling test carries on.
    void Use(const std::string& body) {
        GLuint id = LoadProgram("!!VP1.0\n" + body + "END");
        ASSERT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << body << " at " << position;
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, id);
        glEnable(GL_VERTEX_PROGRAM_NV);
    }

    // Sets c[index] for the whole context, not for one program, so it may come before or after Use
    // and its value stays for the next program.
    void Parameter(int index, float x, float y, float z, float w) {
        nv.ProgramParameter4fNV(GL_VERTEX_PROGRAM_NV, index, x, y, z, w);
    }

    // A quad over the whole viewport, counter-clockwise (front-facing) unless `clockwise`.
    void Quad(bool clockwise = false) {
        // Clearing to alpha 0 lets a test tell "nothing drawn", (0, 0, 0, 0), from "drawn in
        // opaque black", (0, 0, 0, 255).
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_QUADS);
        // The same four corners in reverse order, so only the facing changes, not the area
        // covered.
        if (clockwise) {
            glVertex2f(-1, -1);
            glVertex2f(-1, 1);
            glVertex2f(1, 1);
            glVertex2f(1, -1);
        } else {
            glVertex2f(-1, -1);
            glVertex2f(1, -1);
            glVertex2f(1, 1);
            glVertex2f(-1, 1);
        }
        glEnd();
    }

    // The pixel at the centre, each channel as 0..255.
    void ExpectPixel(int r, int g, int b, int a, const char* what) {
        unsigned char p[4];
        ReadPixel(kSize / 2, kSize / 2, p);
        const int expected[4] = {r, g, b, a};
        // A tolerance of 2 absorbs rounding on the way to eight bits: 0.25 * 255 is 63.75 and is
        // expected as 64.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], expected[i], 2) << what << " channel " << i;
    }

    // Clears, draws one point at the centre of pixel (8, 8) and counts the pixels whose red is
    // over half: the point's area.
    int PixelsLitByPoint() {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_POINTS);
        // On the 16 pixel viewport (0.0625 + 1) * 8 is 8.5, the middle of pixel 8. Centred there,
        // a point of odd size covers whole pixels evenly on both sides.
        glVertex2f(0.0625f, 0.0625f);
        glEnd();
        unsigned char pixels[kSize * kSize * 4];
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        int lit = 0;
        // Each comparison adds 0 or 1. Only red is looked at, so the program under test has to
        // write a bright red.
        for (int i = 0; i < kSize * kSize; ++i)
            lit += pixels[i * 4] > 128;
        return lit;
    }

    // Leaves the program bound but does not enable fragment program mode; the caller does that
    // around its draw.
    GLuint FragmentProgram(const std::string& text) {
        GLuint id = BindArbProgram(GL_FRAGMENT_PROGRAM_ARB, text);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << text;
        return id;
    }
};

TEST_F(Results, PositionIsTheClipSpacePosition) {
    // The output ignores the incoming vertex, so the result depends on c[0] alone.
    Use("MOV o[HPOS], c[0];\n");
    // The second case has w = 2: (1, 0.5, -1, 2) divides to (0.5, 0.25, -0.5) and lands at window
    // x 12, y 10 and depth 0.25.
    const struct {
        float clip[4];
    } kCases[] = {{{0.5f, -0.25f, 0.5f, 1}}, {{1, 0.5f, -1, 2}}, {{-0.75f, 0.75f, 0, 1}}};
    for (const auto& c : kCases) {
        Parameter(0, c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        std::vector<FeedbackVertex> vertices = FeedbackPoint();
        // Fatal, because the next line indexes the first vertex.
        ASSERT_EQ(vertices.size(), 1u);
        const float* w = vertices[0].window;
        float ndc[3] = {c.clip[0] / c.clip[3], c.clip[1] / c.clip[3], c.clip[2] / c.clip[3]};
        EXPECT_NEAR(w[0], (ndc[0] + 1) * 0.5f * kSize, 1e-4);
        EXPECT_NEAR(w[1], (ndc[1] + 1) * 0.5f * kSize, 1e-4);
        EXPECT_NEAR(w[2], (ndc[2] + 1) * 0.5f, 1e-4);
    }
}

TEST_F(Results, RasterPositionGoesThroughTheProgramOnlyWhileItIsOn) {
    // The program moves every vertex by c[0].
    Use("ADD o[HPOS], v[OPOS], c[0];\nMOV o[COL0], v[COL0];\n");
    // The raster position at the origin moves to (0.5, -0.5), which is window (12, 4). Left alone
    // it is (8, 8), so the two paths cannot be confused.
    Parameter(0, 0.5f, -0.5f, 0, 0);
    // Identity matrices are needed for the case with the program off, where the conventional
    // transform places the origin.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const struct {
        const char* name;
        bool drawFirst;
        bool program;
        float window[2];
    } kCases[] = {
        {"through the program", false, true, {12, 4}},
        {"after a draw, program on", true, true, {12, 4}},
        {"after a draw, program off", true, false, {8, 8}},
    };
    for (const auto& c : kCases) {
        glEnable(GL_VERTEX_PROGRAM_NV);
        // The quad is drawn with the program still on, and only then may the mode go off. This
        // order shows whether anything left by a program draw still moves a later conventional
        // raster position.
        if (c.drawFirst)
            Quad();
        if (!c.program)
            glDisable(GL_VERTEX_PROGRAM_NV);
        glRasterPos2f(0, 0);
        float position[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        EXPECT_NEAR(position[0], c.window[0], 1e-4) << c.name;
        EXPECT_NEAR(position[1], c.window[1], 1e-4) << c.name;
        glDisable(GL_VERTEX_PROGRAM_NV);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Without a valid program the raster position becomes invalid, with no error.
    const struct {
        const char* name;
        GLuint program;
        GLboolean valid;
    } kValidity[] = {{"no program", 0, GL_FALSE},
                     {"a program", static_cast<GLuint>(Binding()), GL_TRUE},
                     {"a name never loaded", 77, GL_FALSE}};
    // The table took its program name from Binding() before the first pass binds 0, so the second
    // row still names the program loaded by Use.
    for (const auto& c : kValidity) {
        nv.BindProgramNV(GL_VERTEX_PROGRAM_NV, c.program);
        glEnable(GL_VERTEX_PROGRAM_NV);
        glRasterPos2f(0, 0);
        GLboolean valid = GL_FALSE;
        glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        EXPECT_EQ(valid, c.valid) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        glDisable(GL_VERTEX_PROGRAM_NV);
        // The conventional path makes the position valid again, so each case starts from a valid
        // one and an expected GL_FALSE cannot be left over from the case before.
        glRasterPos2f(0, 0);
        glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        EXPECT_EQ(valid, GL_TRUE) << c.name << ", program mode off";
    }
}

TEST_F(Results, ClipPlanesDoNotApplyInProgramMode) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\n");
    Parameter(1, 1, 1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A plane that keeps nothing of the quad.
    const GLdouble plane[4] = {0, 0, 0, -1};
    // The plane is transformed by the modelview matrix when it is set, hence the identity above.
    // For a vertex (x, y, 0, 1) its dot product is -1, which is negative everywhere.
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    Quad();
    ExpectPixel(255, 255, 255, 255, "program mode");
    // The enable must still read as on, even though it had no effect on the draw just made.
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    glDisable(GL_VERTEX_PROGRAM_NV);
    // White, so that an unclipped conventional quad would be plainly visible and the expected
    // zeros can only be the clear colour.
    glColor4f(1, 1, 1, 1);
    Quad();
    ExpectPixel(0, 0, 0, 0, "conventional mode clips");
    // The application's own enable survives an attribute pop made in program mode.
    glEnable(GL_VERTEX_PROGRAM_NV);
    // The push saves the plane as enabled, the draw happens with it disabled, and the pop has to
    // bring it back. The conventional draw below then checks real clipping and not just the
    // reported state.
    glPushAttrib(GL_TRANSFORM_BIT);
    glDisable(GL_CLIP_PLANE0);
    Quad();
    glPopAttrib();
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    glDisable(GL_VERTEX_PROGRAM_NV);
    Quad();
    ExpectPixel(0, 0, 0, 0, "clipped again after the pop");
}

TEST_F(Results, PrimaryColourReachesFeedbackAndPixels) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\n");
    Parameter(1, 0.25f, 0.5f, 0.75f, 1.0f);
    std::vector<FeedbackVertex> vertices = FeedbackPoint();
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NEAR(vertices[0].color[0], 0.25f, 1e-3);
    EXPECT_NEAR(vertices[0].color[1], 0.5f, 1e-3);
    EXPECT_NEAR(vertices[0].color[2], 0.75f, 1e-3);
    EXPECT_NEAR(vertices[0].color[3], 1.0f, 1e-3);
    Quad();
    ExpectPixel(64, 128, 191, 255, "COL0");
}

TEST_F(Results, UnwrittenColourIsOpaqueBlack) {
    Use("MOV o[HPOS], v[OPOS];\n");
    // A white current colour would show up if the missing output were filled from it instead of
    // from (0, 0, 0, 1).
    glColor4f(1, 1, 1, 1);
    Quad();
    ExpectPixel(0, 0, 0, 255, "no COL0");
}

TEST_F(Results, SecondaryColourIsAddedWithoutAlpha) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\nMOV o[COL1], c[2];\n");
    // The colours add up to (0.25, 0.5, 0.25), or 64, 128, 64. Alpha stays at the primary's 0.5,
    // or 128; adding the secondary's 1.0 would have clamped it to 255.
    Parameter(1, 0.25f, 0, 0, 0.5f);
    Parameter(2, 0, 0.5f, 0.25f, 1.0f);
    Quad();
    ExpectPixel(64, 128, 64, 128, "COL0 + COL1");
}

TEST_F(Results, BackFacingColoursWithTwoSidedMode) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\nMOV o[COL1], c[2];\nMOV o[BFC0], "
        "c[3];\nMOV o[BFC1], c[4];\n");
    // Each output has its own mark. The front pair adds up to (1, 0, 0.25), or 255, 0, 64, and the
    // back pair to (0, 0.5, 0.75), or 0, 128, 191, so a mix of front and back colours would match
    // neither.
    Parameter(1, 1, 0, 0, 1);
    Parameter(2, 0, 0, 0.25f, 0);
    Parameter(3, 0, 0.5f, 0, 1);
    Parameter(4, 0, 0, 0.75f, 0);
    const struct {
        bool twoSide;
        bool back;
        int rgb[3];
    } kCases[] = {{false, false, {255, 0, 64}},
                  {false, true, {255, 0, 64}},
                  {true, false, {255, 0, 64}},
                  {true, true, {0, 128, 191}}};
    for (const auto& c : kCases) {
        if (c.twoSide)
            glEnable(GL_VERTEX_PROGRAM_TWO_SIDE_NV);
        else
            glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_NV);
        EXPECT_EQ(glIsEnabled(GL_VERTEX_PROGRAM_TWO_SIDE_NV), c.twoSide ? GL_TRUE : GL_FALSE);
        // A clockwise quad is back-facing under the default front face. Without two-sided mode it
        // must still take the front colours.
        Quad(c.back);
        char what[64];
        std::snprintf(what, sizeof what, "two-sided %d, back %d", c.twoSide, c.back);
        ExpectPixel(c.rgb[0], c.rgb[1], c.rgb[2], 255, what);
    }
}

TEST_F(Results, FogCoordinateDrivesFog) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\nMOV o[FOGC].x, c[2].x;\n");
    Parameter(1, 0, 0, 0, 1);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 1);
    const GLfloat white[4] = {1, 1, 1, 1};
    glFogfv(GL_FOG_COLOR, white);
    // With black geometry and white fog over a range of 0 to 1, the pixel is the fog coordinate
    // itself: 0.25 gives f = 0.75 and a grey of 64.
    for (float fog : {0.25f, 0.5f, 0.9f}) {
        Parameter(2, fog, 0, 0, 0);
        Quad();
        // f = (end - c) / (end - start); colour = f * black + (1 - f) * white.
        int expected = static_cast<int>(std::lround(fog * 255));
        ExpectPixel(expected, expected, expected, 255, "fog");
    }
}

// NV_vertex_program: fog on and o[FOGC] unwritten, the fog factor is 1, whatever the mode and
// range: a range starting below 0 or running backwards too (where a fog coordinate of 0 would
// give 0.5), and through the layer's own fragment program (the combiners' fog register) too.
TEST_F(Results, UnwrittenFogCoordinateMeansNoFog) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\n");
    Parameter(1, 0, 0, 0, 1);
    glEnable(GL_FOG);
    const GLfloat white[4] = {1, 1, 1, 1};
    glFogfv(GL_FOG_COLOR, white);
    glFogf(GL_FOG_DENSITY, 2);
    // In linear mode a coordinate of 0 would give 0.5 for both (-1, 1) and (1, -1), and -2,
    // clamped to full fog, for (-3, -2). Only the first range gives 1 after clamping, so the
    // others catch an unwritten coordinate treated as plain 0.
    const struct { float start, end; } kRanges[] = {{0.25f, 1}, {-1, 1}, {1, -1}, {-3, -2}};
    for (bool combiners : {false, true}) {
        // The test sets no combiner inputs. In GL's initial state the final combiner blends
        // towards the fog colour by the fog factor, so the same black pixel is expected.
        if (combiners)
            glEnable(GL_REGISTER_COMBINERS_NV);
        for (const auto& range : kRanges) {
            glFogf(GL_FOG_START, range.start);
            glFogf(GL_FOG_END, range.end);
            for (GLint mode : {GL_LINEAR, GL_EXP, GL_EXP2}) {
                glFogi(GL_FOG_MODE, mode);
                Quad();
                char what[96];
                std::snprintf(what, sizeof what, "fog factor 1: mode %#x, %g to %g%s", mode,
                              range.start, range.end, combiners ? ", combiners" : "");
                ExpectPixel(0, 0, 0, 255, what);
            }
        }
    }
    glDisable(GL_REGISTER_COMBINERS_NV);
    // Fog turned on by a list the layer saw compiled but not called.
    glDisable(GL_FOG);
    glFogf(GL_FOG_START, -1);
    glFogf(GL_FOG_END, 1);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Draws once with fog off, so that the list's glEnable is the only change before the next
    // quad.
    Quad();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEnable(GL_FOG);
    glEndList();
    glCallList(list);
    glDeleteLists(list, 1);
    Quad();
    ExpectPixel(0, 0, 0, 255, "fog factor 1 with fog enabled by a list");
    // A program that writes it is fogged again by the same state.
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\nMOV o[FOGC].x, c[2].x;\n");
    // c[1] still holds the black set for the first program. The factor is (1 - 0) / (1 - -1) =
    // 0.5, halfway to white.
    Parameter(2, 0, 0, 0, 0);
    glFogf(GL_FOG_START, -1);
    glFogf(GL_FOG_END, 1);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    Quad();
    ExpectPixel(128, 128, 128, 255, "fog factor 0.5 from a written fog coordinate of 0");
}

TEST_F(Results, PointSizeWhenProgramPointSizeIsEnabled) {
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\nMOV o[PSIZ].x, c[2].x;\n");
    Parameter(1, 1, 1, 1, 1);
    // Size 5 lights 5 * 5 = 25 pixels when the program's size counts; otherwise the default
    // glPointSize of 1 lights a single one.
    Parameter(2, 5, 0, 0, 0);
    for (bool programSize : {false, true}) {
        if (programSize)
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_NV);
        else
            glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_NV);
        EXPECT_EQ(PixelsLitByPoint(), programSize ? 25 : 1) << "program point size " << programSize;
    }
    // A program that does not write the size leaves it to glPointSize.
    Use("MOV o[HPOS], v[OPOS];\nMOV o[COL0], c[1];\n");
    // c[2] still holds 5, but this program never copies it to o[PSIZ], so the 3 * 3 = 9 pixels
    // come from glPointSize.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_NV);
    glPointSize(3);
    EXPECT_EQ(PixelsLitByPoint(), 9) << "glPointSize(3)";
}

TEST_F(Results, EveryTextureCoordinateSet) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
    // Fatal, because the loop reads coordinate sets up to 7.
    ASSERT_GE(units, 8);
    for (int unit = 0; unit < 8; ++unit) {
        char body[160];
        // Unit `unit` gets c[1]; the next one is left unwritten and must read (0,0,0,1).
        std::snprintf(body, sizeof body, "MOV o[HPOS], v[OPOS];\nMOV o[TEX%d], c[1];\n", unit);
        Use(body);
        Parameter(1, 0.2f, 0.4f, 0.6f, 0.8f);
        // The neighbour wraps round, so unit 7 is paired with unit 0. Reading it catches a value
        // that reached the wrong set.
        for (int read : {unit, (unit + 1) % 8}) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "!!ARBfp1.0\nMOV result.color, fragment.texcoord[%d];\nEND\n", read);
            FragmentProgram(text);
            // The fragment program turns the coordinate into the pixel colour, so q can be checked
            // as alpha: 0.8 becomes 204, and an unwritten set's q of 1 becomes 255.
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            Quad();
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
            char what[32];
            std::snprintf(what, sizeof what, "o[TEX%d] read as %d", unit, read);
            if (read == unit)
                ExpectPixel(51, 102, 153, 204, what);
            else
                ExpectPixel(0, 0, 0, 255, what);
        }
    }
}

} // namespace
