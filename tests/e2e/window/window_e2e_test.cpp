/*
 * Starts a window program as a separate process and judges it from outside, by its error log, its
 * standard output, its exit code and the X windows it shows. Most tests go the same way: launch
 * with chosen arguments or environment, wait for the window, wait for the framebuffer bits, end
 * the program by key or close request, then compare the log. The bits come from the program's own
 * output, since they depend on the display, and are put into the expected start-up lines. They
 * also mark the end of Init, so a test that waits for them does not end the program halfway
 * through its start.
 */
#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "e2e_harness.h"
#include "framework_log.h"
#include "private_server.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const char* const program = WINDOW_TEST_PROGRAM;
// The fallback message box carries this title as well as the main window, so a wait for the title
// alone can return either of them. The full-screen tests rely on that to find the box.
const char* const title = "Project Template";

using e2e::Join;

// The fields stand in the order in which the program prints them. A parse that fails can leave
// some of them set and the rest at -1, so use them only after ParseBits has returned true.
struct Bits {
    int red = -1, green = -1, blue = -1, alpha = -1, depth = -1, stencil = -1;
};

// The bits that the program read from its current context with glGetIntegerv.
bool ParseBits(const std::string& output, Bits& bits) {
    // Standard output is read while the program runs, so the line may be missing or cut short.
    // Output that ends after "framebuffer bits: 8 8 8" converts three numbers instead of six and
    // counts as not there yet.
    const size_t at = output.find("framebuffer bits:");
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at, "framebuffer bits: %d %d %d %d %d %d", &bits.red,
                       &bits.green, &bits.blue, &bits.alpha, &bits.depth, &bits.stencil) == 6;
}

// The start-up part of the log for a run with these bits. Width 640 and height 480 become "640,
// 480", and bits of 8, 8, 8, 0 become "8, 8, 8, 0"; the spacing matters because the lines are
// compared as whole strings.
Lines InitLines(const Bits& bits, int width = 640, int height = 480) {
    auto n = [](int value) { return std::to_string(value); };
    return e2e::StartUpLog(n(width) + ", " + n(height),
                           n(bits.red) + ", " + n(bits.green) + ", " + n(bits.blue) + ", " +
                               n(bits.alpha),
                           n(bits.depth), n(bits.stencil));
}

const Lines& shutdownLines = e2e::kShutDownLog;

// What a run left behind, for the message of a failed wait.
std::string Outputs(const e2e::Program& run) {
    return run.ReadLog() + run.Stdout() + run.Stderr();
}

