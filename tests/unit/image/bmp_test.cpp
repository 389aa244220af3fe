/*
 * Builds small BMP files byte by byte, writes them into the scratch directory, loads them through
 * IMAGE and compares the result with expectations worked out by hand. Bmp lays out the file,
 * Palette supplies the 8-bit colours, and Through turns indices into the red, green, blue bytes a
 * load should give. Tests that load share one pattern: write, load, then compare some of log,
 * record, row length and pixels. Malformed files go through ExpectRefused, which also pins what
 * the record holds after a refusal.
 */
#include "image_fixture.h"

#include <GL/gl.h>

namespace {

// Header settings that vary between tests; the defaults describe an uncompressed file with a
// 40-byte info header and its pixels right behind the palette.
struct Layout {
    std::uint32_t infoSize = 40;
    std::uint32_t compression = 0;
    std::size_t gap = 0; // bytes between the palette and the pixel data
};

// Takes width and height unsigned, so a negative size is passed as its two's complement. The data
// is appended untouched: the caller supplies the pad bytes of each row, and may supply too little
// data on purpose.
Bytes Bmp(std::uint16_t bitCount, std::uint32_t width, std::uint32_t height, const Bytes& palette,
          const Bytes& data, Layout layout = {}) {
    Bytes file = {'B', 'M'};
    // Put32 grows the vector as it writes, so these three calls extend the file from 2 to exactly
    // 14 bytes and the info header then lands at offset 14.
    Put32(file, 2, 0);
    Put32(file, 6, 0);
    // Offset of the pixel data from the start of the file. With the default layout and a 1024-byte
    // palette it is 14 + 40 + 1024 = 1078.
    Put32(file, 10, 14 + layout.infoSize + palette.size() + layout.gap);
    // Fields not set below stay zero. The header has to be at least 20 bytes long, or the writes
    // below would grow it past the size it states.
    Bytes info(layout.infoSize, 0);
    Put32(info, 0, layout.infoSize);
    Put32(info, 4, width);
    Put32(info, 8, height);
    Put16(info, 12, 1);
    Put16(info, 14, bitCount);
    Put32(info, 16, layout.compression);
    Append(file, info);
    Append(file, palette);
    // Non-zero filler, so a reader that ignores the offset and starts behind the palette picks up
    // visibly wrong pixels.
    Append(file, Bytes(layout.gap, 0x77));
    Append(file, data);
    return file;
}

// Entry i is stored blue i, green 255 - i, red 5i, reserved 0xEE.
Bytes Palette() {
    Bytes palette;
    // The casts wrap modulo 256: entry 200 is stored as 200, 55, 232, 0xEE, since 5 * 200 = 1000
    // leaves 232. Entry 0 is pure green, not black, which lets tests tell "entry 0" from "zeroed
    // memory".
    for (int i = 0; i < 256; ++i)
        Append(palette, {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(5 * i), 0xEE});
    return palette;
}

// Mirrors Palette in output order, red first; index 9 gives 45, 246, 9. Change both together.
Bytes Colour(int index) {
    return {std::uint8_t(5 * index), std::uint8_t(255 - index), std::uint8_t(index)};
}

// Gives three bytes per index, pad indices included if the caller passes them.
Bytes Through(const Bytes& indices) {
    Bytes out;
    for (std::uint8_t index : indices)
        Append(out, Colour(index));
    return out;
}

// Widths 4 to 7 need 0, 1, 2 and 3 pad bytes, which covers each possible remainder: their rows
// take 12, 16, 20 and 24 bytes.
TEST_F(ImageTest, TwentyFourBitRowsKeepTheirPadBytes) {
    for (std::uint32_t width : {4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(width);
        // Loads add to the same log file, so without this the exact comparison below would also
        // see the lines of the previous width.
        ClearLog();
        const std::uint32_t height = 3;
        const std::size_t rowSize = (3 * width + 3) / 4 * 4;
        Bytes data, expected;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // The largest value is 2 * 40 + 6 * 3 + 2 = 100, so nothing wraps, and no two
                // samples of a picture are equal; a shifted row or swapped channel cannot pass
                // unnoticed.
                std::uint8_t b = std::uint8_t(y * 40 + x * 3), g = b + 1, r = b + 2;
                Append(data, {b, g, r});
                Append(expected, {r, g, b});
            }
            // Pad values start at 0xA0, above the samples, and are expected back in file order
            // because only pixels have blue and red swapped.
            for (std::size_t pad = 3 * width; pad < rowSize; ++pad) {
                data.push_back(0xA0 + pad);
                expected.push_back(0xA0 + pad);
            }
        }
        WriteFile("x.bmp", Bmp(24, width, height, {}, data));
        IMAGE image;
        ASSERT_TRUE(image.Load("x.bmp"));
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"<-> Loading x.bmp in Load24bitBMP()",
                                                        "<-> Loaded x.bmp correctly."}));
        EXPECT_EQ(RecordOf(image), (Record{true, 24, width, height, GL_RGB}));
        EXPECT_EQ(image.rowLength, rowSize);
        EXPECT_EQ(Pixels(image, expected.size()), expected);
    }
}

