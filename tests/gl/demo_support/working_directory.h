#pragma once

// A fresh temporary working directory for one test process, holding copies of the chosen assets:
// the demo reads and writes everything relative to its working directory.

#include "../../support/scratch_directory.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::vector<std::string>& assets) : scratch("demo_test") {
        if (scratch.path.empty())
            throw std::runtime_error("no scratch directory");
        for (const std::string& asset : assets)
            std::filesystem::copy_file(std::filesystem::path(DEMO_ASSETS_DIR) / asset,
                                       scratch.path / asset);
    }

  private:
    ScratchDirectory scratch;
};
