// The built demo under X, driven by real key presses and drags: what it draws (its own
// screenshots), what it logs, what it prints and how it exits.

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/test_names.h"

#include "e2e_harness.h"
#include "framework_log.h"
#include "private_server.h"
#include "screen_text.h"

namespace {

const std::string title = "Project Template";
const std::string assets = DEMO_ASSETS_DIR;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The text against a pattern in which each # stands for one or more decimal digits.
bool Matches(const std::string& text, const std::string& pattern) {
    size_t t = 0;
    for (char p : pattern) {
        if (p == '#') {
            size_t start = t;
            while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])))
                ++t;
            if (t == start)
                return false;
        } else if (t < text.size() && text[t] == p) {
            ++t;
        } else {
            return false;
        }
    }
    return t == text.size();
}

struct RunSetup {
    // Base names of the demo's assets copied in.
    std::vector<std::string> assets = {"decal.tga", "vertex program.txt"};
    std::vector<std::string> extraFiles;
    std::vector<std::pair<std::string, std::string>> environment;
};

class Demo {
  public:
    explicit Demo(const RunSetup& setup = RunSetup()) {
        e2e::LaunchOptions options;
        options.program = DEMO_PROGRAM;
        for (const std::string& asset : setup.assets)
            options.files.push_back(assets + "/" + asset);
        for (const std::string& file : setup.extraFiles)
            options.files.push_back(file);
        options.environment = setup.environment;
        program = std::make_unique<e2e::Program>(options);
        // Keys are held until the frame has acted on them, which may take long on a loaded
        // machine; repeats would act again.
        program->SetAutoRepeat(false);
    }
    ~Demo() { program->SetAutoRepeat(true); }

    bool Start() { return program->Started() && program->WaitForFocusedWindow(title) != 0; }

    // The picture of a frame that saw the key down: pressed before F1, so the frame that takes
    // the screenshot has read it too, however slow frames are.
    Picture ScreenshotHolding(unsigned long keysym) {
        program->KeyDown(keysym);
        Picture picture = Screenshot();
        program->KeyUp(keysym);
        return picture;
    }

    // F1, then the picture the frame saved for it.
    Picture Screenshot() {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03d.tga", shots);
        // Held until the frame has saved it, however long a frame takes: one file per press.
        EXPECT_TRUE(program->HoldUntilLogged(XK_F1, std::string("<-> Saved Screenshot: ") + name))
            << "no " << name;
        Sleep(150);
        ++shots;
        return Picture::ReadTga(program->WorkingDirectory() + "/" + name);
    }

    int Screenshots() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(program->WorkingDirectory()))
            count += Matches(entry.path().filename().string(), "screen#.tga");
        return count;
    }

    // Escape, then the exit code (-1 when it did not end by itself).
    // A failed ending says what the program wrote to its standard error (a sanitizer's report).
    int Quit() {
        std::optional<int> code = program->HoldUntilExit(XK_Escape, 15000);
        if (code != 0)
            std::cerr << "the demo's standard error:\n" << program->Stderr();
        return code ? *code : -1;
    }

    std::vector<std::string> Log() const { return e2e::Lines(program->ReadLog()); }

    std::unique_ptr<e2e::Program> program;
    int shots = 0;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A file of our own under the base name the demo reads.
