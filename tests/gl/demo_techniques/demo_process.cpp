#include "demo_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "../demo_support/working_directory.h"
#include "demo.h"
#include "window.h"
#include "log.h"

namespace {
std::unique_ptr<WorkingDirectory> directory;
std::unique_ptr<Picture> decal;

// The end of the run, as WinMain ends it: the window and its context go before the process does.
class DemoShutdownAtExit : public ::testing::Environment {
  public:
    void TearDown() override {
        if (directory)
            DemoShutdown();
    }
};
::testing::Environment* const shutdownAtExit =
    ::testing::AddGlobalTestEnvironment(new DemoShutdownAtExit);
} // namespace

void StartDemoOnce() {
    if (directory)
        return;
    directory = std::make_unique<WorkingDirectory>(
        std::vector<std::string>{"decal.tga", "vertex program.txt"});
    errorLog.Create("Error Log.txt");
    ASSERT_TRUE(DemoInit());
    ASSERT_TRUE(GLInit());
    ASSERT_TRUE(NV_texture_shader_supported && EXT_texture3D_supported)
        << "every technique must be selectable here";
    sphereList = glGenLists(1);
    glNewList(sphereList, GL_COMPILE);
    glEndList();
    decal = std::make_unique<Picture>(Picture::ReadTga("decal.tga"));
}

const Picture* StartedDecal() {
    return decal.get();
}

std::string LogText() {
    std::ifstream in("Error Log.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
