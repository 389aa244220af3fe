#include "vertex_program_loader.h"

#include "../../support/scratch_directory.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text is held as a copy, so it can be examined after the loader has returned, whatever
// happened to its buffer.
struct DriverCall {
    GLenum target;
    GLuint id;
    GLsizei length;
    std::string text;
};

// These are globals because the fakes are plain functions with no place for a test object. SetUp
// clears them; otherwise the calls of one test would count in the next.
std::vector<DriverCall> loads;
std::vector<std::string> calls;
GLint reportedPosition = -1;

void APIENTRY RecordLoad(GLenum target, GLuint id, GLsizei length, const GLubyte* text) {
    calls.push_back("load");
    // Building the string from the length, and not up to the first NUL, keeps embedded NUL bytes
    // visible to the comparison.
    loads.push_back({target, id, length, std::string(reinterpret_cast<const char*>(text), length)});
}

} // namespace

// Takes the place of the GL library's function at link time. It answers with the position chosen
// by the test, where -1 means that the program was accepted.
extern "C" void glGetIntegerv(GLenum name, GLint* value) {
    calls.push_back("position");
    EXPECT_EQ(name, static_cast<GLenum>(GL_PROGRAM_ERROR_POSITION_NV));
    *value = reportedPosition;
}

// The set-ups share an object file with the pointers; the loader must not use them.
extern "C" const GLubyte* glGetString(GLenum) {
    ADD_FAILURE() << "glGetString called";
    return nullptr;
}

PROC WINAPI wglGetProcAddress(LPCSTR name) {
    ADD_FAILURE() << "wglGetProcAddress(" << name << ") called";
    return nullptr;
}

namespace {

const char* const programFile = "vertex program.txt";

class Loader : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so nothing is loaded without a
        // scratch directory.
        ASSERT_FALSE(scratch.path.empty());
        glLoadProgramNV = RecordLoad;
        loads.clear();
        calls.clear();
        reportedPosition = -1;
    }

    // Wraps each load in two checks: the output is captured for the caller, and the number of open
    // descriptors must be unchanged. The first count is taken before capturing starts and the
    // second after it ends, so the capture's own file does not disturb the comparison.
    bool Load(const char* name, GLuint id) {
        const std::size_t descriptors = OpenDescriptors();
        testing::internal::CaptureStdout();
        const bool result = LoadNV_vertex_program(name, id);
        output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was left open";
        return result;
    }

    ScratchDirectory scratch{"vp_loader"};
    std::string output;
};

struct TextCase {
    const char* description;
    std::string text;
    GLint position; // what the driver reports afterwards
    bool accepted;
    std::string log;
    std::string printed;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.description;
}

// Combines the loader fixture with a parameter, so that the same set-up serves both the table and
// the single tests.
class Text : public Loader, public testing::WithParamInterface<TextCase> {};

TEST_P(Text, IsHandedOnWholeAndTheVerdictLogged) {
    const TextCase& c = GetParam();
    WriteFile(programFile, c.text);
    reportedPosition = c.position;
    EXPECT_EQ(Load(programFile, 42), c.accepted);

    // Fatal on purpose: the lines below index the first recorded load.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].target, static_cast<GLenum>(GL_VERTEX_PROGRAM_NV));
    EXPECT_EQ(loads[0].id, 42u);
    EXPECT_EQ(loads[0].length, static_cast<GLsizei>(c.text.size()));
    EXPECT_EQ(loads[0].text, c.text);
    // The verdict is asked for after the text was handed over.
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "position"}));
    EXPECT_EQ(ReadFile("Error Log.txt"), c.log);
    EXPECT_EQ(output, c.printed);
}

const char* const program = "!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND";
const char rawBytes[] = "!!VP1.0\r\nMOV o[HPOS], v[OPOS];\0\r\nEND";
const char* const crlfProgram = "!!VP1.0\r\nMOV o[HPOS], v[OPOS];\r\n\tFOO R0;\r\nEND\r\n";

