/*
 * Checks a text log against real files: each test calls LOG in a scratch working directory, then
 * reads back the bytes on disk and, where the echo matters, the captured standard output. Errors
 * are expected with the prefix "<!> " and are echoed, information gets "<-> " without an echo, and
 * an empty line is a bare newline. The log is expected to hold no open handle between calls, which
 * is why tests can remove or rename the file midway and see the next message start a new one.
 */
#include <gtest/gtest.h>

#include "../../support/scratch_directory.h"
#include "../../support/test_names.h"

#include "log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Must stay equal to the name LOG itself appends to, because messages go there whatever name
// Create was given.
const char* const logName = "Error Log.txt";

// Each test runs in a fresh directory of its own, since the log lives in the working directory.
class LogFile : public testing::Test {
  protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no log files are written
    // when the scratch directory has no path.
    void SetUp() override { ASSERT_FALSE(scratch.path.empty()); }

    // A file that cannot be opened also reads as "", so tests that need the file to exist check
    // that separately. Binary mode keeps the newline bytes as they are on disk.
    static std::string Contents(const char* name = logName) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void Write(const char* name, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before LOG opens it.
        std::ofstream(name, std::ios::binary) << text;
    }

    // Declared before log, so it is constructed first and destroyed last: the directory outlives
    // the log that writes into it.
    ScratchDirectory scratch{"log_test"};
    LOG log;
};

TEST_F(LogFile, CreateEmptiesAnEarlierLog) {
    Write(logName, "<-> an earlier run\n<!> with an error\n");
    EXPECT_TRUE(log.Create(logName));
    EXPECT_TRUE(std::filesystem::exists(logName));
    EXPECT_EQ(std::filesystem::file_size(logName), 0u);
    EXPECT_EQ(log.file, nullptr);
}

TEST_F(LogFile, CreateMakesAMissingLog) {
    EXPECT_TRUE(log.Create(logName));
    EXPECT_TRUE(std::filesystem::exists(logName));
    EXPECT_EQ(std::filesystem::file_size(logName), 0u);
}

TEST_F(LogFile, CreateFailsWhereNoFileCanBeMade) {
    // The parent directory does not exist, and opening a file for writing does not create one.
    EXPECT_FALSE(log.Create("missing directory/Error Log.txt"));
    EXPECT_EQ(log.file, nullptr);
    // Messages still try the fixed name on their own.
    log.Info("later");
    EXPECT_EQ(Contents(), "<-> later\n");
}

struct MessageRow {
    const char* name;
    std::function<void(LOG&)> write;
    std::string file;
    std::string output;
};

// googletest finds this overload by argument-dependent lookup and shows a row by its name instead
// of dumping its bytes.
void PrintTo(const MessageRow& row, std::ostream* out) {
    *out << row.name;
}

// Adds only the parameter interface, since LogFile already derives from testing::Test and
// TestWithParam would bring in a second copy of that base.
class Messages : public LogFile, public testing::WithParamInterface<MessageRow> {};

TEST_P(Messages, WriteTheirLineAndEchoOnlyErrors) {
    const MessageRow& row = GetParam();
    log.Create(logName);
    testing::internal::CaptureStdout();
    row.write(log);
    // Ends the capture before the first expectation, so that a failure report is printed and not
    // swallowed as log output.
    const std::string output = testing::internal::GetCapturedStdout();
    // On disk as soon as the call has returned, with no handle left open.
    EXPECT_EQ(Contents(), row.file);
    EXPECT_EQ(log.file, nullptr);
    EXPECT_EQ(output, row.output);
}

