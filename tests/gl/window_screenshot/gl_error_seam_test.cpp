// The error codes that a driver cannot be made to raise on demand (out of memory, codes of later
// OpenGL versions) come from this glGetError, which stands in for the driver's.

#include "window.h"

#include <gtest/gtest.h>

#include "screenshot_files.h"

#include <GL/gl.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace {
// Replaces the driver's glGetError with one that hands out codes queued by the test. Check runs
// CheckGLError on the reporter, which takes its codes from the front of pending, while queries
// counts the calls. Both variables outlive a single test, so SetUp resets them before the next
// one. The resulting text is compared on standard output and in the log file.
std::deque<GLenum> pending;
int queries = 0;
} // namespace

// C linkage and a place outside the unnamed namespace give this the symbol name that callers of
// the real function link to. As with the real one, reading an error removes it; an empty queue
// answers GL_NO_ERROR.
extern "C" GLenum glGetError(void) {
    ++queries;
    if (pending.empty())
        return GL_NO_ERROR;
    const GLenum error = pending.front();
    pending.pop_front();
    return error;
}

namespace {

// The text in lines is the exact output expected in both places, and is empty when nothing should
// be reported.
struct Code {
    const char* name;
    GLenum code;
    const char* lines;
};

void PrintTo(const Code& c, std::ostream* os) {
    *os << c.name;
}

class ErrorReporting : public testing::Test {
  protected:
    void SetUp() override {
        pending.clear();
        queries = 0;
    }

    std::string Check() {
        testing::internal::CaptureStdout();
        reporter.CheckGLError();
        return testing::internal::GetCapturedStdout();
    }

    // Declared before reporter, so the working directory has changed before the WINDOW is
    // constructed and stays until it is destroyed.
    ScratchDirectory scratch;
    WINDOW reporter;
};

class ErrorReportTest : public ErrorReporting, public testing::WithParamInterface<Code> {};

TEST_P(ErrorReportTest, PendingCodeIsLoggedAndEchoed) {
    pending.push_back(GetParam().code);
    EXPECT_EQ(Check(), GetParam().lines);
    EXPECT_EQ(LogText(), GetParam().lines);
    // A single query shows that the check does not loop until the queue is empty.
    EXPECT_EQ(queries, 1);
}

// Codes 0x0500 to 0x0505 give three lines. Their neighbours 0x04FF and 0x0506, like the other
// codes beyond the range, give the heading alone.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorReportTest,
    testing::Values(
        Code{"NoError", GL_NO_ERROR, ""},
        Code{"InvalidEnum", 0x0500,
             "<!> OpenGL Error:\n<!> \tGL_INVALID_ENUM\n<!> \tGLenum Argument out of range.\n"},
        Code{"InvalidValue", 0x0501,
             "<!> OpenGL Error:\n<!> \tGL_INVALID_VALUE\n<!> \tNumeric Argument out of range.\n"},
        Code{"InvalidOperation", 0x0502,
             "<!> OpenGL Error:\n<!> \tGL_INVALID_OPERATION\n<!> \tInvalid Operation in current "
             "state.\n"},
        Code{"StackOverflow", 0x0503,
             "<!> OpenGL Error:\n<!> \tGL_STACK_OVERFLOW\n<!> \tStack Overflow.\n"},
        Code{"StackUnderflow", 0x0504,
             "<!> OpenGL Error:\n<!> \tGL_STACK_UNDERFLOW\n<!> \tStack Underflow.\n"},
        Code{"OutOfMemory", 0x0505,
             "<!> OpenGL Error:\n<!> \tGL_OUT_OF_MEMORY\n<!> \tOut of memory.\n"},
        Code{"InvalidFramebufferOperation", 0x0506, "<!> OpenGL Error:\n"},
        Code{"ContextLost", 0x0507, "<!> OpenGL Error:\n"},
        Code{"BelowTheTable", 0x04FF, "<!> OpenGL Error:\n"},
        Code{"Unknown", 0xFFFF, "<!> OpenGL Error:\n"}),
    [](const testing::TestParamInfo<Code>& info) { return std::string(info.param.name); });

using ErrorSequenceTest = ErrorReporting;