// A rejection's two lines: the driver's position, then where that is for a reader.
std::string Rejection(int position, const std::string& place) {
    const std::string lines =
        "<!> Program error at position " + std::to_string(position) + " in vertex program.txt\n\n";
    return place.empty() ? lines : lines + "<!> Program error at " + place + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    VertexProgram, Text,
    testing::Values(
        TextCase{"Accepted", program, -1, true, "<-> vertex program.txt loaded correctly\n", ""},
        TextCase{"Rejected", program, 8, false,
                 Rejection(8, "line 2, column 1 in vertex program.txt: MOV o[HPOS], v[OPOS];"),
                 Rejection(8, "line 2, column 1 in vertex program.txt: MOV o[HPOS], v[OPOS];")},
        // Any position but -1 is a rejection, the start of the text included.
        TextCase{"RejectedAtTheStart", program, 0, false,
                 Rejection(0, "line 1, column 1 in vertex program.txt: !!VP1.0"),
                 Rejection(0, "line 1, column 1 in vertex program.txt: !!VP1.0")},
        TextCase{"EmptyFile", "", 0, false, Rejection(0, "line 1, column 1 in vertex program.txt"),
                 Rejection(0, "line 1, column 1 in vertex program.txt")},
        // Columns count bytes (a tab is one); the line is shown without its "\r\n".
        TextCase{"InsideACrLfLine", crlfProgram, 34, false,
                 Rejection(34, "line 3, column 3 in vertex program.txt: \tFOO R0;"),
                 Rejection(34, "line 3, column 3 in vertex program.txt: \tFOO R0;")},
        // The end of a text that ends in a line end is the start of an empty line.
        TextCase{"AtTheEnd", program + std::string("\n"), 34, false,
                 Rejection(34, "line 4, column 1 in vertex program.txt"),
                 Rejection(34, "line 4, column 1 in vertex program.txt")},
        // A position the text does not hold has no line to show.
        TextCase{"BeyondTheText", program, 99, false, Rejection(99, ""), Rejection(99, "")},
        TextCase{"BelowMinusOne", program, -7, false, Rejection(-7, ""), Rejection(-7, "")},
        // Bytes that would break the log's line show as '?'.
        TextCase{"ControlBytesInTheLine", std::string("!!VP1.0\nMOV\0\r\x1b R0;\nEND", 22), 8,
                 false, Rejection(8, "line 2, column 1 in vertex program.txt: MOV??? R0;"),
                 Rejection(8, "line 2, column 1 in vertex program.txt: MOV??? R0;")},
        // Binary read: line ends and a NUL reach the driver as they are in the file.
        TextCase{"BytesAsInTheFile", std::string(rawBytes, sizeof rawBytes - 1), -1, true,
                 "<-> vertex program.txt loaded correctly\n", ""}),
    [](const testing::TestParamInfo<TextCase>& info) {
        return std::string(info.param.description);
    });

TEST_F(Loader, MissingFileIsReportedInTheLogWithItsCause) {
    EXPECT_FALSE(Load("no such file.txt", 1));
    const std::string line =
        "<!> Unable to open vertex program\n<!> no such file.txt: No such file or directory\n";
    EXPECT_EQ(output, line);
    EXPECT_EQ(ReadFile("Error Log.txt"), line);
    EXPECT_TRUE(calls.empty());
}

// The path may contain a directory and spaces, and the log repeats it in full instead of only the
// last part.
TEST_F(Loader, FileNameIsOpenedAsGiven) {
    fs::create_directory("sub dir");
    WriteFile("sub dir/other.vp", program);
    EXPECT_TRUE(Load("sub dir/other.vp", 3));
    EXPECT_EQ(ReadFile("Error Log.txt"), "<-> sub dir/other.vp loaded correctly\n");
}

TEST_F(Loader, UnmeasurableStreamIsReportedLikeAFailedAllocation) {
    // A pipe opens but cannot seek, so the position at its end reads as -1.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], program, 8), 8);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_FALSE(Load(name.c_str(), 1));
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(output, "<!> Unable to allocate space for vertex program text\n");
    EXPECT_EQ(ReadFile("Error Log.txt"), output);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Loader, TextLongerThanALengthCanSayIsReportedLikeAFailedAllocation) {
    // 2 GiB, sparse: one byte more than a GLsizei counts.
    WriteFile(programFile, "");
    fs::resize_file(programFile, 2147483648ull);
    EXPECT_FALSE(Load(programFile, 1));
    EXPECT_EQ(output, "<!> Unable to allocate space for vertex program text\n");
    EXPECT_EQ(ReadFile("Error Log.txt"), output);
    EXPECT_TRUE(calls.empty());
}

} // namespace
