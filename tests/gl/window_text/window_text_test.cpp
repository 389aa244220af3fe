/*
 * Exercises the text mode of WINDOW against a real GL driver by drawing with an artificial font
 * and reading the pixels back. The fixture opens a window with its own context, builds the font as
 * display lists and hands its base to text; a test then sets a colour, calls BeginTextMode, Print
 * and EndTextMode, and inspects the back buffer. DecodeLine turns column heights back into
 * characters, while CountLit compared with Area shows that nothing else was lit. Further tests
 * compare the GL state before, inside and after text mode, and check that its recorded display
 * list is reused.
 */
#include <gtest/gtest.h>

#include "../../support/test_names.h"

// Our windows.h defines APIENTRY unconditionally, so it comes before the GL headers.
#include "window.h"

#include "glx_test_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int windowWidth = 640;
const int windowHeight = 480;
// Height of the lists that sit on either side of the font: a byte that reaches one of them shows
// up as a column this tall.
const int trapHeight = 100;

struct Colour {
    uint8_t r, g, b;
};

// The test font: the glyph of code c is a single column of c - 31 pixels standing on the
// baseline, followed by one empty column, so a line can be read back glyph by glyph from the
// heights of every second column.
int GlyphHeight(unsigned char c) {
    // A space gives 1, '!' gives 2 and code 127 gives 96. Even a space lights a pixel, so it is
    // not mistaken for the end of a line, and the tallest glyph stays below trapHeight.
    return c - 31;
}

class TextModeTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a current
    // context and a complete font.
    void SetUp() override {
        ASSERT_EQ(gl.Open(windowWidth, windowHeight), "");
        // Lists on both sides of the font stand for the other lists of a program.
        const GLuint below = glGenLists(32);
        // One list for each code from 32 to 127. With a list base of fontBase - 32, a character
        // code selects its list directly.
        fontBase = glGenLists(96);
        const GLuint above = glGenLists(128);
        // Separate glGenLists calls need not return adjacent ranges, but the loop below and the
        // trap idea both need it. Codes 0 to 31 must fall on the lists of below and codes 128 to
        // 255 on those of above.
        ASSERT_EQ(fontBase, below + 32);
        ASSERT_EQ(above, fontBase + 96);
        // With the default unpack alignment of 4, a bitmap row one pixel wide still takes 4 bytes,
        // and 0x80 sets its leftmost pixel. The buffer holds 100 rows, enough for the traps and
        // for the 96 rows of the tallest glyph.
        const std::vector<GLubyte> rows(trapHeight * 4, 0x80);
        for (GLuint name = below; name < above + 128; ++name) {
            const bool glyph = name >= fontBase && name < fontBase + 96;
            const int code = static_cast<int>(name - fontBase) + 32;
            glNewList(name, GL_COMPILE);
            // The raster position moves 2 pixels right after each glyph, which leaves the empty
            // column. GL copies the bitmap while compiling the list, so rows may go away after
            // SetUp.
            glBitmap(1, glyph ? GlyphHeight(static_cast<unsigned char>(code)) : trapHeight, 0, 0, 2,
                     0, rows.data());
            glEndList();
        }
        text.width = windowWidth;
        text.height = windowHeight;
        text.fontBase = fontBase;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Starts the test with no pending error, so a later glGetError reports only what the test
        // itself raised.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    static bool Lit(const std::vector<uint8_t>& rgba, int x, int y) {
        // ReadBack delivers the bottom row first while y counts down from the top, so y = 0 is row
        // 479 and y = 479 is row 0. Alpha is not looked at: the visual is not asked for alpha
        // bits, and without them GL returns 255 even for a cleared pixel.
        const size_t i = (static_cast<size_t>(windowHeight - 1 - y) * windowWidth + x) * 4;
        return rgba[i] || rgba[i + 1] || rgba[i + 2];
    }

    // Reads back the glyphs standing on the baseline y (x, y in the overlay's coordinates, the
    // baseline being y pixels below the top edge, so the glyphs' lowest row is row y - 1).
    static std::string DecodeLine(const std::vector<uint8_t>& rgba, int x0, int baseline) {
        std::string line;
        // Stops at the first dark column, so a gap between glyphs cuts the result short and shows
        // up as a mismatch. The baseline check comes before Lit because a baseline of 0 has no row
        // above it. Callers pass x0 >= 0 and a baseline of at most 480, which keeps the index
        // inside the buffer.
        for (int x = x0; x < windowWidth && baseline >= 1 && Lit(rgba, x, baseline - 1); x += 2) {
            int h = 0;
            // With baseline 28 a '!' lights rows 27 and 26, so h ends at 2 and 2 + 31 gives code
            // 33, '!' again. A trap list would give h = 100, which matches no glyph.
            while (baseline - 1 - h >= 0 && Lit(rgba, x, baseline - 1 - h))
                ++h;
            line += static_cast<char>(h + 31);
        }
        return line;
    }

    // Looks at the whole window, including the odd columns and distant areas that DecodeLine
    // skips.
    static size_t CountLit(const std::vector<uint8_t>& rgba) {
        size_t n = 0;
        for (int y = 0; y < windowHeight; ++y)
            for (int x = 0; x < windowWidth; ++x)
                n += Lit(rgba, x, y);
        return n;
    }

    // Counts lit pixels that differ from the expected colour in red, green or blue. Dark pixels
    // are passed over, so an empty window yields 0 and the count only means something beside a
    // check that text was drawn.
    static size_t CountNot(const std::vector<uint8_t>& rgba, Colour colour) {
        size_t n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const bool lit = rgba[i] || rgba[i + 1] || rgba[i + 2];
            if (lit && (rgba[i] != colour.r || rgba[i + 1] != colour.g || rgba[i + 2] != colour.b))
                ++n;
        }
        return n;
    }

    // The number of pixels a line lights when it lies wholly inside the window: "!#%" gives 2 + 4
    // + 6 = 12.
    static size_t Area(const std::string& line) {
        size_t n = 0;
        for (unsigned char c : line)
            n += GlyphHeight(c);
        return n;
    }

    // Declared before text and therefore destroyed after it, so the context is still there while
    // text is destroyed.
    GlxTestWindow gl;
    GLuint fontBase = 0;
    WINDOW text;
};