// Indices 200 to 202 and 0, 255, 7 are padding, yet they are expected as colours: the row length
// is 3 * 8 = 24 bytes, not 3 * 5.
TEST_F(ImageTest, EightBitRowsExpandThePadIndicesToo) {
    // Width 5: rows of 8 indices in the file, of 24 bytes in the picture.
    const Bytes indices = {1, 2, 3, 4, 5, 200, 201, 202, 10, 20, 30, 40, 50, 0, 255, 7};
    WriteFile("x.bmp", Bmp(8, 5, 2, Palette(), indices));
    IMAGE image;
    ASSERT_TRUE(image.Load("x.bmp"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"<-> Loading x.bmp in Load8bitBMP()",
                                                    "<-> Loaded x.bmp correctly."}));
    EXPECT_EQ(RecordOf(image), (Record{true, 24, 5, 2, GL_RGB}));
    EXPECT_EQ(image.rowLength, 24u);
    EXPECT_EQ(Pixels(image, 48), Through(indices));
}

// Uses literal bytes instead of Palette and Colour, so a matching mistake in those two helpers
// would still be caught here. Entry 9 starts at byte 36 of the palette.
TEST_F(ImageTest, PaletteEntryBytesComeOutRedGreenBlue) {
    Bytes palette(1024, 0);
    palette[4 * 9] = 10, palette[4 * 9 + 1] = 20, palette[4 * 9 + 2] = 30, palette[4 * 9 + 3] = 40;
    WriteFile("x.bmp", Bmp(8, 4, 1, palette, {9, 9, 9, 9}));
    IMAGE image;
    ASSERT_TRUE(image.Load("x.bmp"));
    EXPECT_EQ(Pixels(image, 3), (Bytes{30, 20, 10}));
}

// One header layout under test; the description also becomes the test's name.
struct Variant {
    const char* what;
    Layout layout;
};

// GoogleTest finds this overload by argument type and prints the description instead of the raw
// bytes of the parameter.
void PrintTo(const Variant& c, std::ostream* out) {
    *out << c.what;
}

// ImageTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Bmp8LayoutTest : public ImageTest, public ::testing::WithParamInterface<Variant> {};

// Junk lies wherever the palette is not: a reader that takes it from the wrong place gets
// the wrong colours.
TEST_P(Bmp8LayoutTest, PaletteFollowsTheInfoHeaderAndPixelsTheirOffset) {
    Layout layout = GetParam().layout;
    const Bytes indices = {3, 1, 4, 1, 5, 9, 2, 6};
    Bytes file = Bmp(8, 4, 2, Palette(), indices, layout);
    // Fills the part of the info header beyond its first 40 bytes. A 108-byte header gets junk at
    // 54 to 121, where a reader assuming 40 bytes would look for the palette; for a 40-byte header
    // the loop does nothing.
    for (std::size_t i = 54; i < 14 + layout.infoSize; ++i)
        file[i] = 0x5A;
    WriteFile("x.bmp", file);
    IMAGE image;
    ASSERT_TRUE(image.Load("x.bmp"));
    EXPECT_EQ(Pixels(image, 24), Through(indices));
}

