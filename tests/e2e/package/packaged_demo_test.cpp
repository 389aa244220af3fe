// The demo as the Debian package installs it: started by its installed wrapper, it runs in the
// user's folder with the installed assets, draws, saves a screenshot there on F1 and ends on
// Escape as the built one does.

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PackagedDemo, RunsInTheUsersFolderFromTheInstalledAssets) {
    const fs::path root = PACKAGE_ROOT;
    ASSERT_TRUE(fs::exists(root / "usr/bin/attenuation")) << "the package is not installed";
    char pattern[] = "/tmp/attenuation-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path data = pattern;
    const fs::path work = data / "attenuation";

    e2e::LaunchOptions options;
    options.program = (root / "usr/bin/attenuation").string();
    options.environment = {{"XDG_DATA_HOME", data.string()}, {"ATTENUATION_HOME", ""}};
    {
        e2e::Program program(options);
        program.SetAutoRepeat(false);
        ASSERT_TRUE(program.Started());
        ASSERT_NE(program.WaitForFocusedWindow("Project Template"), 0u) << program.Stderr();
        // Held until the frame has written it: the log is in the user's folder, not the
        // harness's.
        ASSERT_TRUE(program.KeyDown(XK_F1));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(work / "screen000.tga") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        program.KeyUp(XK_F1);
        EXPECT_TRUE(fs::exists(work / "screen000.tga"));
        std::optional<int> code = program.HoldUntilExit(XK_Escape, 20000);
        program.SetAutoRepeat(true);
        ASSERT_TRUE(code.has_value()) << "still running, or ended by signal " << program.Signal();
        EXPECT_EQ(*code, 0) << program.Stderr();
        EXPECT_NE(program.Stderr().find("attenuation: running in " + work.string()),
                  std::string::npos)
            << program.Stderr();
    }
    const std::string log = Read(work / "Error Log.txt");
    for (const char* line :
         {"<-> NV_register_combiners supported!", "<-> Loaded decal.tga correctly.",
          "<-> vertex program.txt loaded correctly", "<-> Saved Screenshot: screen000.tga"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " not in\n" << log;
    EXPECT_EQ(Read(work / "decal.tga"), Read(root / "usr/share/attenuation/decal.tga"));
    fs::remove_all(data);
}

} // namespace
