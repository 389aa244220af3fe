// The Windows build under Wine against the Linux build, both driven by real X input: the log of a
// start-up and an Escape, the end of a run closed by its close box, and the log of a start on a
// driver without the NV extensions.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "wine_support.h"

namespace {

void ExpectSameLines(const std::vector<std::string>& windows,
                     const std::vector<std::string>& linuxLines) {
    EXPECT_EQ(windows.size(), linuxLines.size()) << "Windows:\n"
                                                 << wine::Joined(windows) << "Linux:\n"
                                                 << wine::Joined(linuxLines);
    for (size_t i = 0; i < windows.size() && i < linuxLines.size(); ++i)
        EXPECT_EQ(windows[i], linuxLines[i]) << "line " << i + 1;
}

// Windows writes text files and standard output with "\r\n" line ends: the one difference the
// comparison leaves aside, checked here on every line.
void ExpectWindowsLineEnds(const std::string& text) {
    size_t lines = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lines;
            crlf += i > 0 && text[i - 1] == '\r';
        }
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(crlf, lines);
}

class WineRun : public ::testing::Test {
  protected:
    void SetUp() override {
        e2e::XInput input;
        if (!input.Ok())
            GTEST_SKIP() << "needs an X display with XTEST";
        wine::EndWineServer();
    }
};

// In each set-up that has the NV extensions.
class WineRunWithLayer : public WineRun, public ::testing::WithParamInterface<wine::Setup> {};

TEST_P(WineRunWithLayer, StartUpAndEscapeLogIsTheLinuxBuildsLineForLine) {
    const wine::Setup& setup = GetParam();
    const std::string why = wine::WhyNot(setup);
    if (!why.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> linuxLog;
    {
        wine::Demo demo(wine::LinuxDemo());
        ASSERT_TRUE(demo.Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(demo.Quit(), 0);
        linuxLog = demo.Log();
    }
    wine::Demo demo(wine::WindowsDemo(setup.layer, setup.bits));
    ASSERT_TRUE(demo.Start()) << demo.program->ReadLog() << demo.program->Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(demo.Quit(), 0);

    // Wine's wglUseFontBitmapsA records the space as a 1 x 1 glBitmap without pixels, which Mesa
    // refuses in a list (GL_OUT_OF_MEMORY); the Linux layer compiles it as the bitmap of no size
    // that draws the same (nothing) and moves the same, and the Windows layer makes the glyph
    // lists itself, the space as that bitmap, so no frame reports an error.
    ExpectSameLines(demo.Log(), linuxLog);
    ExpectWindowsLineEnds(demo.program->ReadLog());
    EXPECT_NE(std::find(linuxLog.begin(), linuxLog.end(), "<-> OpenGL Initiation Successful"),
              linuxLog.end())
        << wine::Joined(linuxLog);
    EXPECT_EQ(linuxLog.back(), "<-> Exiting...");
    EXPECT_TRUE(e2e::Lines(demo.program->Stdout()).empty()) << demo.program->Stdout();
}

INSTANTIATE_TEST_SUITE_P(Setups, WineRunWithLayer, ::testing::ValuesIn(wine::kLayerSetups),
                         [](const ::testing::TestParamInfo<wine::Setup>& info) {
                             return std::string(info.param.name);
                         });

// The window manager's close button: Wine turns it into WM_CLOSE as Windows does, and the run ends
// as with Escape.
TEST_F(WineRun, CloseBoxEndsTheRunAsOnLinux) {
    const std::string noLayer = wine::WhyNoLayer();
    if (!noLayer.empty())
        GTEST_SKIP() << noLayer << ": the layer cannot reach Wine";
    std::vector<std::vector<std::string>> logs;
    for (const e2e::LaunchOptions& options :
         {wine::LinuxDemo(), wine::WindowsDemo(wine::Layer::Linux)}) {
        wine::Demo demo(options);
        ASSERT_TRUE(demo.Start());
        const unsigned long window = demo.program->WaitForWindow("Project Template");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        demo.program->RequestClose(window);
        std::optional<int> code = demo.program->WaitForExit(30000);
        ASSERT_TRUE(code.has_value()) << options.program;
        EXPECT_EQ(*code, 0) << options.program;
        logs.push_back(demo.Log());
    }
    ASSERT_GE(logs[1].size(), 7u);
    // From the shutdown on, after the frames' error reports.
    const std::vector<std::string> linuxEnd(logs[0].end() - 7, logs[0].end());
    const std::vector<std::string> windowsEnd(logs[1].end() - 7, logs[1].end());
    EXPECT_EQ(windowsEnd, linuxEnd) << wine::Joined(logs[1]);
    EXPECT_EQ(linuxEnd.back(), "<-> Exiting...");
}

// The host driver has none of the three NV extensions; on Linux the layer's knob takes them away.
TEST_F(WineRun, WithoutTheLayerTheLogNamesWhatIsMissingAsOnLinux) {
    e2e::LaunchOptions linuxOptions = wine::LinuxDemo();
    linuxOptions.environment = {
        {"NVEMU_HIDE_EXTENSIONS",
         "GL_NV_register_combiners,GL_NV_texture_shader,GL_NV_vertex_program"},
        // A sanitized build ends with the context alive, as the demo does after a failed start.
        {"LSAN_OPTIONS", "suppressions=" + std::string(DEMO_E2E_DIR) +
                             "/live_context_at_exit.supp:print_suppressions=0"}};
    e2e::Program linuxRun(linuxOptions);
    ASSERT_TRUE(linuxRun.Started());
    std::optional<int> linuxCode = linuxRun.WaitForExit(30000);
    ASSERT_TRUE(linuxCode.has_value());
    EXPECT_EQ(*linuxCode, 0);

    e2e::Program windowsRun(wine::WindowsDemo(wine::Layer::None));
    ASSERT_TRUE(windowsRun.Started());
    std::optional<int> windowsCode = windowsRun.WaitForExit(60000);
    wine::EndWineServer();
    ASSERT_TRUE(windowsCode.has_value()) << windowsRun.ReadLog();
    EXPECT_EQ(*windowsCode, 0);

    const std::vector<std::string> log = e2e::Lines(windowsRun.ReadLog());
    ExpectSameLines(log, e2e::Lines(linuxRun.ReadLog()));
    ExpectWindowsLineEnds(windowsRun.ReadLog());
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], "<!> NV_register_combiners unsupported!");
    EXPECT_EQ(log.back(), "<!> Demo Initiation failed");
    // The error lines are echoed on standard output.
    ExpectSameLines(e2e::Lines(windowsRun.Stdout()), e2e::Lines(linuxRun.Stdout()));
    ExpectWindowsLineEnds(windowsRun.Stdout());
}

} // namespace
