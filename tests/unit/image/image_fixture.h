#pragma once

// A fixture that runs each test in a fresh temporary working directory (the readers log to
// "Error Log.txt" there), with helpers to write files and read back the log.

#include "image.h"

#include "../../support/scratch_directory.h"
#include "../../support/test_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Parameter names from a case's description.
inline std::string Named(const char* what) {
    return TestNameFrom(what);
}

inline void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 2)
        bytes.resize(at + 2);
    bytes[at] = value & 0xFF;
    bytes[at + 1] = (value >> 8) & 0xFF;
}

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// Element by element: GCC 12's optimiser misreads the bounds of a range insert here.
inline void Append(Bytes& bytes, const Bytes& more) {
    bytes.reserve(bytes.size() + more.size());
    for (unsigned char byte : more)
        bytes.push_back(byte);
}

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(scratch.path.empty()); }

    static void WriteFile(const std::string& name, const Bytes& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static Bytes ReadFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string> LogLines() {
        std::ifstream in("Error Log.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static void ClearLog() { std::filesystem::remove("Error Log.txt"); }

    static Bytes Pixels(const IMAGE& image, std::size_t size) {
        return image.pixels ? Bytes(image.pixels, image.pixels + size) : Bytes();
    }

    // Loads the case's file under `name` and checks the log and all the record was left with.
    static void ExpectRefused(const char* name, const struct Failure& c);

    ScratchDirectory scratch{"imagetest"};
};

// The record's members, for comparing a whole state at once.
struct Record {
    bool hasPixels;
    std::uint32_t bitsPerPixel, width, height, format;
    bool operator==(const Record& other) const {
        return hasPixels == other.hasPixels && bitsPerPixel == other.bitsPerPixel &&
               width == other.width && height == other.height && format == other.format;
    }
};

inline Record RecordOf(const IMAGE& image) {
    return {image.pixels != nullptr, image.bitsPerPixel, image.width, image.height, image.format};
}

inline std::ostream& operator<<(std::ostream& out, const Record& record) {
    return out << "{pixels " << (record.hasPixels ? "set" : "null") << ", bpp "
               << record.bitsPerPixel << ", " << record.width << " x " << record.height
               << ", format " << record.format << "}";
}

// A file a reader refuses: the log it writes and the record it leaves.
struct Failure {
    const char* what;
    Bytes file;
    std::vector<std::string> lines;
    Record record;
};

inline void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.what;
}

inline void ImageTest::ExpectRefused(const char* name, const Failure& c) {
    WriteFile(name, c.file);
    IMAGE image;
    EXPECT_FALSE(image.Load(name));
    EXPECT_EQ(LogLines(), c.lines);
    EXPECT_EQ(RecordOf(image), c.record);
    EXPECT_EQ(image.rowLength, 0u);
}
