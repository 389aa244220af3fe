// The overlay with the window's own font, built by WINDOW::Init through the platform layer.

#include "window.h"

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "../window_screenshot/screenshot_files.h"

#include <GL/gl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Font matching keeps allocations in the font configuration library that it never hands back.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this string at run time and drops a leak when its allocation stack
    // passes through a module matching the pattern.
    return "leak:libfontconfig.so\n";
}

namespace {

const int windowWidth = 640;
const int windowHeight = 480;

// Ink of the back buffer in top-down rows: (x, y) pairs of every pixel that is not black.
struct Ink {
    // ReadInk leaves these sorted by x, then y, so two inks can be compared with ==.
    std::vector<std::pair<int, int>> pixels;
    size_t wrongColour = 0;
    // The start values are inverted: ink without pixels keeps top at 480 and bottom at -1, so
    // tests check for emptiness before they look at the edges.
    int top = windowHeight, bottom = -1, left = windowWidth, right = -1;
};

Ink ReadInk(const uint8_t expected[3]) {
    std::vector<uint8_t> rgba(windowWidth * windowHeight * 4);
    // One row is 640 * 4 = 2560 bytes, a multiple of GL's default pack alignment of 4, so the rows
    // arrive without padding. A width or format that breaks this would need the alignment set.
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Ink ink;
    for (int row = 0; row < windowHeight; ++row)
        for (int x = 0; x < windowWidth; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(row) * windowWidth + x) * 4];
            if (!p[0] && !p[1] && !p[2])
                continue;
            // GL hands over the bottom row first, so row 452 becomes y = 479 - 452 = 27.
            const int y = windowHeight - 1 - row;
            ink.pixels.emplace_back(x, y);
            ink.wrongColour += p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2];
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    // The scan ran row by row from the bottom; sorting gives an order that does not depend on it.
    std::sort(ink.pixels.begin(), ink.pixels.end());
    return ink;
}

// One window for the whole program: the demo initialises its window once per run.
class FontEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        // The scratch directory is made before Init and dropped after Shutdown, so it outlasts the
        // window.
        scratch = std::make_unique<ScratchDirectory>();
        initialised = window.Init("text", windowWidth, windowHeight, 32, 24, 8, 0);
        if (!initialised)
            log = LogText();
    }
    void TearDown() override {
        if (initialised)
            window.Shutdown();
        scratch.reset();
    }

    static bool initialised;
    static std::string log;

  private:
    std::unique_ptr<ScratchDirectory> scratch;
};

bool FontEnvironment::initialised = false;
std::string FontEnvironment::log;
// googletest takes ownership of the object and calls its SetUp before the first test runs; the
// static initialiser registers it before main.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new FontEnvironment);

class FontTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // window, and the log says why.
        ASSERT_TRUE(FontEnvironment::initialised) << FontEnvironment::log;
        std::error_code ignored;
        // Pictures left by an earlier test would get in the way of the screenshot test, which
        // expects its own under number 0. The error_code overload keeps a failed removal from
        // throwing.
        for (int n = 0; n < 3; ++n)
            std::filesystem::remove(ScreenshotName(n), ignored);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static Ink Draw(int x, int y, const char* line, const float colour[4],
                    const uint8_t expected[3]) {
        // Clearing here lets a test call Draw repeatedly and get the ink of the latest line alone.
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4fv(colour);
        window.BeginTextMode();
        window.Print(x, y, "%s", line);
        window.EndTextMode();
        return ReadInk(expected);
    }
};

struct FlatLine {
    const char* text;
    float colour[4];
    uint8_t expected[3];
};

void PrintTo(const FlatLine& line, std::ostream* os) {
    *os << line.text;
}

class FlatLineTest : public FontTest, public testing::WithParamInterface<FlatLine> {};

// Capitals with flat feet end exactly on the baseline; moving the position moves the ink by
// exactly as many pixels.
TEST_P(FlatLineTest, InkEndsOnTheBaselineAndFollowsThePosition) {
    const FlatLine& line = GetParam();
    const Ink at28 = Draw(0, 28, line.text, line.colour, line.expected);
    ASSERT_FALSE(at28.pixels.empty());
    EXPECT_EQ(at28.bottom, 27) << "the lowest ink row stands on the baseline 28 rows down";
    EXPECT_LT(at28.left, 4) << "the line starts at the left edge";
    EXPECT_EQ(at28.wrongColour, 0u);

    // Both coordinates grow by 100, from (0, 28) to (100, 128), which is the offset added to the
    // first ink below.
    const Ink moved = Draw(100, 128, line.text, line.colour, line.expected);
    std::vector<std::pair<int, int>> shifted;
    for (const auto& [x, y] : at28.pixels)
        shifted.emplace_back(x + 100, y + 100);
    // Adding a constant to sorted pairs keeps them sorted, so no new sort is needed before
    // comparing.
    EXPECT_EQ(moved.pixels, shifted);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Lines, FlatLineTest,
                         testing::Values(FlatLine{"FHILT: 1", {0, 0, 1, 1}, {0, 0, 255}},
                                         FlatLine{"ZEN TEXT", {1, 1, 0, 0}, {255, 255, 0}}),
                         NamedAsPrinted());

TEST_F(FontTest, DescendersReachBelowTheBaseline) {
    const float white[4] = {1, 1, 1, 1};
    const uint8_t expected[3] = {255, 255, 255};
    const Ink ink = Draw(0, 100, "gjpqy", white, expected);
    ASSERT_FALSE(ink.pixels.empty());
    // Row 99 is the last one above a baseline of 100, so ink below it must come from descenders,
    // while the next check wants the letter bodies above.
    EXPECT_GT(ink.bottom, 99);
    EXPECT_LT(ink.top, 99);
}

TEST_F(FontTest, ScreenshotHoldsTheDrawnText) {
    const float blue[4] = {0, 0, 1, 1};
    const uint8_t expected[3] = {0, 0, 255};
    const Ink ink = Draw(0, 28, "FPS: 1234.50", blue, expected);
    ASSERT_FALSE(ink.pixels.empty());
    // Nothing is cleared or drawn by the test since Draw read the ink, so file and ink should show
    // the same picture.
    window.SaveScreenshot();

    const std::vector<uint8_t> file = ReadBytes(ScreenshotName(0));
    // 18 bytes precede the pixels: 18 + 640 * 480 * 4 = 1228818.
    ASSERT_EQ(file.size(), 18u + windowWidth * windowHeight * 4);
    std::vector<std::pair<int, int>> fromFile;
    for (int row = 0; row < windowHeight; ++row)
        for (int x = 0; x < windowWidth; ++x) {
            // The file's rows are read bottom first, as from GL, hence the same flip below.
            const uint8_t* p = &file[18 + (static_cast<size_t>(row) * windowWidth + x) * 4];
            if (p[0] || p[1] || p[2]) {
                fromFile.emplace_back(x, windowHeight - 1 - row);
                EXPECT_EQ(p[0], 0xFF) << "blue comes first";
                EXPECT_EQ(p[2], 0x00);
            }
        }
    std::sort(fromFile.begin(), fromFile.end());
    EXPECT_EQ(fromFile, ink.pixels);
}

} // namespace
