#pragma once

// A fresh, empty working directory for as long as the object lives: the code under test reads
// and writes its files ("Error Log.txt", screenshots, the demo's assets) in the working
// directory. The directory is made under $TMPDIR (else /tmp) and removed afterwards with all
// it holds, even what a test made read-only; the previous working directory comes back.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchDirectory {
  public:
    explicit ScratchDirectory(const char* prefix = "test") {
        std::error_code error;
        previous = std::filesystem::current_path(error);
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / (std::string(prefix) + "_XXXXXX"))
                .string();
        if (!mkdtemp(pattern.data()))
            return;
        std::filesystem::current_path(pattern, error);
        if (error)
            std::filesystem::remove(pattern, error);
        else
            path = pattern;
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        if (path.empty())
            return;
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    // Empty when no directory could be made or entered; the working directory is then unchanged.
    std::filesystem::path path;

  private:
    std::filesystem::path previous;
};