// x is the first glyph's column and y the baseline, counted down from the top edge. colour is what
// glColor4fv receives, and expected is the same colour as bytes read back, without alpha.
struct PlacedLine {
    int x, y;
    std::string text;
    float colour[4];
    Colour expected;
};

void PrintTo(const PlacedLine& p, std::ostream* os) {
    *os << p.x << "," << p.y << " " << p.text;
}

// "x_0_y_minus_1": where a case puts its line, in a test name.
std::string PositionName(int x, int y) {
    auto number = [](int v) {
        // A minus sign is not allowed in a gtest name, so -1 becomes "minus_1". Widening to 64
        // bits before negating keeps the smallest int from overflowing.
        return v < 0 ? "minus_" + std::to_string(-std::int64_t(v)) : std::to_string(v);
    };
    return "x_" + number(x) + "_y_" + number(y);
}

class PlacedLineTest : public TextModeTest, public testing::WithParamInterface<PlacedLine> {};

// The colour is set before BeginTextMode, so it has to survive the switch into text mode. One case
// has alpha 0 and must still appear in full yellow, as blending is off in a new context.
TEST_P(PlacedLineTest, StandsOnTheBaselineFromTheGivenColumnInTheCurrentColour) {
    const PlacedLine& p = GetParam();
    glColor4fv(p.colour);
    text.BeginTextMode();
    text.Print(p.x, p.y, "%s", p.text.c_str());
    text.EndTextMode();
    const std::vector<uint8_t> rgba = gl.ReadBack();

    EXPECT_EQ(DecodeLine(rgba, p.x, p.y), p.text);
    EXPECT_EQ(CountLit(rgba), Area(p.text)) << "pixels lit outside the glyphs";
    EXPECT_EQ(CountNot(rgba, p.expected), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Positions, PlacedLineTest,
                         testing::Values(PlacedLine{0, 28, "!#%", {0, 0, 1, 1}, {0, 0, 255}},
                                         PlacedLine{0, 48, "0 ;", {1, 1, 0, 0}, {255, 255, 0}},
                                         PlacedLine{37, 200, "Az~", {1, 0, 0, 1}, {255, 0, 0}},
                                         PlacedLine{
                                             600, 479, "!! !", {1, 1, 1, 1}, {255, 255, 255}}),
                         [](const testing::TestParamInfo<PlacedLine>& info) {
                             return PositionName(info.param.x, info.param.y);
                         });

TEST_F(TextModeTest, NullFormatDrawsNothing) {
    const char* noFormat = nullptr;
    glColor4f(1, 1, 1, 1);
    text.BeginTextMode();
    // A null format on purpose: what Print makes of it is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    text.Print(0, 200, noFormat);
#pragma GCC diagnostic pop
    text.EndTextMode();
    EXPECT_EQ(CountLit(gl.ReadBack()), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

struct Position {
    int x, y;
};

void PrintTo(const Position& p, std::ostream* os) {
    *os << p.x << "," << p.y;
}

class OutsideTest : public TextModeTest, public testing::WithParamInterface<Position> {};

// GL marks a raster position outside the view volume as invalid and then ignores glBitmap,
// including its movement. Starting at x = -1, the second glyph would stand in visible column 1,
// yet the whole line is missing. The cases 481 and 641 lie just past the far edges.
TEST_P(OutsideTest, RasterPositionOutsideTheWindowSkipsTheLine) {
    glColor4f(1, 1, 1, 1);
    text.BeginTextMode();
    text.Print(GetParam().x, GetParam().y, "%s", "!#%");
    text.EndTextMode();
    EXPECT_EQ(CountLit(gl.ReadBack()), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Positions, OutsideTest,
                         testing::Values(Position{0, 481}, Position{0, 1000}, Position{0, -1},
                                         Position{-1, 100}, Position{641, 100},
                                         Position{-100000, 100000}),
                         [](const testing::TestParamInfo<Position>& info) {
                             return PositionName(info.param.x, info.param.y);
                         });

// printed is what goes into Print and drawn is what must be read back. printed holds no zero byte,
// since it is passed through c_str and would end there.
struct ByteCase {
    std::string printed;
    std::string drawn;
};

void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << "bytes" << std::hex << std::uppercase;
    // Read as unsigned so that 0x80 prints as 80 and not sign-extended as FFFFFF80.
    for (unsigned char byte : c.printed)
        *os << " " << int(byte);
}

class ByteTest : public TextModeTest, public testing::WithParamInterface<ByteCase> {};

// Codes 31 and 128 sit directly beside the font and would call a trap list if they were let
// through. A dropped byte must not advance the position either: in "!\x1f#" the '#' has to stand
// in column 2, or DecodeLine would stop at the gap.
TEST_P(ByteTest, BytesOutsideTheFontAreDropped) {
    glColor4f(1, 1, 1, 1);
    text.BeginTextMode();
    text.Print(0, 200, "%s", GetParam().printed.c_str());
    text.EndTextMode();
    const std::vector<uint8_t> rgba = gl.ReadBack();
    EXPECT_EQ(DecodeLine(rgba, 0, 200), GetParam().drawn);
    EXPECT_EQ(CountLit(rgba), Area(GetParam().drawn));
}

INSTANTIATE_TEST_SUITE_P(Bytes, ByteTest,
                         testing::Values(ByteCase{"!\x1f#", "!#"}, ByteCase{" \x7f", " \x7f"},
                                         ByteCase{"\x80!\xff", "!"}, ByteCase{"\x01\x02\x03", ""},
                                         ByteCase{"\n!\t", "!"}),
                         NamedAsPrinted());

TEST_F(TextModeTest, EmbeddedZeroByteIsDroppedAndTheRestDrawn) {
    glColor4f(1, 1, 1, 1);
    text.BeginTextMode();
    // %c with 0 puts a zero byte in the middle of the formatted text, so drawing the '#' depends
    // on going by the formatted length and not stopping at the first zero.
    text.Print(0, 200, "!%c#", 0);
    text.EndTextMode();
    EXPECT_EQ(DecodeLine(gl.ReadBack(), 0, 200), "!#");
}

class LengthTest : public TextModeTest, public testing::WithParamInterface<size_t> {};

// 255 characters end in column 508 and the window has room for 320, so the cut cannot be confused
// with clipping at the right edge. Lengths 254, 255 and 256 surround the limit.
TEST_P(LengthTest, LongTextIsCutTo255Characters) {
    const std::string line(GetParam(), '!');
    glColor4f(1, 1, 1, 1);
    text.BeginTextMode();
    text.Print(0, 200, "%s", line.c_str());
    text.EndTextMode();
    const std::vector<uint8_t> rgba = gl.ReadBack();
    const std::string drawn(std::min<size_t>(GetParam(), 255), '!');
    EXPECT_EQ(DecodeLine(rgba, 0, 200), drawn);
    EXPECT_EQ(CountLit(rgba), Area(drawn));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LengthTest, testing::Values(0, 1, 254, 255, 256, 300, 5000),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::to_string(info.param) + "_characters";
                         });

// The state that text mode must leave as it found it.
struct GlState {
    GLboolean depthTest, texture2D, lighting, blend;
    GLint blendSrc, blendDst, listBase, matrixMode;
    GLint attribDepth, modelviewDepth, projectionDepth;
    GLfloat modelview[16], projection[16];
};

// Only queries GL, so it can be called inside text mode too. Both matrices are read by name,
// whatever the current matrix mode is.
GlState Capture() {
    GlState s = {};
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.texture2D = glIsEnabled(GL_TEXTURE_2D);
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_LIST_BASE, &s.listBase);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    return s;
}

void ExpectSame(const GlState& a, const GlState& b) {
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.texture2D, b.texture2D);
    EXPECT_EQ(a.lighting, b.lighting);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.blendSrc, b.blendSrc);
    EXPECT_EQ(a.blendDst, b.blendDst);
    EXPECT_EQ(a.listBase, b.listBase);
    EXPECT_EQ(a.matrixMode, b.matrixMode);
    EXPECT_EQ(a.attribDepth, b.attribDepth);
    EXPECT_EQ(a.modelviewDepth, b.modelviewDepth);
    EXPECT_EQ(a.projectionDepth, b.projectionDepth);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(a.modelview[i], b.modelview[i]) << "modelview entry " << i;
        EXPECT_FLOAT_EQ(a.projection[i], b.projection[i]) << "projection entry " << i;
    }
}