INSTANTIATE_TEST_SUITE_P(Headers, Bmp8LayoutTest,
                         ::testing::Values(Variant{"forty byte header", {40, 0, 0}},
                                           Variant{"108 byte header", {108, 0, 0}},
                                           Variant{"124 byte header", {124, 0, 0}},
                                           Variant{"gap before the pixels", {40, 0, 300}},
                                           Variant{"124 byte header and a gap", {124, 0, 17}}),
                         [](const auto& info) { return Named(info.param.what); });

// The pixel lies at 14 + 124 + 33 = 171. The fourth byte is the row's padding and stays last while
// the other three are reversed.
TEST_F(ImageTest, TwentyFourBitPixelsAreFoundThroughTheirOffset) {
    WriteFile("x.bmp", Bmp(24, 1, 1, {}, {1, 2, 3, 0}, {124, 0, 33}));
    IMAGE image;
    ASSERT_TRUE(image.Load("x.bmp"));
    EXPECT_EQ(Pixels(image, 4), (Bytes{3, 2, 1, 0}));
}

// One run-length stream with the picture it should decode to.
struct Rle {
    const char* what;
    Bytes data;
    std::vector<Bytes> rows; // the picture's 5 indices of each row, bottom row first
};

void PrintTo(const Rle& c, std::ostream* out) {
    *out << c.what;
}

class Rle8Test : public ImageTest, public ::testing::WithParamInterface<Rle> {};

TEST_P(Rle8Test, RunLengthDataIsDecoded) {
    const Rle& c = GetParam();
    // Compression 1 marks the data as 8-bit run-length coded.
    WriteFile("x.bmp", Bmp(8, 5, 3, Palette(), c.data, {40, 1, 0}));
    IMAGE image;
    ASSERT_TRUE(image.Load("x.bmp"));
    EXPECT_EQ(LogLines().back(), "<-> Loaded x.bmp correctly.");
    EXPECT_EQ(RecordOf(image), (Record{true, 24, 5, 3, GL_RGB}));
    Bytes expected;
    // Row 3, 3, 0, 0, 0 is checked as eight pixels, the last six of them 0, 255, 0. Zero-filled
    // memory would therefore fail, and so would a run that spills into the padding.
    for (const Bytes& row : c.rows) {
        Bytes padded = row;
        padded.resize(8, 0); // pad pixels are not coded, they take entry 0
        Append(expected, Through(padded));
    }
    EXPECT_EQ(Pixels(image, expected.size()), expected);
}

const Bytes zeros = {0, 0, 0, 0, 0};

// Pairs are a count and an index; a count of 0 introduces an escape. In the delta case 1, 5 sets
// column 0, then 0, 2, 2, 1 moves from column 1 to column 3 one row up, where 2, 6 fills columns 3
// and 4. In the early-ending case the last 2 is a count without its index and draws nothing. The
// run of nine is cut at the width, 5, not at the padded 8.
INSTANTIATE_TEST_SUITE_P(Rle8, Rle8Test,
                         ::testing::Values(Rle{"runs and ends of line",
                                               {3, 7, 2, 8, 0, 0, 5, 9, 0, 0, 1, 1, 4, 2, 0, 1},
                                               {{7, 7, 7, 8, 8}, {9, 9, 9, 9, 9}, {1, 2, 2, 2, 2}}},
                                           Rle{"absolute run of odd length with its pad byte",
                                               {0, 3, 11, 12, 13, 0xEE, 2, 14, 0, 0, 0, 4, 21, 22,
                                                23, 24, 0, 1},
                                               {{11, 12, 13, 14, 14}, {21, 22, 23, 24, 0}, zeros}},
                                           Rle{"delta skips right and up",
                                               {1, 5, 0, 2, 2, 1, 2, 6, 0, 1},
                                               {{5, 0, 0, 0, 0}, {0, 0, 0, 6, 6}, zeros}},
                                           Rle{"end of bitmap leaves the rest at entry 0",
                                               {2, 3, 0, 1, 5, 5},
                                               {{3, 3, 0, 0, 0}, zeros, zeros}},
                                           Rle{"data ending early leaves the rest at entry 0",
                                               {5, 4, 0, 0, 2},
                                               {{4, 4, 4, 4, 4}, zeros, zeros}},
                                           Rle{"a run past the row's end is cut, not wrapped",
                                               {9, 8, 0, 0, 1, 3, 0, 1},
                                               {{8, 8, 8, 8, 8}, {3, 0, 0, 0, 0}, zeros}}),
                         [](const auto& info) { return Named(info.param.what); });

