// The harness on plain programs, without a display.

#include <gtest/gtest.h>

#include "e2e_harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The script goes over as one argument after -c, so the shell itself does the quoting,
// redirections and exit status that the tests rely on.
e2e::LaunchOptions Shell(const std::string& script) {
    e2e::LaunchOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

TEST(Harness, RunsInAFreshDirectoryWithCopiedFilesAndCapturesBothStreams) {
    const std::string source = testing::TempDir() + "harness input.txt";
    std::ofstream(source) << "copied contents\n";
    // The count goes through n because the redirection would otherwise create count.txt before ls
    // ran and be counted too. A result of 1 also shows that the captured streams are not kept in
    // the working directory.
    e2e::LaunchOptions options =
        Shell("cat 'harness input.txt'; echo \"$HARNESS_VALUE\"; echo oops >&2; "
              "n=$(ls | wc -l); echo $n > count.txt; printf 'line one\\r\\nline two' > 'Error "
              "Log.txt'; exit 3");
    options.files = {source};
    options.environment = {{"HARNESS_VALUE", "from the test"}};
    e2e::Program run(options);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.WaitForExit(10000), std::optional<int>(3));
    EXPECT_EQ(run.Stdout(), "copied contents\nfrom the test\n");
    EXPECT_EQ(run.Stderr(), "oops\n");
    // Only the copied file was there when the program looked.
    EXPECT_EQ(run.ReadFile("count.txt"), "1\n");
    EXPECT_TRUE(run.FileExists("harness input.txt"));
    EXPECT_FALSE(run.FileExists("missing.txt"));
    // The script wrote a carriage return and line feed after the first line and nothing after the
    // second; both must come out bare.
    EXPECT_EQ(e2e::Lines(run.ReadLog()), (std::vector<std::string>{"line one", "line two"}));
    std::remove(source.c_str());
}

TEST(Harness, ReplacesInheritedVariables) {
    // Set in the test's own process, so that the child would inherit this value if the option did
    // not win.
    setenv("HARNESS_REPLACED", "inherited", 1);
    e2e::LaunchOptions options = Shell("echo \"$HARNESS_REPLACED\"");
    options.environment = {{"HARNESS_REPLACED", "replaced"}};
    e2e::Program run(options);
    EXPECT_EQ(run.WaitForExit(10000), std::optional<int>(0));
    EXPECT_EQ(run.Stdout(), "replaced\n");
}

TEST(Harness, ATimeoutLeavesTheProgramRunningAndTheDestructorEndsIt) {
    std::string directory;
    {
        e2e::Program run(Shell("sleep 30"));
        EXPECT_FALSE(run.WaitForExit(100).has_value());
        EXPECT_TRUE(run.Running());
        // Copied out because the directory is checked after run has been destroyed.
        directory = run.WorkingDirectory();
        run.Kill();
        EXPECT_FALSE(run.Running());
        // Empty again, but now because a signal ended the program; Signal() tells this from the
        // timeout above.
        EXPECT_FALSE(run.WaitForExit(100).has_value());
        EXPECT_EQ(run.Signal(), 9);
    }
    EXPECT_FALSE(std::ifstream(directory).good());
}

TEST(Harness, AProgramThatCannotStartEndsWith127) {
    e2e::LaunchOptions options;
    options.program = "/nonexistent/program";
    e2e::Program run(options);
    // A failed launch is seen through the exit code, 127 being what a shell gives for a command it
    // cannot find.
    EXPECT_EQ(run.WaitForExit(10000), std::optional<int>(127));
}

TEST(Harness, LinesDropLineEndsButKeepEmptyLines) {
    EXPECT_EQ(e2e::Lines(""), std::vector<std::string>{});
    EXPECT_EQ(e2e::Lines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(e2e::Lines("a\r\nb"), (std::vector<std::string>{"a", "b"}));
    // One line end makes one empty line, while the empty text above has no line at all.
    EXPECT_EQ(e2e::Lines("\n"), std::vector<std::string>{""});
}

} // namespace