std::string MakeFile(const std::string& baseName, const std::string& bytes) {
    static int serial = 0;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("demo_e2e_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / baseName, std::ios::binary) << bytes;
    return (dir / baseName).string();
}

// A run without the demo's own `baseName`, and with a file of `bytes` in its place when
// `present`.
RunSetup ReplacingAsset(const std::string& baseName, bool present, const std::string& bytes) {
    RunSetup setup;
    setup.assets.erase(std::find(setup.assets.begin(), setup.assets.end(), baseName));
    if (present)
        setup.extraFiles.push_back(MakeFile(baseName, bytes));
    return setup;
}

class DemoRun : public ::testing::Test {
  protected:
    void SetUp() override {
        e2e::XInput input;
        if (!input.Ok())
            GTEST_SKIP() << "needs an X display with XTEST";
    }
};

// The whole log of a run with one screenshot: every group in start-up order, nothing else.
TEST_F(DemoRun, WholeRunLogsItsGroupsInOrder) {
    Demo demo;
    ASSERT_TRUE(demo.Start());
    Sleep(300);
    demo.Screenshot();
    ASSERT_EQ(demo.Quit(), 0);

    const std::vector<std::string> expected = e2e::Join({
        e2e::StartUpLog("640, 480", "#, #, #, #", "#", "#"),
        {
            "<-> ARB_multitexture supported!",
            "<-> EXT_texture3D supported!",
            "<-> EXT_texture_edge_clamp supported!",
            "<-> NV_register_combiners supported!",
            "<-> NV_texture_shader supported!",
            "<-> NV_vertex_program supported!",
            "<-> Loading decal.tga in LoadUncompressedTGA()",
            "<-> Loaded decal.tga correctly.",
            "<-> Demo Initiation Successful",
            "<-> vertex program.txt loaded correctly",
            "<-> OpenGL Initiation Successful",
            "<-> Saving screen000.tga",
            "<-> Saved Screenshot: screen000.tga",
        },
        e2e::kShutDownLog,
    });
    std::vector<std::string> log = demo.Log();
    ASSERT_EQ(log.size(), expected.size()) << Joined(log);
    // The bit counts (#) are those of the format the driver chose.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Matches(log[i], expected[i]))
            << "line " << i + 1 << ": \"" << log[i] << "\", expected \"" << expected[i] << "\"";
    // Error lines are echoed on standard output; a clean run has none.
    EXPECT_EQ(demo.program->Stdout().find("<!>"), std::string::npos) << demo.program->Stdout();
}

// The window manager's close button ends the run like Escape does.
TEST_F(DemoRun, CloseBoxEndsTheRunWithExitCodeZero) {
    Demo demo;
    ASSERT_TRUE(demo.Start());
    unsigned long window = demo.program->WaitForWindow(title);
    ASSERT_NE(window, 0ul);
    Sleep(300);
    demo.program->RequestClose(window);
    std::optional<int> code = demo.program->WaitForExit(15000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    std::vector<std::string> log = demo.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "<-> Class unregistered.");
    EXPECT_EQ(log.back(), "<-> Exiting...");
}

// Names by width: "Using Gaussian Texture Attenuation" (34 characters) is longer than
// "Using Pass Through Attenuation" (30), "Using 3D Texture Attenuation" (28) and
// "Using Texture Attenuation" (25), in a fixed-pitch font.
TEST_F(DemoRun, DigitKeysSwitchTechniques) {
    Demo demo;
    ASSERT_TRUE(demo.Start());
    Picture first = demo.Screenshot(); // the start technique, texture attenuation
    Picture gaussian = demo.ScreenshotHolding(XK_4);
    Picture texture = demo.ScreenshotHolding(XK_1);
    Picture passThrough = demo.ScreenshotHolding(XK_2);
    Picture volume = demo.ScreenshotHolding(XK_3);
    Picture gaussianAgain = demo.ScreenshotHolding(XK_4);
    EXPECT_EQ(demo.Quit(), 0);

    EXPECT_TRUE(SameName(first, texture));
    EXPECT_TRUE(SameName(gaussian, gaussianAgain));
    const Picture* distinct[4] = {&texture, &passThrough, &volume, &gaussian};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(SameName(*distinct[i], *distinct[j])) << i << " and " << j;
    int w1 = NameInk(texture).right, w2 = NameInk(passThrough).right, w3 = NameInk(volume).right,
        w4 = NameInk(gaussian).right;
    EXPECT_LT(w1, w3);
    EXPECT_LT(w3, w2);
    EXPECT_LT(w2, w4);
}

TEST_F(DemoRun, KeysOneAndFourHeldTogetherDrawGaussian) {
    Demo demo;
    ASSERT_TRUE(demo.Start());
    Picture gaussian = demo.ScreenshotHolding(XK_4);
    Picture texture = demo.ScreenshotHolding(XK_1);
    demo.program->KeyDown(XK_1);
    Picture both = demo.ScreenshotHolding(XK_4);
    demo.program->KeyUp(XK_1);
    EXPECT_EQ(demo.Quit(), 0);
    EXPECT_FALSE(SameName(gaussian, texture));
    EXPECT_TRUE(SameName(both, gaussian));
}

struct HiddenExtension {
    const char* name;
    const char* value;
    unsigned long key;
    const char* logLine;
};

void PrintTo(const HiddenExtension& c, std::ostream* out) {
    *out << c.name;
}

class WithoutExtension : public DemoRun, public ::testing::WithParamInterface<HiddenExtension> {};

TEST_P(WithoutExtension, ItsKeyDoesNothing) {
    const HiddenExtension& c = GetParam();
    RunSetup setup;
    setup.environment = {{"NVEMU_HIDE_EXTENSIONS", c.value}};
    Demo demo(setup);
    ASSERT_TRUE(demo.Start());
    Picture before = demo.Screenshot();
    Picture after = demo.ScreenshotHolding(c.key);
    Picture gaussian = demo.ScreenshotHolding(XK_4); // the keys themselves do work in this run
    EXPECT_EQ(demo.Quit(), 0);
    EXPECT_TRUE(SameName(before, after));
    EXPECT_FALSE(SameName(before, gaussian));
    std::vector<std::string> log = demo.Log();
    EXPECT_TRUE(Contains(log, c.logLine)) << Joined(log);
    EXPECT_TRUE(Contains(log, "<-> Demo Initiation Successful")) << Joined(log);
}

INSTANTIATE_TEST_SUITE_P(
    DemoRun, WithoutExtension,
    ::testing::Values(HiddenExtension{"texture_shader", "GL_NV_texture_shader", XK_2,
                                      "<!> NV_texture_shader unsupported!"},
                      // A host extension: Mesa keeps this one whatever MESA_EXTENSION_OVERRIDE
                      // says, so the layer's knob takes it out of the string.
                      HiddenExtension{"texture3D", "GL_EXT_texture3D", XK_3,
                                      "<!> EXT_texture3D unsupported!"}),
    NamedAsPrinted());

// The light's sphere is drawn flat in the light colour, so its exact bytes show which one is on.
int PixelsOfColor(const Picture& picture, int r, int g, int b) {
    int count = 0;
    for (int y = 0; y < picture.height - 64; ++y)
        for (int x = 0; x < picture.width; ++x)
            count +=
                picture.At(x, y, 0) == r && picture.At(x, y, 1) == g && picture.At(x, y, 2) == b;
    return count;
}

TEST_F(DemoRun, SpaceCyclesTheFourLightColours) {
    const int colors[4][3] = {{255, 255, 255}, {47, 206, 240}, {254, 48, 18}, {83, 243, 29}};
    Demo demo;
    ASSERT_TRUE(demo.Start());
    const int expected[] = {0, 1, 2, 3, 0};
    for (int step = 0; step < 5; ++step) {
        Picture picture = step > 0 ? demo.ScreenshotHolding(XK_space) : demo.Screenshot();
        for (int color = 0; color < 4; ++color) {
            int count =
                PixelsOfColor(picture, colors[color][0], colors[color][1], colors[color][2]);
            if (color == expected[step])
                EXPECT_GT(count, 100) << "step " << step << ": the sphere in colour " << color;
            else
                EXPECT_LT(count, 5) << "step " << step << ": colour " << color << " shown";
        }
    }
    EXPECT_EQ(demo.Quit(), 0);
}

TEST_F(DemoRun, F1GivesOneFilePerKeyDown) {
    Demo demo;
    ASSERT_TRUE(demo.Start());
    // Held over many frames after the frame saved it.
    demo.program->KeyDown(XK_F1);
    for (int i = 0; i < 100 && demo.Screenshots() == 0; ++i)
        Sleep(50);
    Sleep(400);
    demo.program->KeyUp(XK_F1);
    Sleep(300);
    EXPECT_EQ(demo.Screenshots(), 1);
    demo.shots = 1;
    for (int i = 0; i < 3; ++i)
        demo.Screenshot();
    Sleep(300);
    EXPECT_EQ(demo.Screenshots(), 4);
    EXPECT_EQ(demo.Quit(), 0);
    const std::vector<std::string> log = demo.Log();
    for (int i = 0; i < 4; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "<-> Saved Screenshot: screen%03d.tga", i);
        EXPECT_TRUE(Contains(log, line)) << line;
    }
}

