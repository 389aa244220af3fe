#include "demo_context.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../demo_support/working_directory.h"
#include "extensions.h"
#include "log.h"
#include "window.h"

namespace {

std::unique_ptr<WorkingDirectory> directory;

class ShutdownAtExit : public ::testing::Environment {
  public:
    void TearDown() override {
        if (directory)
            window.Shutdown();
    }
};
::testing::Environment* const shutdownAtExit =
    ::testing::AddGlobalTestEnvironment(new ShutdownAtExit);

} // namespace

void EnsureDemoContext() {
    if (directory)
        return;
    directory = std::make_unique<WorkingDirectory>(std::vector<std::string>{});
    errorLog.Create("Error Log.txt");
    ASSERT_TRUE(window.Init("Project Template", 640, 480, 32, 24, 8, 0));
    SetUpARB_multitexture();
    SetUpEXT_texture3D();
    ASSERT_TRUE(ARB_multitexture_supported);
}
