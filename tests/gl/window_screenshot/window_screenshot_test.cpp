// Our windows.h defines APIENTRY unconditionally, so it comes before the GL headers.
#include "window.h"

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "glx_test_window.h"
#include "screenshot_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// Huge screenshots must fail to allocate instead of stopping the process.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime looks for this function by its fixed name, which is why it has C
    // linkage.
    return "allocator_may_return_null=1";
}

namespace {

namespace fs = std::filesystem;

const int windowWidth = 640;
const int windowHeight = 480;
// An 18-byte header plus 640 * 480 * 4 = 1228800 bytes of pixels.
const size_t fullFileSize = 1228818;

// Shared ground for the screenshot tests: a real GL context, a scratch working directory and the
// WINDOW under test. A test usually draws with Clear, calls Save, then compares the captured
// output, the log and the files. The members are built in the order gl, scratch, shot and
// destroyed in reverse, so shot never outlives the directory or the context.
class ScreenshotTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gl.Open(windowWidth, windowHeight), "");
        ASSERT_FALSE(scratch.path.empty());
        // SaveScreenshot takes the picture size from these fields, so tests change them to ask for
        // sizes other than that of the real window.
        shot.width = windowWidth;
        shot.height = windowHeight;
    }

    // Respects the scissor box when that test is enabled, which lets a test paint single pixels.
    // The alpha of 1 is what appears as 0xFF in the files.
    void Clear(float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Runs SaveScreenshot and returns what it wrote to standard output.
    std::string Save() {
        testing::internal::CaptureStdout();
        shot.SaveScreenshot();
        return testing::internal::GetCapturedStdout();
    }

    // With the default content the file has zero bytes, which tells it apart from a written
    // screenshot.
    static void Touch(const std::string& name, const std::string& content = "") {
        std::ofstream(name, std::ios::binary) << content;
    }

    // Every screenshot name in the working directory.
    static std::set<std::string> Screenshots() {
        // Directory order is unspecified; a set makes two listings comparable.
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator("."))
            if (entry.path().filename().string().rfind("screen", 0) == 0)
                names.insert(entry.path().filename().string());
        return names;
    }

    // The two lines a successful save adds to the log. Standard output stays empty in that case.
    static std::string SavedLog(const std::string& name) {
        return "<-> Saving " + name + "\n<-> Saved Screenshot: " + name + "\n";
    }

    GlxTestWindow gl;
    ScratchDirectory scratch;
    WINDOW shot;
};

// Numbers in present are taken before the save; expected is the lowest one not among them.
struct Taken {
    const char* name;
    std::vector<int> present;
    int expected;
};

void PrintTo(const Taken& t, std::ostream* os) {
    *os << t.name;
}

