/*
 * Builds the launch options for the Windows and Linux demos, drives a started demo through held
 * keys, and runs single programs through a shell. The options go to Demo, whose Start has to
 * succeed before keys are sent. Screenshot then reads each picture from the program's working
 * directory, with shots naming the file to expect. Destroying a Demo ends the program first and
 * the Wine server last, so the next run starts a server of its own.
 */
#include "wine_support.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace wine {

namespace {

const std::string assets = DEMO_ASSETS_DIR;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Single quotes keep the shell from expanding anything, but cannot hold a single quote themselves.
// Each one therefore closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The length is tested first because the unsigned subtraction would wrap for a text shorter than
// the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> Assets() {
    return {assets + "/decal.tga", assets + "/vertex program.txt"};
}

} // namespace

// The tests use each name as a GoogleTest parameter suffix, so it must be unique and free of
// spaces and dashes.
const Setup kLayerSetups[3] = {{"LinuxLayer", Layer::Linux, 64},
                               {"WindowsLayer", Layer::Windows, 64},
                               {"WindowsLayer32", Layer::Windows, 32}};

void PrintTo(const Setup& setup, std::ostream* out) {
    *out << setup.name;
}

e2e::LaunchOptions WindowsDemo(Layer layer, int bits) {
    e2e::LaunchOptions options;
    options.program = RUN_WINDOWS;
    options.arguments = {"--here", layer == Layer::Linux     ? "--linux-layer"
                                   : layer == Layer::Windows ? "--windows-layer"
                                                             : "--without-layer"};
    // The word size reaches the script twice, as this flag and as WINDOWS_BUILD_DIR below; both
    // follow bits and have to agree.
    if (bits == 32)
        options.arguments.push_back("--32");
    options.files = Assets();
    options.environment = {
        {"WINEPREFIX", WINE_PREFIX_DIR},
        {"WINDOWS_BUILD_DIR", bits == 32 ? WINDOWS_BUILD_DIR_32 : WINDOWS_BUILD_DIR},
        {"BUILD_DIR", LINUX_BUILD_DIR},
        {"WINEDEBUG", "-all"}};
    return options;
}

e2e::LaunchOptions LinuxDemo() {
    e2e::LaunchOptions options;
    options.program = LINUX_DEMO;
    options.files = Assets();
    return options;
}

std::string WhyNoLayer() {
#ifdef LAYER_SANITIZED
    return "the layer is built with sanitizers, whose runtime cannot come first in Wine's "
           "processes";
#else
    if (!std::filesystem::exists(LAUNCHER))
        return std::string("the launcher ") + LAUNCHER + " is not built";
    return "";
#endif
}

std::string WhyNot(const Setup& setup) {
    if (setup.layer == Layer::Linux)
        return WhyNoLayer();
    if (setup.bits == 32 &&
        !std::filesystem::exists(std::string(WINDOWS_BUILD_DIR_32) + "/bin/attenuation.exe"))
        return "no 32-bit Windows build (it needs Wine's 32-bit side, wine32)";
    return "";
}

// The ';' makes the wait run even when there was no server to kill. The prefix is repeated because
// a variable set in front of a command holds for that command alone.
void EndWineServer() {
    const std::string prefix = "WINEPREFIX=" + Quoted(WINE_PREFIX_DIR) + " ";
    if (std::system(
            (prefix + "wineserver -k >/dev/null 2>&1; " + prefix + "wineserver -w").c_str()) != 0)
        std::fprintf(stderr, "wineserver -k did not succeed\n");
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

ProgramRun RunIn(const std::string& directory, const std::string& program,
                 const std::vector<std::string>& arguments) {
    // With '&&' a failed cd stops the line, so the program never runs in the wrong directory.
    std::string command = "cd " + Quoted(directory) + " && ";
    if (EndsWith(program, ".exe"))
        command += "WINEPREFIX=" + Quoted(WINE_PREFIX_DIR) + " WINEDEBUG=-all wine ";
    command += Quoted(program);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    command += " 2>/dev/null";
    return RunCommand(command);
}

Demo::Demo(const e2e::LaunchOptions& options) {
    program = std::make_unique<e2e::Program>(options);
    // Keys are held until a frame has acted on them; repeats would act again.
    program->SetAutoRepeat(false);
}

// Auto-repeat is restored through program, so that comes before the reset. Left to the member's
// own destruction, the program would outlive the call to EndWineServer.
Demo::~Demo() {
    program->SetAutoRepeat(true);
    program.reset();
    EndWineServer();
}

bool Demo::Start() {
    return program->Started() && program->WaitForFocusedWindow("Project Template", 60000) != 0;
}

// The third call has shots at 2 and waits for the log line naming screen002.tga, so the line of an
// earlier picture cannot satisfy it. The count also rises after a failed wait, since EXPECT_TRUE
// does not return.
Picture Demo::Screenshot() {
    char name[32];
    std::snprintf(name, sizeof name, "screen%03d.tga", shots);
    // Held until the frame has saved it: Wine's frames can be slow to come.
    EXPECT_TRUE(
        program->HoldUntilLogged(XK_F1, std::string("<-> Saved Screenshot: ") + name, 20000))
        << "no " << name;
    Sleep(150);
    ++shots;
    return Picture::ReadTga(program->WorkingDirectory() + "/" + name);
}

Picture Demo::ScreenshotHolding(unsigned long keysym) {
    program->KeyDown(keysym);
    Picture picture = Screenshot();
    program->KeyUp(keysym);
    return picture;
}

int Demo::Quit() {
    std::optional<int> code = program->HoldUntilExit(XK_Escape, 30000);
    return code ? *code : -1;
}

} // namespace wine