TEST_F(DemoRun, TextLinesSitOnTheirBaselines) {
    Demo demo;
    ASSERT_TRUE(demo.Start());
    Sleep(1200); // past the first second, so the rate shows real digits
    Picture picture = demo.Screenshot();
    EXPECT_EQ(demo.Quit(), 0);

    // Rows are counted from the top edge; a glyph standing on baseline y has its lowest row at
    // y - 1. "FPS: 12.34" has no descenders.
    InkBox rate = FrameRateInk(picture);
    ASSERT_GT(rate.count, 50) << "no blue frame-rate line";
    EXPECT_LE(rate.left, 2);
    EXPECT_EQ(rate.firstGlyphBottom, 27);
    EXPECT_LE(rate.bottom, 27);
    EXPECT_GE(rate.top, 28 - 18);

    InkBox name = NameInk(picture);
    ASSERT_GT(name.count, 50) << "no yellow name line";
    EXPECT_LE(name.left, 2);
    EXPECT_EQ(name.firstGlyphBottom, 47);
    EXPECT_GT(name.bottom, 47) << "the g of \"Using\" reaches below the baseline";
    EXPECT_GE(name.top, 48 - 18);
    EXPECT_GT(name.top, rate.bottom);
}

struct BadDecal {
    const char* name;
    bool present;
    std::string bytes;
    const char* logLine;
};