class BmpFailureTest : public ImageTest, public ::testing::WithParamInterface<Failure> {};

// The name has to be x.bmp, because the expected log lines of the cases contain it.
TEST_P(BmpFailureTest, LogsTheReasonAndLeavesTheRecordAsDocumented) {
    ExpectRefused("x.bmp", GetParam());
}

// The size must not exceed the file's, or the end iterator would run past the vector.
Bytes Cut(const Bytes& file, std::size_t size) {
    return Bytes(file.begin(), file.begin() + size);
}

// Everything but the second signature byte is valid, so the signature alone can cause the refusal.
Bytes NotBm() {
    Bytes file = Bmp(24, 1, 1, {}, {1, 2, 3, 0});
    file[1] = 'N';
    return file;
}

const std::string unknownBpp = "<!> x.bmp has an unknown bpp";
const std::string illegal = "<!> x.bmp is not a legal .BMP";
const std::string loading24 = "<-> Loading x.bmp in Load24bitBMP()";
const std::string loading8 = "<-> Loading x.bmp in Load8bitBMP()";

// Files refused before a 24-bit or 8-bit loader starts leave the record all zero; later refusals
// leave 24 bits, GL_RGB and the claimed size, but no pixels. The cut files are one byte short of
// the 14-byte file header and of both headers together, 54. Negative sizes show up as unsigned
// values, -3 as 0xFFFFFFFD. At 60000 x 60000 the 24-bit picture needs 10,800,000,000 bytes, more
// than 32 bits can count.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, BmpFailureTest,
    ::testing::Values(
        Failure{"32 bits", Bmp(32, 1, 1, {}, Bytes(4)), {unknownBpp}, {false, 0, 0, 0, 0}},
        Failure{"16 bits", Bmp(16, 2, 1, {}, Bytes(4)), {unknownBpp}, {false, 0, 0, 0, 0}},
        Failure{"4 bits", Bmp(4, 8, 1, Bytes(64), Bytes(4)), {unknownBpp}, {false, 0, 0, 0, 0}},
        Failure{"1 bit", Bmp(1, 8, 1, Bytes(8), Bytes(4)), {unknownBpp}, {false, 0, 0, 0, 0}},
        Failure{"not BM", NotBm(), {illegal}, {false, 0, 0, 0, 0}},
        Failure{"13 bytes", Cut(Bmp(24, 1, 1, {}, Bytes(4)), 13), {illegal}, {false, 0, 0, 0, 0}},
        Failure{"info header cut short",
                Cut(Bmp(24, 1, 1, {}, Bytes(4)), 53),
                {illegal},
                {false, 0, 0, 0, 0}},
        Failure{"top-down 24-bit",
                Bmp(24, 5, std::uint32_t(-3), {}, Bytes(48)),
                {loading24, "<!> Unable to allocate memory for x.bmp"},
                {false, 24, 5, 0xFFFFFFFDu, GL_RGB}},
        Failure{"negative width 24-bit",
                Bmp(24, std::uint32_t(-5), 3, {}, Bytes(48)),
                {loading24, "<!> Unable to allocate memory for x.bmp"},
                {false, 24, 0xFFFFFFFBu, 3, GL_RGB}},
        Failure{"top-down 8-bit",
                Bmp(8, 4, std::uint32_t(-2), Palette(), Bytes(8)),
                {loading8, "<!> Unable to allocate memory for indices"},
                {false, 24, 4, 0xFFFFFFFEu, GL_RGB}},
        Failure{"tiny 24-bit file claiming 60000 x 60000",
                Bmp(24, 60000, 60000, {}, Bytes(10)),
                {loading24, "<!> Unable to allocate memory for x.bmp"},
                {false, 24, 60000, 60000, GL_RGB}},
        Failure{"tiny 8-bit file claiming 60000 x 60000",
                Bmp(8, 60000, 60000, Palette(), Bytes(10)),
                {loading8, "<!> Unable to allocate memory for indices"},
                {false, 24, 60000, 60000, GL_RGB}},
        Failure{"tiny run-length file claiming 60000 x 60000",
                Bmp(8, 60000, 60000, Palette(), {255, 1, 0, 1}, {40, 1, 0}),
                {loading8, "<!> Unable to allocate memory for indices"},
                {false, 24, 60000, 60000, GL_RGB}}),
    [](const auto& info) { return Named(info.param.what); });