TEST_F(ErrorSequenceTest, OneCallTakesOneErrorAndLeavesTheRestForLaterFrames) {
    pending = {GL_OUT_OF_MEMORY, GL_INVALID_ENUM};
    const std::string first = "<!> OpenGL Error:\n<!> \tGL_OUT_OF_MEMORY\n<!> \tOut of memory.\n";
    const std::string second =
        "<!> OpenGL Error:\n<!> \tGL_INVALID_ENUM\n<!> \tGLenum Argument out of range.\n";

    EXPECT_EQ(Check(), first);
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_EQ(Check(), second);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(LogText(), first + second);
    // The third call found the queue empty and printed nothing, but it still asked once.
    EXPECT_EQ(queries, 3);
}

// A frame that fails the same way every time must not add three lines a frame: the first report
// is whole, the repeats are counted (at 10, 100, ... and when another error comes or the window
// shuts down).
struct Series {
    const char* name;
    std::vector<GLenum> frames; // one check per entry; GL_NO_ERROR: a frame without error
    std::string log;            // after the series and a shutdown
};

void PrintTo(const Series& s, std::ostream* os) {
    *os << s.name;
}

const std::string invalidOperation =
    "<!> OpenGL Error:\n<!> \tGL_INVALID_OPERATION\n<!> \tInvalid Operation in current state.\n";
const std::string outOfMemory = "<!> OpenGL Error:\n<!> \tGL_OUT_OF_MEMORY\n<!> \tOut of memory.\n";

std::string Repeated(const std::string& name, int times) {
    return "<!> OpenGL Error: " + name + " repeated " + std::to_string(times) +
           (times == 1 ? " time\n" : " times\n");
}

std::vector<GLenum> Times(int count, GLenum error) {
    return std::vector<GLenum>(static_cast<size_t>(count), error);
}

std::vector<GLenum> Then(std::vector<GLenum> first, const std::vector<GLenum>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class RepeatTest : public ErrorReporting, public testing::WithParamInterface<Series> {};

TEST_P(RepeatTest, ARepeatedErrorIsLoggedOnceThenCounted) {
    std::string printed;
    for (GLenum error : GetParam().frames) {
        if (error != GL_NO_ERROR)
            pending.push_back(error);
        printed += Check();
    }
    testing::internal::CaptureStdout();
    reporter.LogGLErrorRepeats();
    printed += testing::internal::GetCapturedStdout();
    EXPECT_EQ(LogText(), GetParam().log);
    EXPECT_EQ(printed, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Repeats, RepeatTest,
    testing::Values(
        Series{"Once", {GL_INVALID_OPERATION}, invalidOperation},
        Series{"Twice", Times(2, GL_INVALID_OPERATION),
               invalidOperation + Repeated("GL_INVALID_OPERATION", 1)},
        Series{"NineRepeatsCountedAtShutdown", Times(10, GL_INVALID_OPERATION),
               invalidOperation + Repeated("GL_INVALID_OPERATION", 9)},
        Series{"TenRepeatsCountedAtTheTenthAndNotAgain", Times(11, GL_INVALID_OPERATION),
               invalidOperation + Repeated("GL_INVALID_OPERATION", 10)},
        Series{"EachPowerOfTenThenTheLast", Times(1234, GL_INVALID_OPERATION),
               invalidOperation + Repeated("GL_INVALID_OPERATION", 10) +
                   Repeated("GL_INVALID_OPERATION", 100) + Repeated("GL_INVALID_OPERATION", 1000) +
                   Repeated("GL_INVALID_OPERATION", 1233)},
        // Frames without an error do not end a series.
        Series{"CleanFramesBetween",
               {GL_INVALID_OPERATION, GL_NO_ERROR, GL_INVALID_OPERATION, GL_NO_ERROR},
               invalidOperation + Repeated("GL_INVALID_OPERATION", 1)},
        // Another error ends it: its count first, then the new one whole.
        Series{"AnotherErrorEndsTheSeries",
               Then(Times(3, GL_INVALID_OPERATION), {GL_OUT_OF_MEMORY, GL_INVALID_OPERATION}),
               invalidOperation + Repeated("GL_INVALID_OPERATION", 2) + outOfMemory +
                   invalidOperation},
        Series{"CodeOutsideTheTable", Times(3, 0x0506),
               "<!> OpenGL Error:\n" + Repeated("0x0506", 2)}),
    [](const testing::TestParamInfo<Series>& info) { return std::string(info.param.name); });

} // namespace