std::string TgaHeader(int width, int height, int depth) {
    std::string h = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    h += static_cast<char>(width & 0xFF);
    h += static_cast<char>(width >> 8);
    h += static_cast<char>(height & 0xFF);
    h += static_cast<char>(height >> 8);
    h += static_cast<char>(depth);
    h += '\0';
    return h;
}

void PrintTo(const BadDecal& c, std::ostream* out) {
    *out << c.name;
}

class WithBadDecal : public DemoRun, public ::testing::WithParamInterface<BadDecal> {};

TEST_P(WithBadDecal, StartUpGoesOn) {
    const BadDecal& c = GetParam();
    Demo demo(ReplacingAsset("decal.tga", c.present, c.bytes));
    ASSERT_TRUE(demo.Start());
    demo.ScreenshotHolding(XK_4); // frames are still being drawn
    EXPECT_EQ(demo.Quit(), 0);
    std::vector<std::string> log = demo.Log();
    EXPECT_TRUE(Contains(log, c.logLine)) << Joined(log);
    EXPECT_TRUE(Contains(log, "<-> Demo Initiation Successful")) << Joined(log);
    EXPECT_TRUE(Contains(log, "<-> OpenGL Initiation Successful")) << Joined(log);
    EXPECT_EQ(log.back(), "<-> Exiting...");
}

INSTANTIATE_TEST_SUITE_P(
    DemoRun, WithBadDecal,
    ::testing::Values(BadDecal{"missing", false, "", "<!> decal.tga does not exist"},
                      BadDecal{"truncated", true, TgaHeader(256, 256, 24) + std::string(999, 'x'),
                               "<!> Could not read decal.tga image data"},
                      BadDecal{"not_a_tga", true, "this is no picture at all",
                               "<!> decal.tga is not a recognised type of TGA"}),
    NamedAsPrinted());

struct BadProgram {
    const char* name;
    bool present;
    std::string text;
    std::vector<std::string> logLines; // in the log, in this order, before the first frame's
};

void PrintTo(const BadProgram& c, std::ostream* out) {
    *out << c.name;
}

class WithBadVertexProgram : public DemoRun, public ::testing::WithParamInterface<BadProgram> {};

// The count in a "repeated N times" line of the refused draw's error; -1 for any other line.
long RepeatCount(const std::string& line) {
    const std::string start = "<!> OpenGL Error: GL_INVALID_OPERATION repeated ";
    if (line.rfind(start, 0) != 0 || !Matches(line, start + "# times"))
        return -1;
    return std::stol(line.substr(start.size()));
}

