#pragma once

// The demo's surroundings, made once for a whole test process by the first test that asks: a
// temporary working directory holding copies of the chosen assets, with the error log opened in
// it. When they were made, `shutdown` runs before the process ends, as the end of WinMain runs
// before the process does. Register it with ::testing::AddGlobalTestEnvironment.

#include <gtest/gtest.h>

#include "working_directory.h"

#include "log.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class DemoDirectoryOnce : public ::testing::Environment {
  public:
    DemoDirectoryOnce(std::vector<std::string> assets, void (*shutdown)())
        : assets_(std::move(assets)), shutdown_(shutdown) {}

    // True for the call that made them, false once they exist.
    bool Enter() {
        if (directory_)
            return false;
        directory_ = std::make_unique<WorkingDirectory>(assets_);
        errorLog.Create("Error Log.txt");
        return true;
    }

    void TearDown() override {
        if (directory_)
            shutdown_();
    }

  private:
    std::vector<std::string> assets_;
    void (*shutdown_)();
    std::unique_ptr<WorkingDirectory> directory_;
};

// Registers one for the process and returns it.
inline DemoDirectoryOnce* AddDemoDirectoryOnce(std::vector<std::string> assets,
                                               void (*shutdown)()) {
    auto* once = new DemoDirectoryOnce(std::move(assets), shutdown);
    ::testing::AddGlobalTestEnvironment(once);
    return once;
}