// Polls until the program has printed its framebuffer bits, i.e. Init has returned.
bool WaitForBits(e2e::Program& run, Bits& bits) {
    // 1500 rounds of 10 ms give the program at least 15 seconds. The loop ends early when the
    // process does, so a crash at the start does not cost the full wait.
    for (int i = 0; i < 1500 && run.Running(); ++i) {
        if (ParseBits(run.Stdout(), bits))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Looks once more, because the program may have printed its bits and ended between the last
    // look and the check of Running.
    return ParseBits(run.Stdout(), bits);
}

// The program's window of the given client size (a message box of the same title may still be
// on its way out).
unsigned long WaitForSizedWindow(e2e::Program& run, int width, int height) {
    for (int i = 0; i < 1500 && run.Running(); ++i) {
        for (unsigned long window : run.WindowsOf(run.Pid())) {
            int x, y, w, h;
            // The size tells the main window from a message box with the same title. Geometry
            // comes first because it fills w and h, which hold nothing before that; if it fails
            // they are not read.
            if (run.Geometry(window, x, y, w, h) && w == width && h == height &&
                run.Title(window) == title)
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

e2e::LaunchOptions Options(std::vector<std::string> arguments = {},
                           std::vector<std::pair<std::string, std::string>> environment = {}) {
    e2e::LaunchOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    return options;
}

enum class Ending { Escape, CloseButton };

// Carries only the parameter. The parameterised tests are registered as "Endings/NormalRun", so
// the plain TEST below can use the name NormalRun without a clash of fixtures.
class NormalRun : public testing::TestWithParam<Ending> {};

TEST_P(NormalRun, LogsTheStartAndTheShutdownAndExitsWithZero) {
    e2e::Program run(Options());
    ASSERT_TRUE(run.Started());
    const unsigned long window = run.WaitForFocusedWindow(title);
    ASSERT_NE(window, 0u) << run.Stderr();
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits)) << run.Stdout();

    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(run.Geometry(window, x, y, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    std::optional<int> code;
    // Escape has to be held by keyboard input until the program ends, while the close request goes
    // to the window itself and needs no key. Both ways must give the same exit code and the same
    // log.
    if (GetParam() == Ending::Escape) {
        code = run.HoldUntilExit(XK_Escape, 20000);
    } else {
        run.RequestClose(window);
        code = run.WaitForExit(20000);
    }
    ASSERT_TRUE(code.has_value()) << "signal " << run.Signal() << "\n" << Outputs(run);
    EXPECT_EQ(*code, 0);
    // Compares the whole log, so an extra, missing or reordered line fails the test, blank lines
    // included.
    EXPECT_EQ(e2e::Lines(run.ReadLog()), Join({InitLines(bits), shutdownLines}));
    // Error lines are the only ones echoed, and a clean run has none.
    EXPECT_EQ(run.Stdout().find("<!>"), std::string::npos) << run.Stdout();
}

// GoogleTest finds this overload through the namespace of the type, so it has to stay in the same
// namespace as Ending.
void PrintTo(Ending ending, std::ostream* out) {
    *out << (ending == Ending::Escape ? "Escape" : "CloseButton");
}

INSTANTIATE_TEST_SUITE_P(Endings, NormalRun, testing::Values(Ending::Escape, Ending::CloseButton),
                         NamedAsPrinted());

TEST(NormalRun, TheWindowIsDestroyedOnlyAfterTheQuit) {
    // The close button asks; the window stays until the program shuts down.
    e2e::Program run(Options());
    const unsigned long window = run.WaitForFocusedWindow(title);
    ASSERT_NE(window, 0u);
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits));
    run.RequestClose(window);
    ASSERT_EQ(run.WaitForExit(20000), std::optional<int>(0));
    const Lines log = e2e::Lines(run.ReadLog());
    // The size is unsigned, so without this check a shorter log would make the index below wrap
    // around.
    ASSERT_GE(log.size(), 3u);
    // A clean shutdown ends with the lines for the window, the class and the exit, which puts the
    // window's line third from the end.
    EXPECT_EQ(log[log.size() - 3], "<-> hWnd released.");
}

// One Win32 or WGL call made to fail through WIN32_FAIL, with the log that must follow. The
// closing "Demo Initiation failed" line is left out of expected because the test adds it. The last
// entry must be the error itself, and the list must not be empty, since the test looks for back()
// on standard output.
struct FailureRow {
    const char* knob;
    Lines expected;
    bool classRegistered;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.knob;
}

// The teardown lines shared by the rows in which the class was registered before the failure. They
// are expected even when the window or its device context was never created.
const Lines released = {"<-> Device Context Released.", "<-> hWnd released.",
                        "<-> Class unregistered."};

class InitFailure : public testing::TestWithParam<FailureRow> {};

TEST_P(InitFailure, LogsTheTeardownThenTheReasonAndExitsWithZero) {
    const FailureRow& row = GetParam();
    e2e::Program run(Options({}, {{"WIN32_FAIL", row.knob}}));
    ASSERT_TRUE(run.Started());
    const std::optional<int> code = run.WaitForExit(20000);
    ASSERT_TRUE(code.has_value()) << "signal " << run.Signal() << "\n" << run.Stderr();
    // A failed start still exits with zero, so the code alone cannot tell it from a good run; the
    // log and the output have to.
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(e2e::Lines(run.ReadLog()), Join({row.expected, {"<!> Demo Initiation failed"}}));
    const std::string out = run.Stdout();
    EXPECT_NE(out.find(row.expected.back() + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(row.classRegistered ? "class registered after failure: yes"
                                           : "class registered after failure: no"),
              std::string::npos)
        << out;
}

const Lines upToDC = {"<-> Window Class Registered", "<-> Window Created.", "<-> DC Created"};

// The rows follow the order of the start-up steps, so each expected log reaches as far as the step
// that fails. For wglCreateContext that is three lines up to the device context, two for the pixel
// format, a blank, three of teardown and the error: ten, and eleven with the line the test adds.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, InitFailure,
    testing::Values(
        FailureRow{"RegisterClassA", {"<!> Failed to register the window class"}, false},
        FailureRow{
            "CreateWindowExA",
            Join({{"<-> Window Class Registered", ""}, released, {"<!> Window Creation Error."}}),
            false},
        FailureRow{"GetDC",
                   Join({{"<-> Window Class Registered", "<-> Window Created.", ""},
                         released,
                         {"<!> Can't Create a GL Device context."}}),
                   false},
        FailureRow{"ChoosePixelFormat",
                   Join({upToDC, {""}, released, {"<!> Can't Find a Suitable PixelFormat."}}),
                   false},
        FailureRow{"SetPixelFormat",
                   Join({upToDC,
                         {"<-> Pixel Format Found.", ""},
                         released,
                         {"<!> Can't set the pixelformat."}}),
                   false},
        FailureRow{"wglCreateContext",
                   Join({upToDC,
                         {"<-> Pixel Format Found.", "<-> Pixel Format set.", ""},
                         released,
                         {"<!> Can't create a GL rendering context."}}),
                   false},
        // Making the context current fails, releasing it works.
        FailureRow{"wglMakeCurrent#1",
                   Join({upToDC,
                         {"<-> Pixel Format Found.", "<-> Pixel Format set.",
                          "<-> GL Rendering Context Created.", "", "<-> DC and RC released.",
                          "<-> Rendering Context Released."},
                         released,
                         {"<!> Can't activate the GL rendering context."}}),
                   false},
        FailureRow{"wglMakeCurrent",
                   Join({upToDC,
                         {"<-> Pixel Format Found.", "<-> Pixel Format set.",
                          "<-> GL Rendering Context Created.", "",
                          "<!> Release of DC and RC Failed.", "<-> Rendering Context Released."},
                         released,
                         {"<!> Can't activate the GL rendering context."}}),
                   false}),
    NamedAsPrinted());

// wglMakeCurrent is not in the list of failing calls, so the first release still succeeds; the
// four steps after it each log an error. The exit code stays zero.
TEST(ShutdownFailures, EachIsLoggedAndTheNextStepStillRuns) {
    e2e::Program run(
        Options({}, {{"WIN32_FAIL", "wglDeleteContext,ReleaseDC,DestroyWindow,UnregisterClassA"}}));
    const unsigned long window = run.WaitForFocusedWindow(title);
    ASSERT_NE(window, 0u);
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits));
    ASSERT_EQ(run.HoldUntilExit(XK_Escape, 20000), std::optional<int>(0)) << Outputs(run);
    EXPECT_EQ(e2e::Lines(run.ReadLog()),
              Join({InitLines(bits),
                    {"", "<-> DC and RC released.", "<!> Release Rendering Context Failed.",
                     "<!> Release of Device Context Failed.", "<!> Could not release hWnd",
                     "<!> Could Not Unregister Class.", "<-> Exiting..."}}));
}

