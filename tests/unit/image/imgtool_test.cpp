// The image tool, run as a program in a temporary working directory.

#include "image_fixture.h"

#include "../../support/command_run.h"

namespace {

using ToolRun = CommandRun;

// The "2>&1" folds the tool's standard error into its standard output, so the messages of a
// failing run can be compared as well. The arguments go into the command line unquoted, so a file
// name with a space in it would be split in two.
ToolRun Tool(const std::string& arguments) {
    return RunCommand(std::string(IMGTOOL_PATH) + " " + arguments + " 2>&1");
}

// An 18-byte header for an uncompressed (type 2), 32-bit picture with descriptor 0, which puts the
// bottom row first. Sizes are stored low byte first: a width of 300 becomes 44, 1.
Bytes TgaHeader(std::uint16_t width, std::uint16_t height) {
    return {0,
            0,
            2,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            32,
            0};
}

// The caller supplies the data with its row padding already in place. Offset 10 holds where the
// pixels start: 54 without a palette, 1078 with the 1024-byte one.
Bytes Bmp(std::uint16_t bitCount, std::uint32_t width, std::uint32_t height, const Bytes& palette,
          const Bytes& data) {
    Bytes file = {'B', 'M'};
    Put32(file, 10, 54 + palette.size());
    Put32(file, 14, 40);
    Put32(file, 18, width);
    Put32(file, 22, height);
    Put16(file, 26, 1);
    Put16(file, 28, bitCount);
    // Completes the 54-byte header, and must come before the palette is appended so that the
    // palette starts at byte 54.
    file.resize(54, 0);
    Append(file, palette);
    Append(file, data);
    return file;
}

// The ending of name picks the reader. The text in what becomes the test's name unchanged, so it
// may hold only letters, digits and underscores.
struct Conversion {
    const char* what;
    const char* name;
    Bytes input;
    Bytes output; // the whole TGA expected
};

void PrintTo(const Conversion& c, std::ostream* out) {
    *out << c.what;
}

class ToTgaTest : public ImageTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(ToTgaTest, WritesExactlyWidthByHeightBgraPixels) {
    const Conversion& c = GetParam();
    WriteFile(c.name, c.input);
    ToolRun run = Tool(std::string("totga ") + c.name + " out.tga");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile("out.tga"), c.output);
    EXPECT_FALSE(std::filesystem::exists("Error Log.txt"));

    // Loading the output again shows that IMAGE accepts what the tool wrote. Width and height come
    // from the image itself, so the sizes are pinned by the byte comparison above; 0x1908 is
    // GL_RGBA.
    IMAGE image;
    ASSERT_TRUE(image.Load("out.tga"));
    EXPECT_EQ(RecordOf(image), (Record{true, 32, image.width, image.height, 0x1908}));
}

Bytes With(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}

// The fourth byte of each entry stays 0 while the expected pixels have alpha 255, so alpha must
// not be taken from the palette. Index 5 becomes 5, 6, 7, 255.
Bytes EightBitPalette() {
    Bytes palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        palette[4 * i] = std::uint8_t(i);         // blue
        palette[4 * i + 1] = std::uint8_t(i + 1); // green
        palette[4 * i + 2] = std::uint8_t(i + 2); // red
    }
    return palette;
}

Bytes Pcx() {
    Bytes file(128, 0);
    file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;
    Put16(file, 8, 1);  // xmax: width 2
    Put16(file, 10, 1); // ymax: height 2
    // Values below 0xC0 stand for themselves in PCX, so these are four single pixels: 1, 2 on top
    // and 3, 4 below.
    Append(file, {1, 2, 3, 4});
    file.push_back(12);
    // Entry 3 is red 30, green 3, blue 252, and so comes out as 252, 3, 30, 255.
    for (int i = 0; i < 256; ++i)
        Append(file, {std::uint8_t(10 * i), std::uint8_t(i), std::uint8_t(255 - i)});
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ToTgaTest,
    ::testing::Values(
        // 24-bit, width 5: each file row has one pad byte, which must not reach the output.
        Conversion{
            "bmp24", "in.bmp",
            Bmp(24, 5, 2, {}, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 0xEE,
                               21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0xEE}),
            With(TgaHeader(5, 2), {1,  2,   3,  255, 4,  5,   6,  255, 7,  8,   9,  255, 10, 11,
                                   12, 255, 13, 14,  15, 255, 21, 22,  23, 255, 24, 25,  26, 255,
                                   27, 28,  29, 255, 30, 31,  32, 255, 33, 34,  35, 255})},
        // 8-bit, width 5: the three pad indices of each row make pixels that are dropped.
        Conversion{
            "bmp8", "in.bmp",
            Bmp(8, 5, 2, EightBitPalette(), {1, 2, 3, 4, 5, 9, 9, 9, 6, 7, 8, 9, 10, 9, 9, 9}),
            With(TgaHeader(5, 2),
                 {1, 2, 3, 255, 2, 3, 4, 255, 3, 4, 5,  255, 4, 5,  6,  255, 5,  6,  7,  255,
                  6, 7, 8, 255, 7, 8, 9, 255, 8, 9, 10, 255, 9, 10, 11, 255, 10, 11, 12, 255})},
        // PCX: the top row comes first in the file and last in the output.
        Conversion{"pcx", "in.pcx", Pcx(),
                   With(TgaHeader(2, 2),
                        {252, 3, 30, 255, 251, 4, 40, 255, 254, 1, 10, 255, 253, 2, 20, 255})},
        // 32-bit TGA: alpha kept.
        Conversion{
            "tga32", "in.tga",
            With({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8}, {1, 2, 3, 4, 5, 6, 7, 8}),
            With(TgaHeader(2, 1), {1, 2, 3, 4, 5, 6, 7, 8})}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ImageTest, InfoPrintsTheRecord) {
    // A row of five 24-bit pixels takes 15 bytes and is padded to 16, so two rows make the 32
    // bytes reported: the count includes padding.
    WriteFile("in.bmp", Bmp(24, 5, 2, {}, Bytes(32, 0)));
    ToolRun run = Tool("info in.bmp");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "width: 5\nheight: 2\nbits per pixel: 24\nformat: GL_RGB (6407)\nbytes: 32\n");
    EXPECT_FALSE(std::filesystem::exists("Error Log.txt"));
}

