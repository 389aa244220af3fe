// imgtool.exe under Wine against the Linux imgtool: the same bytes from the same pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wine_support.h"

namespace {

namespace fs = std::filesystem;

// One case of the suite. The name becomes the end of the test's name, so it may hold only letters,
// digits and underscores. The file is a bare name inside the test's directory and must match the
// output that ends the convert list.
struct Conversion {
    const char* name;
    const char* file;
    // ImageMagick arguments that make it from the decal, the output last; empty: the decal itself.
    std::vector<std::string> convert;
};

void PrintTo(const Conversion& c, std::ostream* out) {
    *out << c.name;
}

// Reads the bytes unchanged, with no line-end translation. A file that cannot be opened gives an
// empty string rather than an error, so callers have to check the size.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ImgtoolUnderWine : public ::testing::TestWithParam<Conversion> {
  protected:
    void SetUp() override {
        // The process id keeps runs going on at the same time apart. Cases within one process
        // share the path, so each relies on TearDown having emptied it.
        directory = fs::temp_directory_path() / ("wine_imgtool_" + std::to_string(getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so the Wine server
        // is ended even when a file cannot be removed.
        std::error_code ignored;
        fs::remove_all(directory, ignored);
        wine::EndWineServer();
    }
    fs::path directory;
};

TEST_P(ImgtoolUnderWine, TotgaAndInfoGiveTheLinuxOutput) {
    const Conversion& c = GetParam();
    const std::string decal = std::string(DEMO_ASSETS_DIR) + "/decal.tga";
    if (c.convert.empty()) {
        fs::copy_file(decal, directory / c.file);
    } else {
        std::vector<std::string> arguments = {decal};
        // The input goes before the options and the output: for rle_tga the command becomes
        // convert, the decal, -compress RLE rle.tga.
        arguments.insert(arguments.end(), c.convert.begin(), c.convert.end());
        wine::ProgramRun made = wine::RunIn(directory.string(), "/usr/bin/convert", arguments);
        // 127 is the shell's status for a command it cannot find. Other failures of the conversion
        // fail the test instead of skipping it.
        if (made.status == 127)
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        ASSERT_EQ(made.status, 0) << "convert " << c.name;
    }

    const std::string windowsTool = std::string(WINDOWS_BUILD_DIR) + "/bin/imgtool.exe";
    // Both tools get the same relative name, resolved in the directory RunIn changes to, so a path
    // cannot make their output differ.
    wine::ProgramRun linuxInfo = wine::RunIn(directory.string(), LINUX_IMGTOOL, {"info", c.file});
    wine::ProgramRun windowsInfo = wine::RunIn(directory.string(), windowsTool, {"info", c.file});
    // The Linux run is the reference, so its failure ends the test; a Windows failure is recorded
    // and the checks go on.
    ASSERT_EQ(linuxInfo.status, 0) << linuxInfo.output;
    EXPECT_EQ(windowsInfo.status, 0);
    EXPECT_EQ(e2e::Lines(windowsInfo.output), e2e::Lines(linuxInfo.output));

    wine::ProgramRun linuxRun =
        wine::RunIn(directory.string(), LINUX_IMGTOOL, {"totga", c.file, "linux.tga"});
    wine::ProgramRun windowsRun =
        wine::RunIn(directory.string(), windowsTool, {"totga", c.file, "windows.tga"});
    ASSERT_EQ(linuxRun.status, 0);
    EXPECT_EQ(windowsRun.status, 0);
    const std::string expected = Contents(directory / "linux.tga");
    // A TGA header alone takes 18 bytes. This also keeps two missing files, both read as empty,
    // from passing as equal.
    ASSERT_GT(expected.size(), 18u);
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the binary
    // contents.
    EXPECT_TRUE(Contents(directory / "windows.tga") == expected)
        << "windows.tga differs from linux.tga (" << expected.size() << " bytes)";
    EXPECT_FALSE(fs::exists(directory / "Error Log.txt"));
}

// Odd widths give the BMP rows their pad bytes; the palette and run-length readers get theirs.
INSTANTIATE_TEST_SUITE_P(
    Images, ImgtoolUnderWine,
    ::testing::Values(Conversion{"decal_tga", "decal.tga", {}},
                      Conversion{"rle_tga", "rle.tga", {"-compress", "RLE", "rle.tga"}},
                      Conversion{
                          "bmp24_odd_width",
                          "odd.bmp",
                          {"-crop", "37x23+5+7", "+repage", "-type", "TrueColor", "BMP3:odd.bmp"}},
                      Conversion{"bmp8",
                                 "palette.bmp",
                                 {"-crop", "45x30+0+0", "+repage", "-colors", "200", "-type",
                                  "Palette", "BMP3:palette.bmp"}},
                      Conversion{"pcx",
                                 "decal.pcx",
                                 {"-crop", "33x20+3+3", "+repage", "-colors", "256", "-type",
                                  "Palette", "decal.pcx"}}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

} // namespace