// Without a usable program the cube's draw is refused every frame: the error is logged once,
// then only its count, at 10, 100, ... repeats and at shutdown.
TEST_P(WithBadVertexProgram, RunGoesOnAndTheRefusedDrawIsLoggedOnceThenCounted) {
    const BadProgram& c = GetParam();
    Demo demo(ReplacingAsset("vertex program.txt", c.present, c.text));
    ASSERT_TRUE(demo.Start());
    Sleep(800);
    demo.Screenshot();
    Sleep(500);
    EXPECT_EQ(demo.Quit(), 0);

    std::vector<std::string> log = demo.Log();
    const std::string out = demo.program->Stdout();
    size_t at = 0;
    for (const std::string& line : c.logLines) {
        while (at < log.size() && log[at] != line)
            ++at;
        EXPECT_LT(at, log.size()) << "no \"" << line << "\" in order in\n" << Joined(log);
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << "not echoed: " << line;
    }
    EXPECT_TRUE(Contains(log, "<-> OpenGL Initiation Successful")) << Joined(log);

    const std::vector<std::string> report = {"<!> OpenGL Error:", "<!> \tGL_INVALID_OPERATION",
                                             "<!> \tInvalid Operation in current state."};
    const auto first = std::search(log.begin(), log.end(), report.begin(), report.end());
    ASSERT_NE(first, log.end()) << Joined(log);
    EXPECT_EQ(std::count(log.begin(), log.end(), report[0]), 1) << Joined(log);

    // The counts: 10, 100, ... as far as the run went, then the last, just before shutdown.
    std::vector<long> counts;
    size_t lastCount = 0;
    for (size_t i = 0; i < log.size(); ++i)
        if (RepeatCount(log[i]) >= 0) {
            counts.push_back(RepeatCount(log[i]));
            lastCount = i;
        }
    ASSERT_GE(counts.size(), 2u) << "a run of over a second has more than 10 frames\n"
                                 << Joined(log);
    for (size_t i = 0; i + 1 < counts.size(); ++i)
        EXPECT_EQ(counts[i], i == 0 ? 10 : counts[i - 1] * 10) << Joined(log);
    EXPECT_GT(counts.back(), counts[counts.size() - 2]);
    ASSERT_LT(lastCount + 1, log.size());
    EXPECT_EQ(log[lastCount + 1], "") << "the last count comes right before shutdown";
    EXPECT_TRUE(Contains(log, "<-> Saved Screenshot: screen000.tga")) << Joined(log);
    // Standard output has the same error lines, no more.
    size_t echoed = 0;
    for (size_t at = out.find("<!> OpenGL Error:"); at != std::string::npos;
         at = out.find("<!> OpenGL Error:", at + 1))
        ++echoed;
    EXPECT_EQ(echoed, 1 + counts.size()) << out;
}

INSTANTIATE_TEST_SUITE_P(
    DemoRun, WithBadVertexProgram,
    ::testing::Values(
        BadProgram{"missing",
                   false,
                   "",
                   {"<!> Unable to open vertex program",
                    "<!> vertex program.txt: No such file or directory"}},
        BadProgram{"not_parsing",
                   true,
                   "!!VP1.0\nMOV o[HPOS], v[OPOS];\n  FOO R0;\nEND\n",
                   {"<!> Program error at position 32 in vertex program.txt", "",
                    "<!> Program error at line 3, column 3 in vertex program.txt:   FOO R0;"}}),
    NamedAsPrinted());

struct UnitsCase {
    const char* name;
    const char* units;
    bool starts;
};

void PrintTo(const UnitsCase& c, std::ostream* out) {
    *out << c.name << " units";
}

class WithTextureUnits : public DemoRun, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(WithTextureUnits, ThreeAreEnoughTwoAreRefused) {
    const UnitsCase& c = GetParam();
    RunSetup setup;
    setup.environment = {{"NVEMU_MAX_TEXTURE_UNITS", c.units}};
    if (!c.starts)
        setup.environment.push_back(
            {"LSAN_OPTIONS", "suppressions=" + std::string(DEMO_E2E_DIR) +
                                 "/live_context_at_exit.supp:print_suppressions=0"});
    Demo demo(setup);
    ASSERT_TRUE(demo.program->Started());
    if (c.starts) {
        ASSERT_TRUE(demo.Start());
        EXPECT_EQ(demo.Quit(), 0);
        std::vector<std::string> log = demo.Log();
        EXPECT_TRUE(Contains(log, "<-> Demo Initiation Successful")) << Joined(log);
        EXPECT_FALSE(Contains(log, "<!> I require at least 3 texture units")) << Joined(log);
    } else {
        std::optional<int> code = demo.program->WaitForExit(15000);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0);
        std::vector<std::string> log = demo.Log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "<!> I require at least 3 texture units") << Joined(log);
        EXPECT_EQ(log.back(), "<!> Demo Initiation failed");
        EXPECT_TRUE(Contains(log, "<-> NV_vertex_program supported!")) << Joined(log);
    }
}

INSTANTIATE_TEST_SUITE_P(DemoRun, WithTextureUnits,
                         ::testing::Values(UnitsCase{"three", "3", true},
                                           UnitsCase{"two", "2", false}),
                         [](const ::testing::TestParamInfo<UnitsCase>& info) {
                             return std::string(info.param.name);
                         });

