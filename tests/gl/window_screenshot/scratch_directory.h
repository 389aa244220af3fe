/*
 * Moves the process into a new temporary directory for the lifetime of a ScratchDirectory, then
 * returns to the old one and deletes the new one. LogText and names from ScreenshotName are
 * relative, so they refer to that directory only while the object lives.
 */
#pragma once

// A fresh, empty working directory for one test: screenshots and "Error Log.txt" land in the
// working directory.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchDirectory {
  public:
    ScratchDirectory() {
        previous = std::filesystem::current_path();
        // mkdtemp overwrites the six X characters in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "window_test_XXXXXX");
        if (mkdtemp(pattern.data()))
            path = pattern;
        std::filesystem::current_path(path);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        // A test may have taken away write permission, which would stop the removal. The error
        // codes keep this destructor from throwing.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path path;

  private:
    std::filesystem::path previous;
};

// A missing file reads as empty, just like an empty one.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string LogText() {
    return ReadText("Error Log.txt");
}

inline std::string ScreenshotName(int n) {
    char name[32];
    std::snprintf(name, sizeof(name), "screen%03d.tga", n);
    return name;
}