struct SceneState {
    const char* name;
    bool on;
    GLenum blendSrc, blendDst;
    GLuint listBase;
};

void PrintTo(const SceneState& s, std::ostream* os) {
    *os << s.name;
}

class RestoreTest : public TextModeTest, public testing::WithParamInterface<SceneState> {
  protected:
    // Sets up values that differ from those of text mode, so that a missing restore is visible.
    // AllOn also uses a list base of 7.
    void Apply(const SceneState& s) {
        const GLenum caps[] = {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND};
        for (GLenum cap : caps)
            s.on ? glEnable(cap) : glDisable(cap);
        glBlendFunc(s.blendSrc, s.blendDst);
        glListBase(s.listBase);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -0.75, 0.75, 1, 10);
        // Leaves two different matrices on the projection stack: one pop too many would change
        // both the depth and the matrix read back.
        glPushMatrix();
        glTranslatef(0.25f, 0, 0);
        // Ends in modelview mode because text mode selects GL_PROJECTION, which makes an
        // unrestored matrix mode show.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(30, 0, 1, 0);
        glTranslatef(1, 2, -3);
    }
};

TEST_P(RestoreTest, EndTextModeRestoresWhatBeginTextModeChanged) {
    Apply(GetParam());
    const GlState before = Capture();

    // The second pass has to give the same state from the replayed list as the first did while
    // recording it, and must leave the scene unchanged again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first text mode, which records the list" : "replayed list");
        text.BeginTextMode();
        const GlState inside = Capture();
        EXPECT_FALSE(inside.depthTest);
        EXPECT_FALSE(inside.texture2D);
        EXPECT_FALSE(inside.lighting);
        EXPECT_EQ(inside.blend, before.blend) << "text mode sets the blend function only";
        EXPECT_EQ(inside.blendSrc, GL_ONE);
        EXPECT_EQ(inside.blendDst, GL_ONE);
        // The base for which code 32 selects the first list of the font.
        EXPECT_EQ(inside.listBase, static_cast<GLint>(fontBase - 32));
        EXPECT_EQ(inside.matrixMode, GL_PROJECTION);
        // Column by column, the projection that makes one unit one pixel with y pointing down: x
        // from 0 to 640 maps to -1 to 1, and y from 0 to 480 maps to 1 to -1.
        const GLfloat pixels[16] = {
            2.0f / windowWidth, 0, 0, 0, 0, -2.0f / windowHeight, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(inside.projection[i], pixels[i], 1e-6) << "projection entry " << i;
            // Entries 0, 5, 10 and 15 are the diagonal, so the modelview matrix must be the
            // identity.
            EXPECT_FLOAT_EQ(inside.modelview[i], (i % 5 == 0) ? 1.0f : 0.0f);
        }
        text.Print(0, 28, "%s", "!#");
        text.EndTextMode();
        ExpectSame(Capture(), before);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RestoreTest,
    testing::Values(SceneState{"AllOn", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 7},
                    SceneState{"AllOff", false, GL_ZERO, GL_SRC_COLOR, 0}),
    [](const testing::TestParamInfo<SceneState>& info) { return std::string(info.param.name); });

TEST_F(TextModeTest, ListIsRecordedOnceWithTheFirstWindowSize) {
    text.BeginTextMode();
    text.EndTextMode();
    const unsigned int list = text.textModeList;
    ASSERT_NE(list, 0u);

    // The real window and its viewport keep their size. Replaying the first list still puts
    // baseline 28 at 28 pixels, while a projection recorded anew for 320 x 240 would move it to
    // 56, where DecodeLine would not find it.
    text.width = windowWidth / 2;
    text.height = windowHeight / 2;
    glColor4f(1, 1, 1, 1);
    text.BeginTextMode();
    text.Print(0, 28, "%s", "!#%");
    text.EndTextMode();
    EXPECT_EQ(text.textModeList, list);
    const std::vector<uint8_t> rgba = gl.ReadBack();
    EXPECT_EQ(DecodeLine(rgba, 0, 28), "!#%");
    EXPECT_EQ(CountLit(rgba), Area("!#%"));
}

} // namespace