// A start without a window or context is a failure: the log says what the window step said,
// standard error says why in one line, and the exit code is not 0.
struct NoContext {
    const char* name;
    enum { NoDisplayVariable, NoServer, ServerWithoutGlx } how;
    const char* stderrLine; // %s: the display's name
    const char* logLine;
};

void PrintTo(const NoContext& c, std::ostream* out) {
    *out << c.name;
}

class WithoutAContext : public ::testing::TestWithParam<NoContext> {};

TEST_P(WithoutAContext, StartFailsWithItsCauseOnStandardError) {
    const NoContext& c = GetParam();
    std::unique_ptr<PrivateServer> server;
    std::string display;
    if (c.how == NoContext::ServerWithoutGlx) {
        server = std::make_unique<PrivateServer>(std::vector<std::string>{"-extension", "GLX"});
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
        display = server->Display();
    } else if (c.how == NoContext::NoServer) {
        // Far above the numbers servers pick for themselves: a stopped server's number may be
        // taken again at once by another test's.
        display = ":64999";
    }
    e2e::LaunchOptions options;
    options.program = DEMO_PROGRAM;
    options.files = {assets + "/decal.tga", assets + "/vertex program.txt"};
    options.environment = {{"DISPLAY", display}};
    e2e::Program program(options);
    ASSERT_TRUE(program.Started());
    const std::optional<int> code = program.WaitForExit(20000);
    ASSERT_TRUE(code.has_value()) << "signal " << program.Signal();
    EXPECT_EQ(*code, 1);

    char line[256];
    std::snprintf(line, sizeof line, c.stderrLine, display.c_str());
    EXPECT_EQ(program.Stderr(), std::string(line) + "\n");
    const std::vector<std::string> log = e2e::Lines(program.ReadLog());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], c.logLine) << Joined(log);
    EXPECT_EQ(log.back(), "<!> Demo Initiation failed");
}

INSTANTIATE_TEST_SUITE_P(
    DemoStart, WithoutAContext,
    ::testing::Values(NoContext{"no_display_variable", NoContext::NoDisplayVariable,
                                "No X display: DISPLAY is not set", "<!> Window Creation Error."},
                      NoContext{"no_server_there", NoContext::NoServer,
                                "Cannot open the X display \"%s\"", "<!> Window Creation Error."},
                      NoContext{"server_without_glx", NoContext::ServerWithoutGlx,
                                "The X display \"%s\" has no GLX extension",
                                "<!> Can't Find a Suitable PixelFormat."}),
    NamedAsPrinted());

struct CommandLine {
    const char* name;
    std::vector<std::string> arguments;
    int code;
    bool usageOnStdout;
    const char* stderrStart;
};

void PrintTo(const CommandLine& c, std::ostream* out) {
    *out << c.name;
}

class WithArguments : public ::testing::TestWithParam<CommandLine> {};

// The only argument is --help: it prints the usage and starts nothing, not even the log.
TEST_P(WithArguments, OnlyHelpIsUnderstoodAndNeitherStartsTheDemo) {
    const CommandLine& c = GetParam();
    e2e::LaunchOptions options;
    options.program = DEMO_PROGRAM;
    options.arguments = c.arguments;
    e2e::Program program(options);
    ASSERT_TRUE(program.Started());
    const std::optional<int> code = program.WaitForExit(10000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, c.code);
    EXPECT_EQ(program.Stdout().rfind("Usage: attenuation [--help]\n", 0) == 0, c.usageOnStdout)
        << program.Stdout();
    if (*c.stderrStart)
        EXPECT_EQ(program.Stderr().rfind(c.stderrStart, 0), 0u) << program.Stderr();
    else
        EXPECT_EQ(program.Stderr(), "");
    EXPECT_FALSE(program.FileExists("Error Log.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    DemoStart, WithArguments,
    ::testing::Values(CommandLine{"help", {"--help"}, 0, true, ""},
                      CommandLine{"short_help", {"-h"}, 0, true, ""},
                      CommandLine{"unknown",
                                  {"--fullscreen"},
                                  2,
                                  false,
                                  "attenuation: unknown argument: --fullscreen\nUsage: "},
                      CommandLine{"help_and_more",
                                  {"--help", "extra"},
                                  2,
                                  false,
                                  "attenuation: unknown argument: --help extra\n"}),
    NamedAsPrinted());

} // namespace
