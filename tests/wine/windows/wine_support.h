#pragma once

// What the Wine suites share: the Windows demo started through scripts/run_windows.sh in the
// harness's working directory, the Linux demo beside it driven the same way, and the Wine server
// ended between runs, since every test has an X server of its own.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../../support/command_run.h"
#include "e2e_harness.h"
#include "tga_picture.h"

namespace wine {

// Where the Windows demo finds the NV extensions: the Linux layer under Wine (through the
// launcher), the layer's own opengl32.dll beside the program, or nowhere (the host's driver
// alone).
enum class Layer { Linux, Windows, None };

// One of the set-ups the tests run the Windows build in.
struct Setup {
    const char* name;
    Layer layer;
    int bits;
};
// The Windows build over the Linux layer, and over the Windows layer at both word sizes.
extern const Setup kLayerSetups[3];
// Test names show the set-up's name.
void PrintTo(const Setup& setup, std::ostream* out);

// The Windows demo under Wine in a set-up, in a fresh working directory holding the assets.
e2e::LaunchOptions WindowsDemo(Layer layer, int bits = 64);
// The Linux demo with the same assets.
e2e::LaunchOptions LinuxDemo();

// Why the layer cannot reach a Wine program in this build (empty when it can): it goes through
// build/bin/nvemu-run, and a sanitized layer needs its runtime loaded first, which Wine's loader
// does not allow.
std::string WhyNoLayer();
// Why the set-up cannot run here (empty when it can): the Linux layer as above; the 32-bit build
// needs Wine's 32-bit side, without which its build is not made.
std::string WhyNot(const Setup& setup);

// Ends every process of the shared prefix (its server, services and desktop process), which would
// otherwise stay tied to the X server of the test that started them.
void EndWineServer();

std::string Joined(const std::vector<std::string>& lines);

using ProgramRun = CommandRun;
// Runs a program (under Wine when its name ends in .exe) in the directory and waits for it.
ProgramRun RunIn(const std::string& directory, const std::string& program,
                 const std::vector<std::string>& arguments);

// A demo driven as the Linux end-to-end tests drive it: keys held until the frame has acted on
// them, with the server's auto-repeat off.
class Demo {
  public:
    explicit Demo(const e2e::LaunchOptions& options);
    ~Demo();

    // The window has appeared and has the focus.
    bool Start();
    // F1, then the picture the frame saved for it.
    Picture Screenshot();
    // F1 while the key is held: the frame that takes the picture has read the key too.
    Picture ScreenshotHolding(unsigned long keysym);
    // Escape held until the program ends; its exit code, -1 when it did not end.
    int Quit();
    std::vector<std::string> Log() const { return e2e::Lines(program->ReadLog()); }

    std::unique_ptr<e2e::Program> program;
    int shots = 0;
};

} // namespace wine