// Both ends are included: Numbers(0, 4) gives five values.
std::vector<int> Numbers(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// ScreenshotTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class FirstFreeTest : public ScreenshotTest, public testing::WithParamInterface<Taken> {};

TEST_P(FirstFreeTest, TakesTheLowestFreeNumberAndLeavesTheOthersAlone) {
    std::set<std::string> before;
    for (int n : GetParam().present) {
        Touch(ScreenshotName(n));
        before.insert(ScreenshotName(n));
    }
    Clear(1, 0, 0);
    const std::string name = ScreenshotName(GetParam().expected);

    EXPECT_EQ(Save(), "");
    EXPECT_EQ(LogText(), SavedLog(name));
    EXPECT_EQ(fs::file_size(name), fullFileSize);
    std::set<std::string> after = Screenshots();
    after.erase(name);
    EXPECT_EQ(after, before);
    // The placeholders were created empty, so any other size means that one was overwritten.
    for (const std::string& other : before)
        EXPECT_EQ(fs::file_size(other), 0u) << other;
}

// Gap has 0 and 2 taken and must yield 1, so counting the files or going one past the highest
// would fail. AllButLast leaves just 999, the last usable number.
INSTANTIATE_TEST_SUITE_P(Names, FirstFreeTest,
                         testing::Values(Taken{"None", {}, 0},
                                         Taken{"ZeroToFour", Numbers(0, 4), 5},
                                         Taken{"Gap", {0, 2}, 1}, Taken{"OnlyOne", {1}, 0},
                                         Taken{"AllButLast", Numbers(0, 998), 999}),
                         [](const testing::TestParamInfo<Taken>& info) {
                             return std::string(info.param.name);
                         });

// Names that are in use although simple checks may miss them: opening the unreadable file fails
// for an ordinary user, and a check that follows the dangling link finds nothing.
enum class Existing { UnreadableFile, DanglingLink, Directory };

void PrintTo(Existing e, std::ostream* os) {
    // Indexed by the enumerator's value, so the order here must match that of Existing.
    const char* names[] = {"UnreadableFile", "DanglingLink", "Directory"};
    *os << names[static_cast<int>(e)];
}

class ExistingTest : public ScreenshotTest, public testing::WithParamInterface<Existing> {};

TEST_P(ExistingTest, AnExistingNameIsSkippedAndLeftIntact) {
    const std::string taken = ScreenshotName(0);
    switch (GetParam()) {
    case Existing::UnreadableFile:
        Touch(taken, "an earlier picture");
        fs::permissions(taken, fs::perms::none);
        break;
    case Existing::DanglingLink:
        fs::create_symlink("elsewhere.tga", taken);
        break;
    case Existing::Directory:
        fs::create_directory(taken);
        break;
    }
    Clear(1, 0, 0);

    EXPECT_EQ(Save(), "");
    EXPECT_EQ(LogText(), SavedLog(ScreenshotName(1)));
    EXPECT_EQ(fs::file_size(ScreenshotName(1)), fullFileSize);
    switch (GetParam()) {
    case Existing::UnreadableFile:
        EXPECT_EQ(fs::status(taken).permissions(), fs::perms::none);
        // Read permission has to come back before the content can be compared.
        fs::permissions(taken, fs::perms::owner_read);
        EXPECT_EQ(ReadText(taken), "an earlier picture");
        break;
    case Existing::DanglingLink:
        // symlink_status looks at the link itself, whereas status would follow it and find no
        // file.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(taken)));
        EXPECT_FALSE(fs::exists(fs::symlink_status("elsewhere.tga")))
            << "the screenshot was written through the link";
        break;
    case Existing::Directory:
        EXPECT_TRUE(fs::is_directory(taken));
        EXPECT_TRUE(fs::is_empty(taken));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExistingTest,
                         testing::Values(Existing::UnreadableFile, Existing::DanglingLink,
                                         Existing::Directory),
                         NamedAsPrinted());

// sizeBytes holds width and height as they stand in the header, low byte first: 640 is 0x0280 and
// gives 80 02, 480 is 0x01E0 and gives E0 01. HugeTest leaves it zero, as no file is written
// there.
struct Size {
    int width, height;
    uint8_t sizeBytes[4];
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class LayoutTest : public ScreenshotTest, public testing::WithParamInterface<Size> {};

// In the expected header the 2 means uncompressed true colour, bytes 12 to 15 hold the size and
// the 32 is the number of bits per pixel. Pixels are stored blue first, so opaque red reads 00 00
// FF FF.
TEST_P(LayoutTest, UncompressedTrueColourHeaderThenBlueGreenRedAlpha) {
    const Size& size = GetParam();
    shot.width = size.width;
    shot.height = size.height;
    Clear(1, 0, 0);
    Save();

    const std::vector<uint8_t> file = ReadBytes(ScreenshotName(0));
    const size_t pixels = static_cast<size_t>(size.width) * size.height;
    ASSERT_EQ(file.size(), 18 + pixels * 4);
    const std::vector<uint8_t> header(file.begin(), file.begin() + 18);
    const std::vector<uint8_t> expected = {0,
                                           0,
                                           2,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           size.sizeBytes[0],
                                           size.sizeBytes[1],
                                           size.sizeBytes[2],
                                           size.sizeBytes[3],
                                           32,
                                           0};
    EXPECT_EQ(header, expected);
    // Counting the wrong pixels gives one failure instead of one for each of up to 307200 pixels.
    size_t notRed = 0;
    for (size_t i = 18; i < file.size(); i += 4)
        notRed +=
            !(file[i] == 0x00 && file[i + 1] == 0x00 && file[i + 2] == 0xFF && file[i + 3] == 0xFF);
    EXPECT_EQ(notRed, 0u);
}

// 257 and 300 need both bytes of their field, which shows a swapped or dropped high byte. The
// 257x3 file must have 18 + 257 * 3 * 4 = 3102 bytes, with no padding between rows.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         testing::Values(Size{640, 480, {0x80, 0x02, 0xE0, 0x01}},
                                         Size{257, 3, {0x01, 0x01, 0x03, 0x00}},
                                         Size{1, 300, {0x01, 0x00, 0x2C, 0x01}}),
                         NamedAsPrinted());

TEST_F(ScreenshotTest, RowsRunBottomUpAndLeftToRight) {
    Clear(0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    // Three marks around the lower left corner show a swap of x and y or a flipped row order; the
    // fourth sits in the opposite corner. GL counts y from the bottom.
    const struct {
        int x, y;
        float r, g, b;
    } marks[] = {{0, 0, 0, 1, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, 1, 1}, {639, 479, 0, 0, 1}};
    for (const auto& mark : marks) {
        glScissor(mark.x, mark.y, 1, 1);
        Clear(mark.r, mark.g, mark.b);
    }
    glDisable(GL_SCISSOR_TEST);
    Save();

    const std::vector<uint8_t> file = ReadBytes(ScreenshotName(0));
    ASSERT_EQ(file.size(), fullFileSize);
    auto pixel = [&](int x, int y) {
        // Pixel (0, 1) starts one row of 2560 bytes after the header, at 2578. Pixel (639, 479)
        // starts at 1228814 and is the last four bytes of the file.
        const size_t at = 18 + (static_cast<size_t>(y) * windowWidth + x) * 4;
        return std::vector<uint8_t>(file.begin() + at, file.begin() + at + 4);
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(pixel(1, 0), (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(pixel(0, 1), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(pixel(639, 479), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(pixel(2, 0), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0xFF}));
}

TEST_F(ScreenshotTest, AllNamesTakenWritesNothing) {
    for (int n = 0; n < 1000; ++n)
        Touch(ScreenshotName(n));
    Clear(1, 0, 0);

    EXPECT_EQ(Save(), "<!> No space to save screenshot - 0-999 exist\n");
    EXPECT_EQ(LogText(), "<!> No space to save screenshot - 0-999 exist\n");
    EXPECT_EQ(Screenshots().size(), 1000u);
    // The count must stay 0: a full directory may not cost an earlier picture its content.
    size_t written = 0;
    for (int n = 0; n < 1000; ++n)
        written += fs::file_size(ScreenshotName(n)) != 0;
    EXPECT_EQ(written, 0u);
}

class HugeTest : public ScreenshotTest, public testing::WithParamInterface<Size> {};

TEST_P(HugeTest, BufferThatCannotBeAllocatedIsReportedAndLeavesNoFile) {
    shot.width = GetParam().width;
    shot.height = GetParam().height;
    Clear(1, 0, 0);

    EXPECT_EQ(Save(), "<!> Unable to allocate memory for screen data\n");
    // The log also has the "Saving" line, because the name is chosen before the buffer is
    // requested. Standard output gets the error alone.
    EXPECT_EQ(LogText(),
              "<-> Saving screen000.tga\n<!> Unable to allocate memory for screen data\n");
    EXPECT_TRUE(Screenshots().empty());
    // Reading pixels with a negative width would raise GL_INVALID_VALUE, so a clean error state in
    // that case shows that the read was skipped.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "pixels were read without a buffer";
}

// The first size needs 2^62 bytes and the second just under 2^64. Cut to 32 bits, the first
// product would be 0 and the second 4, sizes an allocation could satisfy.
INSTANTIATE_TEST_SUITE_P(Sizes, HugeTest,
                         testing::Values(Size{1 << 30, 1 << 30, {}}, Size{INT_MAX, INT_MAX, {}},
                                         Size{-1, 480, {}}),
                         NamedAsPrinted());

// Nowhere to write is said in the log with its cause. Root writes into read-only directories, so
// as root the screenshot is taken by a child that has given up root.
TEST_F(ScreenshotTest, ReadOnlyDirectoryGetsNoFileAndItsCauseInTheLog) {
    Touch("Error Log.txt");
    Clear(1, 0, 0);
    fs::permissions("Error Log.txt", fs::perms::all & ~fs::perms::owner_exec &
                                         ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(2);
        shot.SaveScreenshot();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::permissions(".", fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child could not give up root";
    EXPECT_EQ(LogText(), "<!> Unable to save screenshot screen000.tga: Permission denied\n");
    EXPECT_TRUE(Screenshots().empty());
}

TEST_F(ScreenshotTest, NoFileDescriptorLeftGetsNoFileAndTheNextTryWorks) {
    Clear(1, 0, 0);
    // Save cannot be used here: the capture needs a descriptor of its own, so it starts before
    // they run out and is read after they are freed.
    testing::internal::CaptureStdout();
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Lowers the soft limit alone, so the loop below ends quickly and the old value can be
    // restored without privileges.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<std::FILE*> hogs;
    while (std::FILE* hog = std::fopen("/dev/null", "rb"))
        hogs.push_back(hog);

    shot.SaveScreenshot();
    // The descriptors must be free again before the captured output is read and the directory
    // listed, as both open something.
    for (std::FILE* hog : hogs)
        std::fclose(hog);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(Screenshots().empty());

    EXPECT_EQ(Save(), "");
    // Holds just the lines of the second try, so the first one left nothing in the log either.
    EXPECT_EQ(LogText(), SavedLog(ScreenshotName(0)));
}

// Errors raised on the real context.
struct RaisedError {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing. It must
    // leave at most one error pending.
    void (*raise)();
    const char* lines;
};

void PrintTo(const RaisedError& e, std::ostream* os) {
    *os << e.name;
}

class RaisedErrorTest : public ScreenshotTest, public testing::WithParamInterface<RaisedError> {};

TEST_P(RaisedErrorTest, OneErrorGivesItsThreeLinesInTheLogAndOnStandardOutput) {
    // An error left over from setup would be reported in place of the raised one.
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GetParam().raise();

    testing::internal::CaptureStdout();
    shot.CheckGLError();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().lines);
    EXPECT_EQ(LogText(), GetParam().lines);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the error was not taken";
}

// The stack starts with one matrix, so most - 1 pushes fill it and the last one overflows. With a
// limit of 32, 31 of the 32 pushes succeed and the 31 pops undo them, leaving a single error and
// the original depth.
void Overflow() {
    GLint most = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &most);
    for (int i = 0; i < most; ++i)
        glPushMatrix();
    for (int i = 1; i < most; ++i)
        glPopMatrix();
}

// The errors come from an enum that is no capability, a negative list count, glEndList without
// glNewList, one push too many and a pop of the last matrix. The None row checks that no error
// means no output.
INSTANTIATE_TEST_SUITE_P(
    Codes, RaisedErrorTest,
    testing::Values(
        RaisedError{"InvalidEnum", [] { glEnable(0x1234); },
                    "<!> OpenGL Error:\n<!> \tGL_INVALID_ENUM\n<!> \tGLenum Argument out of "
                    "range.\n"},
        RaisedError{"InvalidValue", [] { glGenLists(-1); },
                    "<!> OpenGL Error:\n<!> \tGL_INVALID_VALUE\n<!> \tNumeric Argument out of "
                    "range.\n"},
        RaisedError{"InvalidOperation", [] { glEndList(); },
                    "<!> OpenGL Error:\n<!> \tGL_INVALID_OPERATION\n<!> \tInvalid Operation in "
                    "current state.\n"},
        RaisedError{"StackOverflow", Overflow,
                    "<!> OpenGL Error:\n<!> \tGL_STACK_OVERFLOW\n<!> \tStack Overflow.\n"},
        RaisedError{"StackUnderflow", [] { glPopMatrix(); },
                    "<!> OpenGL Error:\n<!> \tGL_STACK_UNDERFLOW\n<!> \tStack Underflow.\n"},
        RaisedError{"None", [] {}, ""}),
    [](const testing::TestParamInfo<RaisedError>& info) { return std::string(info.param.name); });

} // namespace