// The PercentAsValue row guards against formatting twice: "100% done %d" arrives as an argument
// and must come out unchanged. Mixed shows that only the error among four calls reaches standard
// output.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Messages,
    testing::Values(MessageRow{"Error", [](LOG& l) { l.Error("Can't set the pixelformat."); },
                               "<!> Can't set the pixelformat.\n",
                               "<!> Can't set the pixelformat.\n"},
                    MessageRow{"ErrorWithValues",
                               [](LOG& l) { l.Error("%s: %d of %u", "units", 2, 3u); },
                               "<!> units: 2 of 3\n", "<!> units: 2 of 3\n"},
                    MessageRow{"Info", [](LOG& l) { l.Info("Window Size: (%d, %d)", 640, 480); },
                               "<-> Window Size: (640, 480)\n", ""},
                    MessageRow{"PercentAsValue", [](LOG& l) { l.Info("%s", "100% done %d"); },
                               "<-> 100% done %d\n", ""},
                    MessageRow{"NewLine", [](LOG& l) { l.NewLine(); }, "\n", ""},
                    MessageRow{"Mixed",
                               [](LOG& l) {
                                   l.Info("one");
                                   l.NewLine();
                                   l.Error("two");
                                   l.Info("three");
                               },
                               "<-> one\n\n<!> two\n<-> three\n", "<!> two\n"}),
    NamedAsPrinted());

TEST_F(LogFile, NewLineAddsExactlyOneEmptyLine) {
    log.Create(logName);
    log.Info("before");
    const std::string before = Contents();
    log.NewLine();
    EXPECT_EQ(Contents(), before + "\n");
    log.Info("after");
    EXPECT_EQ(Contents(), "<-> before\n\n<-> after\n");
}

TEST_F(LogFile, EachMessageIsInTheFileWhenItsCallReturns) {
    log.Create(logName);
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        log.Info("line %d", i);
        expected += "<-> line " + std::to_string(i) + "\n";
        // Reading inside the loop matters: text held in a buffer until a later call would already
        // fail at i = 0.
        EXPECT_EQ(Contents(), expected) << i;
    }
}

TEST_F(LogFile, ADeletedFileIsStartedAnew) {
    log.Create(logName);
    log.Info("first");
    // Fatal on failure, because with the old file still there the second message would be appended
    // after the first.
    ASSERT_TRUE(std::filesystem::remove(logName));
    log.Info("second");
    EXPECT_EQ(Contents(), "<-> second\n");
}

TEST_F(LogFile, ARenamedFileKeepsWhatItHadAndTheNextMessageStartsANewOne) {
    log.Create(logName);
    log.Error("first");
    std::filesystem::rename(logName, "old.txt");
    testing::internal::CaptureStdout();
    log.Error("second");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<!> second\n");
    EXPECT_EQ(Contents("old.txt"), "<!> first\n");
    EXPECT_EQ(Contents(), "<!> second\n");
}

TEST_F(LogFile, MessagesGoToTheFixedNameWhateverCreateWasGiven) {
    EXPECT_TRUE(log.Create("other.txt"));
    log.Info("where");
    EXPECT_EQ(Contents(), "<-> where\n");
    // Create made this file, and it stays empty because the message went to the fixed name.
    EXPECT_EQ(Contents("other.txt"), "");
}

TEST_F(LogFile, AMessageThatCannotOpenTheFileIsDroppedAndNotEchoed) {
    // A directory in the log's place cannot be opened for appending.
    std::filesystem::create_directory(logName);
    testing::internal::CaptureStdout();
    log.Error("lost");
    log.Info("lost too");
    log.NewLine();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.file, nullptr);
}

TEST_F(LogFile, ALongMessageIsWrittenWhole) {
    log.Create(logName);
    // The distinct first and last characters expose a cut at either end, and comparing the whole
    // string exposes a loss in between.
    std::string text(200000, 'x');
    text[0] = 'a';
    text.back() = 'z';
    testing::internal::CaptureStdout();
    log.Error("%s", text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<!> " + text + "\n");
    EXPECT_EQ(Contents(), "<!> " + text + "\n");
}

TEST_F(LogFile, CloseHasNothingToCloseBetweenMessages) {
    log.Info("something");
    // With no handle open, Close still reports success, and calling it twice in a row is allowed.
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(log.file, nullptr);
    EXPECT_TRUE(log.Close());
}

} // namespace