TEST_F(ImageTest, FailedLoadPrintsTheReadersErrorsAndFails) {
    // The tool is given a relative name, but the expected message holds the full path.
    const std::string absolute = (scratch.path / "missing.pcx").string();
    for (const char* arguments : {"info missing.pcx", "totga missing.pcx out.tga"}) {
        SCOPED_TRACE(arguments);
        ToolRun run = Tool(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "<!> Unable to open " + absolute + "\n");
        EXPECT_FALSE(std::filesystem::exists("out.tga"));
        EXPECT_FALSE(std::filesystem::exists("Error Log.txt"));
    }
    // An unknown command ends with status 2, apart from the 1 of a failed load.
    ToolRun usage = Tool("convert a b");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.output.find("usage: imgtool info FILE"), std::string::npos);
}

// The PNG is read back by a reader nobody here wrote (ImageMagick, through libpng and zlib,
// which check every chunk's CRC and the stream's checksum): the colours of each pixel, top row
// first, and no alpha.
struct PngCase {
    const char* what;
    Bytes tga;
    std::string rgbTopFirst;
};

void PrintTo(const PngCase& c, std::ostream* out) {
    *out << c.what;
}

class ToPngTest : public ImageTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(ToPngTest, AnotherReaderSeesTheColoursTopRowFirst) {
    if (RunCommand("command -v convert >/dev/null").status != 0)
        GTEST_SKIP() << "needs ImageMagick's convert to read the PNG back";
    const PngCase& c = GetParam();
    WriteFile("in.tga", c.tga);
    ToolRun run = Tool("topng in.tga out.png");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("Error Log.txt"));
    const CommandRun channels = RunCommand("identify -format '%[channels]' out.png");
    EXPECT_EQ(channels.output, "srgb") << "no alpha channel";
    const CommandRun back = RunCommand("convert out.png -depth 8 rgb:- 2>&1");
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(back.output, c.rgbTopFirst);

    // The same picture gives the same bytes: no time or other varying field.
    ToolRun again = Tool("topng in.tga again.png");
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(ReadFile("again.png"), ReadFile("out.png"));
}

// A 32-bit TGA of `width` x `height`, rows bottom-up, pixel (x, y from the top) of colour
// (x, y, x + y) and alpha 0 as the demo's frame leaves it; and its RGB, top row first.
PngCase Pattern(const char* what, std::uint16_t width, std::uint16_t height) {
    Bytes tga = TgaHeader(width, height);
    std::string rgb;
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < width; ++x)
            Append(tga, {std::uint8_t(x + row), std::uint8_t(row), std::uint8_t(x), 0});
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            rgb += {char(x), char(row), char(x + row)};
    return PngCase{what, tga, rgb};
}

INSTANTIATE_TEST_SUITE_P(Pictures, ToPngTest,
                         ::testing::Values(Pattern("one_pixel", 1, 1), Pattern("two_rows", 3, 2),
                                           // Over 65535 bytes of rows: more than one stored block.
                                           Pattern("several_blocks", 200, 120)),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ImageTest, ToPngOfAnUnreadablePictureWritesNothing) {
    ToolRun run = Tool("topng missing.tga out.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists("out.png"));
    WriteFile("in.tga", Pattern("", 2, 2).tga);
    run = Tool("topng in.tga /nonexistent/dir/out.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("imgtool: cannot write /nonexistent/dir/out.png"), std::string::npos)
        << run.output;
}

} // namespace