// Full screen on a server whose mode cannot change: only the current mode is accepted.
TEST(Fullscreen, DecliningTheFallbackEndsInitAndLeavesTheClassRegistered) {
    e2e::Program run(Options({"fullscreen=1"}));
    // This is the message box, not the main window, which does not exist yet.
    const unsigned long box = run.WaitForFocusedWindow(title);
    ASSERT_NE(box, 0u);
    ASSERT_TRUE(run.KeyTap(XK_n));
    ASSERT_EQ(run.WaitForExit(20000), std::optional<int>(0));
    // Unlike the InitFailure rows, this log has no teardown lines. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(e2e::Lines(run.ReadLog()),
              (Lines{"<-> Window Class Registered",
                     "<!> Program Closed, As Fullscreen Mode Not Supported.",
                     "<!> Demo Initiation failed"}));
    EXPECT_NE(run.Stdout().find("class registered after failure: yes"), std::string::npos)
        << run.Stdout();
}

TEST(Fullscreen, AcceptingTheFallbackRunsWindowed) {
    e2e::Program run(Options({"fullscreen=1"}));
    const unsigned long box = run.WaitForFocusedWindow(title);
    ASSERT_NE(box, 0u);
    int x, y, width, height;
    ASSERT_TRUE(run.Geometry(box, x, y, width, height));
    // Makes sure that the box cannot pass for the main window, which is picked out by this very
    // size below.
    EXPECT_FALSE(width == 640 && height == 480);
    ASSERT_TRUE(run.KeyTap(XK_Return)) << "Yes is the default button";
    const unsigned long window = WaitForSizedWindow(run, 640, 480);
    ASSERT_NE(window, 0u);
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits));
    EXPECT_NE(run.Stdout().find("fullscreen: no"), std::string::npos);
    // The window appears after the box has taken the focus and may not get it back by itself.
    // Escape goes to the focused window, so the test sets the focus if it has not come within two
    // seconds.
    if (!run.WaitForFocus(window, 2000))
        run.Focus(window);
    ASSERT_EQ(run.HoldUntilExit(XK_Escape, 20000), std::optional<int>(0)) << Outputs(run);
    EXPECT_EQ(e2e::Lines(run.ReadLog()), Join({InitLines(bits), shutdownLines}));
}