// Load logs one line and leaves the record empty, while the two direct calls first log which
// loader runs and leave 24 bits and GL_RGB behind. That makes 1 + 2 + 2 lines, gathered over all
// three calls.
TEST_F(ImageTest, MissingBitmapIsReportedByEveryEntry) {
    IMAGE image;
    EXPECT_FALSE(image.Load("missing.bmp"));
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));
    EXPECT_FALSE(image.Load24bitBMP("missing.bmp"));
    EXPECT_FALSE(image.Load8bitBMP("missing.bmp"));
    EXPECT_EQ(RecordOf(image), (Record{false, 24, 0, 0, GL_RGB}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"<!> Unable to open missing.bmp",
                                                    "<-> Loading missing.bmp in Load24bitBMP()",
                                                    "<!> Unable to open missing.bmp",
                                                    "<-> Loading missing.bmp in Load8bitBMP()",
                                                    "<!> Unable to open missing.bmp"}));
}

TEST_F(ImageTest, BitmapsThatEndEarlyLoadWithTheMissingPixelsBlack) {
    // Rows take 6 + 2 pad bytes, so 11 of 16 bytes are present and the second row stops after its
    // first pixel.
    Bytes rows24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9};
    WriteFile("a.bmp", Bmp(24, 2, 2, {}, rows24));
    WriteFile("b.bmp", Bmp(8, 4, 2, Palette(), {9, 8, 7, 6, 5}));
    IMAGE image;
    ASSERT_TRUE(image.Load("a.bmp"));
    EXPECT_EQ(Pixels(image, 16), (Bytes{3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(image.Load("b.bmp"));
    // Five of eight indices are present. The other three pixels are zero bytes, not palette entry
    // 0, unlike pixels left out of run-length data.
    Bytes expected = Through({9, 8, 7, 6, 5});
    expected.resize(24, 0);
    EXPECT_EQ(Pixels(image, 24), expected);
    EXPECT_EQ(LogLines().back(), "<-> Loaded b.bmp correctly.");
}

} // namespace

namespace {

// The picture has no bytes at all, yet the load must succeed with a non-null pixel pointer. Work
// done once per row would run 2,147,483,647 times; no time limit is asserted, so that would show
// only as a slow test.
TEST_F(ImageTest, ZeroWidthBitmapClaimingBillionsOfRowsLoadsEmptyAtOnce) {
    for (std::uint16_t bitCount : {24, 8}) {
        SCOPED_TRACE(bitCount);
        WriteFile("x.bmp", Bmp(bitCount, 0, 0x7FFFFFFF, bitCount == 8 ? Palette() : Bytes(), {}));
        IMAGE image;
        ASSERT_TRUE(image.Load("x.bmp"));
        EXPECT_EQ(RecordOf(image), (Record{true, 24, 0, 0x7FFFFFFF, GL_RGB}));
    }
}

} // namespace
