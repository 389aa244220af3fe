#pragma once

// Reading back what a test's scratch working directory holds: screenshots and "Error Log.txt"
// land in the working directory.

#include "../../support/scratch_directory.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