// Reads the screen size from the server and asks for just that mode, so the test does not depend
// on a fixed resolution. On an 800 by 600 screen the arguments are width=800 and height=600, and
// the log must say "800, 600".
TEST(Fullscreen, TheCurrentModeIsAcceptedAndTheWindowCoversTheScreen) {
    e2e::XInput probe;
    ASSERT_NE(probe.XDisplay(), nullptr);
    const int screenWidth = DisplayWidth(probe.XDisplay(), DefaultScreen(probe.XDisplay()));
    const int screenHeight = DisplayHeight(probe.XDisplay(), DefaultScreen(probe.XDisplay()));
    e2e::Program run(Options({"fullscreen=1", "width=" + std::to_string(screenWidth),
                              "height=" + std::to_string(screenHeight)}));
    const unsigned long window = run.WaitForFocusedWindow(title);
    ASSERT_NE(window, 0u);
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits));
    EXPECT_NE(run.Stdout().find("fullscreen: yes"), std::string::npos);
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(run.Geometry(window, x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
    ASSERT_EQ(run.HoldUntilExit(XK_Escape, 20000), std::optional<int>(0)) << Outputs(run);
    EXPECT_EQ(e2e::Lines(run.ReadLog()),
              Join({InitLines(bits, screenWidth, screenHeight), shutdownLines}));
}

TEST(Fullscreen, AnsweringNoToTheQuestionRunsWindowed) {
    e2e::Program run(Options({"fullscreen=2"}));
    // Here the program asks before it tries full screen, in a box with a title of its own.
    const unsigned long box = run.WaitForFocusedWindow("Start FullScreen");
    ASSERT_NE(box, 0u);
    ASSERT_TRUE(run.KeyTap(XK_n));
    const unsigned long window = WaitForSizedWindow(run, 640, 480);
    ASSERT_NE(window, 0u);
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits));
    EXPECT_NE(run.Stdout().find("fullscreen: no"), std::string::npos);
    run.RequestClose(window);
    ASSERT_EQ(run.WaitForExit(20000), std::optional<int>(0));
    // Neither the question nor the answer leaves a line, so the log equals that of a plain
    // windowed run.
    EXPECT_EQ(e2e::Lines(run.ReadLog()), Join({InitLines(bits), shutdownLines}));
}

TEST(LostServer, IsReportedAndEndsTheProgramInsteadOfHangingOrCrashing) {
    // A server of its own, because stopping the shared display would take it from the other tests
    // too. It is declared before the program and so outlives it if an assertion leaves the test
    // early.
    PrivateServer server;
    ASSERT_FALSE(server.Display().empty());
    e2e::Program run(Options({}, {{"DISPLAY", server.Display()}}));
    Bits bits;
    ASSERT_TRUE(WaitForBits(run, bits)) << run.Stderr();
    // Stop waits for the server process to end, so the connection is already gone when the wait
    // for the program begins.
    server.Stop();
    const std::optional<int> code = run.WaitForExit(20000);
    // No value means that the program hung or was killed by a signal; a reported loss must end in
    // an ordinary exit with a code other than zero.
    ASSERT_TRUE(code.has_value()) << "signal " << run.Signal();
    EXPECT_NE(*code, 0);
    EXPECT_NE(run.Stderr().find("X connection to the display was lost"), std::string::npos)
        << run.Stderr();
}

} // namespace
