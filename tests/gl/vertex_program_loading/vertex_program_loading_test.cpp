// gtest before the X headers, whose macros (None) collide with its names.
#include <gtest/gtest.h>

#include "vertex_program_loader.h"

#include "../../support/scratch_directory.h"
#include "glx_pbuffer_context.h"
#include "test_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Contains a space, so a loader that cut the name at a blank would not find the file.
const char* const programFile = "vertex program.txt";

// There is no newline after END, which makes any byte added or dropped on the way to the driver
// visible in the length and text checks.
const std::string acceptedProgram = "!!VP1.0\n"
                                    "DP4 o[HPOS].x, c[0], v[OPOS];\n"
                                    "DP4 o[HPOS].y, c[1], v[OPOS];\n"
                                    "DP4 o[HPOS].z, c[2], v[OPOS];\n"
                                    "DP4 o[HPOS].w, c[3], v[OPOS];\n"
                                    "MOV o[COL0], v[COL0];\n"
                                    "MOV o[TEX0], v[TEX0];\n"
                                    "END";

// Each case runs in an empty working directory, where the log is written, on a context that has
// been through the NV_vertex_program set-up the way the program's start-up goes.
class VertexProgramLoading : public testing::Test {
  protected:
    // Runs once for each suite and not for each test, hence the static results. The extension is
    // set up only once a context is there, because its entry points need one.
    static void SetUpTestSuite() {
        contextReady = GlxPbufferContext::Shared();
        if (contextReady)
            extensionReady = SetUpNV_vertex_program();
    }

    // The assertions come first and are fatal: the gl...NV calls below may be made only after the
    // extension set-up succeeded.
    void SetUp() override {
        ASSERT_TRUE(contextReady) << "needs an X display with GLX (DISPLAY)";
        ASSERT_FALSE(scratch.path.empty());
        ASSERT_TRUE(extensionReady) << "the layer offers no GL_NV_vertex_program";
        glGenProgramsNV(1, &program);
        glBindProgramNV(GL_VERTEX_PROGRAM_NV, program);
        // Counted last, so descriptors opened by the GL calls above are not taken for a file the
        // loader left open.
        descriptorsBefore = OpenDescriptors();
    }

    // Loads and returns the result, keeping what went to standard output.
    bool Load(const char* name) {
        testing::internal::CaptureStdout();
        const bool result = LoadNV_vertex_program(name, program);
        output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "the file was left open";
        return result;
    }

    static GLint ErrorPosition() {
        // Starts at -2, which is neither a position nor the -1 that means "no error", so a query
        // that writes nothing is noticed.
        GLint position = -2;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &position);
        return position;
    }

    static bool contextReady;
    static bool extensionReady;
    ScratchDirectory scratch{"vertex_program"};
    GLuint program = 0;
    std::size_t descriptorsBefore = 0;
    std::string output;
};

bool VertexProgramLoading::contextReady = false;
bool VertexProgramLoading::extensionReady = false;

TEST_F(VertexProgramLoading, MissingFileIsReportedInTheLogAndOnStandardOutput) {
    EXPECT_FALSE(Load(programFile));
    // Both lines are expected in the log and on standard output alike; the second ends in the
    // system's text for a missing file.
    const std::string line =
        "<!> Unable to open vertex program\n<!> vertex program.txt: No such file or directory\n";
    EXPECT_EQ(output, line);
    EXPECT_EQ(ReadFile("Error Log.txt"), line);
}

TEST_F(VertexProgramLoading, AcceptedTextIsLoggedAndLoadedWhole) {
    WriteFile(programFile, acceptedProgram);
    EXPECT_TRUE(Load(programFile));
    EXPECT_EQ(ReadFile("Error Log.txt"), "<-> vertex program.txt loaded correctly\n");
    EXPECT_EQ(output, "");
    EXPECT_EQ(ErrorPosition(), -1);

    // The driver got exactly the file's bytes, without a terminator of their own.
    GLint length = 0;
    glGetProgramivNV(program, GL_PROGRAM_LENGTH_NV, &length);
    // Fatal, because the length sizes the buffer that the driver fills next.
    ASSERT_EQ(length, static_cast<GLint>(acceptedProgram.size()));
    std::vector<GLubyte> text(length);
    glGetProgramStringNV(program, GL_PROGRAM_STRING_NV, text.data());
    EXPECT_EQ(std::string(text.begin(), text.end()), acceptedProgram);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexProgramLoading, LineEndsReachTheDriverUntranslated) {
    // Each of the seven line ends grows by one byte, and a further CR LF goes after END. Reading
    // the file in a mode that translates line ends would make the driver's length come out
    // shorter.
    std::string crlf;
    for (char c : acceptedProgram)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFile(programFile, crlf + "\r\n");
    EXPECT_TRUE(Load(programFile));
    GLint length = 0;
    glGetProgramivNV(program, GL_PROGRAM_LENGTH_NV, &length);
    EXPECT_EQ(length, static_cast<GLint>(crlf.size() + 2));
}

TEST_F(VertexProgramLoading, FileNameIsTakenAsGiven) {
    // Relative to the test's own working directory. The log has to repeat the whole path, folder
    // and space included.
    fs::create_directory("sub dir");
    WriteFile("sub dir/other name.vp", acceptedProgram);
    EXPECT_TRUE(Load("sub dir/other name.vp"));
    EXPECT_EQ(ReadFile("Error Log.txt"), "<-> sub dir/other name.vp loaded correctly\n");
}

struct RejectedCase {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* description;
    std::string text;
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.description;
}

class RejectedText : public VertexProgramLoading,
                     public testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedText, LogsTheDriversErrorPosition) {
    WriteFile(programFile, GetParam().text);
    EXPECT_FALSE(Load(programFile));
    const GLint position = ErrorPosition();
    // An accepted program would leave -1 here, and the line and column worked out below would mean
    // nothing.
    ASSERT_GE(position, 0);
    EXPECT_LE(position, static_cast<GLint>(GetParam().text.size()));
    // The message ends in a newline of its own, so an empty line follows it.
    const std::string line =
        "<!> Program error at position " + std::to_string(position) + " in vertex program.txt\n\n";
    // Then the line and column of that position, counted here on the text itself.
    const std::string before = GetParam().text.substr(0, static_cast<size_t>(position));
    const size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
    const std::string place =
        "<!> Program error at line " +
        std::to_string(1 + std::count(before.begin(), before.end(), '\n')) + ", column " +
        std::to_string(position - static_cast<GLint>(lineStart) + 1) + " in vertex program.txt";
    // The log is compared piece by piece from its start, which leaves whatever follows the column
    // message open, while standard output must equal the log in full.
    const std::string log = ReadFile("Error Log.txt");
    EXPECT_EQ(log.substr(0, line.size()), line);
    EXPECT_EQ(log.substr(line.size(), place.size()), place) << log;
    EXPECT_EQ(output, log);
}

INSTANTIATE_TEST_SUITE_P(
    VertexProgramLoading, RejectedText,
    testing::Values(
        // Nothing is added to an empty file: it goes to the driver with length 0.
        RejectedCase{"EmptyFile", ""},
        RejectedCase{"UnknownInstruction", "!!VP1.0\nFOO o[HPOS], v[OPOS];\nEND"},
        RejectedCase{"MissingSemicolon", "!!VP1.0\nMOV o[HPOS], v[OPOS]\nEND"}),
    [](const testing::TestParamInfo<RejectedCase>& info) {
        return std::string(info.param.description);
    });

} // namespace
