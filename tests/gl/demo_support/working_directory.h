#pragma once

// A fresh temporary working directory for one test process, holding copies of the chosen assets:
// the demo reads and writes everything relative to its working directory.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::vector<std::string>& assets) {
        previous = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "demo_test_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
        for (const std::string& asset : assets)
            std::filesystem::copy_file(std::filesystem::path(DEMO_ASSETS_DIR) / asset,
                                       path / asset);
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    std::filesystem::path path;

  private:
    std::filesystem::path previous;
};
