/*
 * Builds TGA files byte by byte and checks what IMAGE::Load and its three TGA readers make of
 * them. The first twelve bytes must match a template, which picks the uncompressed, RLE or
 * colour-mapped reader; the next six give width, height, depth and descriptor. The tables follow
 * that path: files refused before a reader starts, files a reader gives up on, and files that
 * decode. Log lines are compared along with the record, since they show which reader ran and how
 * far it came.
 */
#include "image_fixture.h"

#include <GL/gl.h>

namespace {

// The third byte is the image type and tells the templates apart: 2 here, 10 for RLE and 1 for
// colour-mapped. Each template stops at byte 12, where the width begins.
const Bytes uncompressed = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes compressed = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Bytes 5 and 6 hold the number of map entries, low byte first, so 0, 1 is 256; the 24 after them
// is the size of an entry in bits.
const Bytes colourMapped = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0};

// Depth and descriptor are appended, so they land at bytes 16 and 17 only if the template has
// twelve bytes and both sizes were put in first. The sizes are stored in 16 bits each, which makes
// 65535 the largest that fits.
Bytes Tga(const Bytes& templateBytes, std::uint32_t width, std::uint32_t height, std::uint8_t depth,
          std::uint8_t descriptor = 0) {
    Bytes file = templateBytes;
    Put16(file, 12, width);
    Put16(file, 14, height);
    file.push_back(depth);
    file.push_back(descriptor);
    return file;
}

// A colour map whose entry i is stored blue i, green i + 1, red i + 2.
Bytes ColourMap() {
    Bytes map;
    // Green and red wrap past 255. Index 200 is stored 200, 201, 202 and comes out as 202, 201,
    // 200.
    for (int i = 0; i < 256; ++i)
        Append(map, {std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2)});
    return map;
}

// What the readers should make of file pixels stored blue, green, red (, alpha).
Bytes Swapped(const Bytes& stored, int bytesPerPixel) {
    Bytes out = stored;
    // Only the first and third byte of each pixel change places; green and alpha stay. Testing i +
    // 2 against the size keeps an empty or cut list from being read past its end. Swapping twice
    // gives the input back, so the same function also turns red-first pixels into file order.
    for (std::size_t i = 0; i + 2 < out.size(); i += bytesPerPixel)
        std::swap(out[i], out[i + 2]);
    return out;
}

// Kept as one object because the case with a cut map takes two iterators from it, and both must
// belong to the same vector.
const Bytes colourMap = ColourMap();

// There is no expected log or record in the table, because every case must end in the same ones.
struct Rejected {
    const char* what;
    Bytes file;
};

void PrintTo(const Rejected& c, std::ostream* out) {
    *out << c.what;
}

class TgaRejectedTest : public ImageTest, public ::testing::WithParamInterface<Rejected> {};

TEST_P(TgaRejectedTest, NoReaderRunsAndTheRecordStaysEmpty) {
    WriteFile("x.tga", GetParam().file);
    IMAGE image;
    EXPECT_FALSE(image.Load("x.tga"));
    // The missing loading line is the proof that no reader was started.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"<!> x.tga is not a recognised type of TGA"});
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));
}

Bytes Patched(Bytes file, std::size_t at, std::uint8_t value) {
    file[at] = value;
    return file;
}

// Uses the template above, and constants in one file are initialised from top to bottom, so it has
// to stay below it. The result is a complete 1 x 1 picture of 21 bytes, so a patched copy is
// refused for the changed byte alone.
const Bytes goodTga = [] {
    Bytes file = Tga(uncompressed, 1, 1, 24);
    Append(file, {1, 2, 3});
    return file;
}();

// Each case differs from a template in the first twelve bytes or is too short to hold them. The
// colour-mapped ones are nothing but a patched template, without size, map or pixels, since the
// refusal comes before any of these matter. For 255 entries two bytes change: 0, 1 becomes 255, 0.
INSTANTIATE_TEST_SUITE_P(
    Templates, TgaRejectedTest,
    ::testing::Values(Rejected{"image ID", Patched(goodTga, 0, 1)},
                      Rejected{"colour map in a true-colour image", Patched(goodTga, 1, 1)},
                      Rejected{"x origin", Patched(goodTga, 8, 1)},
                      Rejected{"y origin", Patched(goodTga, 11, 1)},
                      Rejected{"RLE colour-mapped type", Patched(goodTga, 2, 9)},
                      Rejected{"grey-scale type", Patched(goodTga, 2, 3)},
                      Rejected{"255 colour-map entries",
                               Patched(Patched(colourMapped, 5, 255), 6, 0)},
                      Rejected{"16-bit colour-map entries", Patched(colourMapped, 7, 16)},
                      Rejected{"colour map starting at entry 1", Patched(colourMapped, 3, 1)},
                      Rejected{"eleven bytes", Bytes(uncompressed.begin(), uncompressed.end() - 1)},
                      Rejected{"empty file", Bytes()}),
    [](const auto& info) { return Named(info.param.what); });

class TgaFailureTest : public ImageTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(TgaFailureTest, LogsTheReasonAndKeepsTheHeaderValues) {
    ExpectRefused("x.tga", GetParam());
}

// Each reader puts its own name into its loading line, so these lines also check that the template
// led to the right one.
const std::string loadingPlain = "<-> Loading x.tga in LoadUncompressedTGA()";
const std::string loadingRle = "<-> Loading x.tga in LoadCompressedTGA()";
const std::string loadingMapped = "<-> Loading x.tga in LoadUncompressed8BitTGA()";
const std::string badTrueColour =
    "<!> x.tga's height or width is less than zero, or the TGA is not 24 or 32 bpp.";
const std::string badMapped =
    "<!> x.tga's height or width is less than zero, or the TGA is not 8 bpp.";

// Works on a copy, so templates and shared pixels can be extended without changing them, and calls
// can be nested to add a map and then the indices.
Bytes With(Bytes file, const Bytes& more) {
    Append(file, more);
    return file;
}

// The format tells how far a reader came: 0 if it refused the size or depth, GL_RGB or GL_RGBA
// once it accepted them. A header cut at 17 bytes leaves no values at all. In RLE, a byte below
// 0x80 starts a raw packet and the others a run, with the count less one in the low seven bits:
// 0x02 promises three raw pixels, nine bytes at 24 bits, so seven are too few. In "run one pixel
// too many", 0x81 fills two of four pixels and 0x82 would add three.
INSTANTIATE_TEST_SUITE_P(
    Readers, TgaFailureTest,
    ::testing::Values(
        Failure{"16-bit",
                With(Tga(uncompressed, 3, 2, 16), Bytes(12)),
                {loadingPlain, badTrueColour},
                {false, 16, 3, 2, 0}},
        Failure{"width 0",
                With(Tga(uncompressed, 0, 2, 24), Bytes(12)),
                {loadingPlain, badTrueColour},
                {false, 24, 0, 2, 0}},
        Failure{"height 0, RLE",
                Tga(compressed, 3, 0, 32),
                {loadingRle, badTrueColour},
                {false, 32, 3, 0, 0}},
        Failure{"8-bit RLE",
                With(Tga(compressed, 1, 1, 8), {0x80, 1}),
                {loadingRle, badTrueColour},
                {false, 8, 1, 1, 0}},
        Failure{"colour-mapped at 24 bits",
                With(Tga(colourMapped, 3, 2, 24), ColourMap()),
                {loadingMapped, badMapped},
                {false, 24, 3, 2, 0}},
        Failure{"header cut at 17 bytes",
                Bytes(goodTga.begin(), goodTga.begin() + 17),
                {loadingPlain, "<!> Could not load x.tga correctly, general failure."},
                {false, 0, 0, 0, 0}},
        Failure{"pixels cut short",
                With(Tga(uncompressed, 3, 2, 24), Bytes(17)),
                {loadingPlain, "<!> Could not read x.tga image data"},
                {false, 24, 3, 2, GL_RGB}},
        Failure{"tiny file claiming 65535 x 65535",
                With(Tga(uncompressed, 65535, 65535, 32), Bytes(10)),
                {loadingPlain, "<!> Could not read x.tga image data"},
                {false, 32, 65535, 65535, GL_RGBA}},
        Failure{"RLE ending at a packet boundary",
                With(Tga(compressed, 3, 1, 24), {0x81, 1, 2, 3}),
                {loadingRle, "<!> Could not read RLE chunk header"},
                {false, 24, 3, 1, GL_RGB}},
        Failure{"RLE ending inside a raw packet",
                With(Tga(compressed, 3, 1, 24), {0x02, 1, 2, 3, 4, 5, 6, 7}),
                {loadingRle, "<!> Unable to read x.tga image data"},
                {false, 24, 3, 1, GL_RGB}},
        Failure{"RLE ending inside a run value",
                With(Tga(compressed, 3, 1, 32), {0x82, 1, 2, 3}),
                {loadingRle, "<!> Unable to read x.tga image data"},
                {false, 32, 3, 1, GL_RGBA}},
        Failure{"RLE with no packet at all",
                Tga(compressed, 1, 1, 24),
                {loadingRle, "<!> Could not read RLE chunk header"},
                {false, 24, 1, 1, GL_RGB}},
        Failure{"RLE claiming 65535 x 65535, ending at a boundary",
                With(Tga(compressed, 65535, 65535, 24), {0xFF, 1, 2, 3, 0x00, 4, 5, 6}),
                {loadingRle, "<!> Could not read RLE chunk header"},
                {false, 24, 65535, 65535, GL_RGB}},
        Failure{"RLE claiming 65535 x 65535, ending inside a packet",
                With(Tga(compressed, 65535, 65535, 32), {0xFF, 1, 2, 3, 4, 0x01, 5, 6, 7}),
                {loadingRle, "<!> Unable to read x.tga image data"},
                {false, 32, 65535, 65535, GL_RGBA}},
        Failure{"raw packet one pixel too many",
                With(Tga(compressed, 2, 1, 24), {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                {loadingRle, "<!> Too many pixels read"},
                {false, 24, 2, 1, GL_RGB}},
        Failure{"run one pixel too many after a full row",
                With(Tga(compressed, 2, 2, 24), {0x81, 1, 2, 3, 0x82, 4, 5, 6}),
                {loadingRle, "<!> Too many pixels read"},
                {false, 24, 2, 2, GL_RGB}},
        Failure{"colour-mapped file claiming 65535 x 65535",
                With(With(Tga(colourMapped, 65535, 65535, 8), ColourMap()), Bytes(50)),
                {loadingMapped, "<!> Unable to allocate memory for indices"},
                {false, 8, 65535, 65535, GL_RGB}}),
    [](const auto& info) { return Named(info.param.what); });

// The order of the lines shows two checks for a missing file. Load notices it before any reader
// starts, so it logs no loading line.
TEST_F(ImageTest, ReadersNameAMissingFileWithAFullStopAndTheDispatcherWithout) {
    IMAGE image;
    EXPECT_FALSE(image.Load("missing.tga"));
    // Calling the readers directly goes past the check in Load, and each one logs its loading line
    // before it finds that the file is missing.
    EXPECT_FALSE(image.LoadUncompressedTGA("missing.tga"));
    EXPECT_FALSE(image.LoadCompressedTGA("missing.tga"));
    EXPECT_FALSE(image.LoadUncompressed8BitTGA("missing.tga"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "<!> missing.tga does not exist",
                              "<-> Loading missing.tga in LoadUncompressedTGA()",
                              "<!> missing.tga does not exist.",
                              "<-> Loading missing.tga in LoadCompressedTGA()",
                              "<!> missing.tga does not exist.",
                              "<-> Loading missing.tga in LoadUncompressed8BitTGA()",
                              "<!> missing.tga does not exist.",
                          }));
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));
}

// The data is what follows the 18-byte header, including the map for a colour-mapped file. The
// pixels must be the whole expected picture, since their count decides how many bytes are
// compared.
struct Decoded {
    const char* what;
    Bytes templateBytes;
    std::uint32_t width, height;
    std::uint8_t depth, descriptor;
    Bytes data;
    Bytes pixels;
};

void PrintTo(const Decoded& c, std::ostream* out) {
    *out << c.what;
}

class TgaDecodeTest : public ImageTest, public ::testing::WithParamInterface<Decoded> {};

// The file's first row is the bottom one unless descriptor bit 5 says it is the top one, and
// rows run left to right unless bit 4 says they start at the right.
TEST_P(TgaDecodeTest, PixelsComeOutRedGreenBlueBottomRowFirstLeftToRight) {
    const Decoded& c = GetParam();
    WriteFile("x.tga",
              With(Tga(c.templateBytes, c.width, c.height, c.depth, c.descriptor), c.data));
    IMAGE image;
    ASSERT_TRUE(image.Load("x.tga"));
    EXPECT_EQ(LogLines().back(), "<-> Loaded x.tga correctly.");
    // The record keeps the depth of the file, so a colour-mapped picture says 8 although its
    // pixels are handed out as GL_RGB.
    EXPECT_EQ(RecordOf(image),
              (Record{true, c.depth, c.width, c.height,
                      c.depth == 32 ? std::uint32_t(GL_RGBA) : std::uint32_t(GL_RGB)}));
    // Rows are not padded, and 8-bit pixels have become three bytes: a colour-mapped row of 3
    // takes 9 bytes, a 32-bit row of 3 takes 12.
    EXPECT_EQ(image.rowLength, c.width * (c.depth == 32 ? 4u : 3u));
    EXPECT_EQ(Pixels(image, c.pixels.size()), c.pixels);
}

// n pixels stored blue, green, red (, alpha), each byte distinct.
Bytes Stored(int n, int bytesPerPixel, int seed = 0) {
    Bytes out;
    // The bytes run 3, 10, 17 and so on, wrapping at 256. The sequence starts over after 256
    // bytes, which is no multiple of 3, so even the 128 pixels of the longest raw packet differ
    // from each other, and a pixel lost or moved is noticed.
    for (int i = 0; i < n * bytesPerPixel; ++i)
        out.push_back(std::uint8_t(seed + i * 7 + 3));
    return out;
}

// Gives what a run decodes to; the pixel is passed in output order, red first, while the run in
// the file has blue first.
Bytes Repeat(const Bytes& pixel, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i)
        Append(out, pixel);
    return out;
}

// Four 24-bit pixels stored A, B, C, D: in a 2 x 2 picture the file's first row holds A, B.
const Bytes fourPixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// With pixels A, B, C, D, descriptor 0x20 gives C, D, A, B, 0x10 gives B, A, D, C, and 0x30 gives
// D, C, B, A. With an odd count the middle row or column must stay put. Packets ignore row ends:
// 0x83 is a run of four, which fills a row of three and starts the next. Once the picture is full,
// reading stops, so a further 0x85 is no error. Missing indices come out black, not as map entry
// 0, and turning the rows over moves that black with its row.
INSTANTIATE_TEST_SUITE_P(
    Decoding, TgaDecodeTest,
    ::
        testing::Values(Decoded{"32-bit pixel",
                                uncompressed,
                                1,
                                1,
                                32,
                                8,
                                {10, 20, 30, 40},
                                {30, 20, 10, 40}},
                        Decoded{"24-bit rows in file order", uncompressed, 3, 2, 24, 0,
                                Stored(6, 3), Swapped(Stored(6, 3), 3)},
                        Decoded{"top-left origin: rows reversed",
                                uncompressed,
                                2,
                                2,
                                24,
                                0x20,
                                fourPixels,
                                {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
                        Decoded{"bottom-right origin: each row mirrored",
                                uncompressed,
                                2,
                                2,
                                24,
                                0x10,
                                fourPixels,
                                {6, 5, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7}},
                        Decoded{"top-right origin: turned half round",
                                uncompressed,
                                2,
                                2,
                                24,
                                0x30,
                                fourPixels,
                                {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
                        Decoded{"top-left origin with alpha bits: the middle row stays",
                                uncompressed,
                                1,
                                3,
                                32,
                                0x28,
                                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                {11, 10, 9, 12, 7, 6, 5, 8, 3, 2, 1, 4}},
                        Decoded{"right-hand origin: the middle column stays",
                                uncompressed,
                                3,
                                1,
                                24,
                                0x10,
                                {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                {9, 8, 7, 6, 5, 4, 3, 2, 1}},
                        Decoded{"interleaving bits are not looked at", uncompressed, 2, 2, 32,
                                0xC8, Stored(4, 4), Swapped(Stored(4, 4), 4)},
                        Decoded{"top-right origin, RLE",
                                compressed,
                                2,
                                2,
                                32,
                                0x38,
                                {0x81, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12},
                                {11, 10, 9, 12, 7, 6, 5, 8, 3, 2, 1, 4, 3, 2, 1, 4}},
                        Decoded{"bytes after the pixels are ignored",
                                uncompressed,
                                1,
                                1,
                                24,
                                0,
                                {1, 2, 3, 9, 9, 9, 9},
                                {3, 2, 1}},
                        Decoded{
                            "raw packet of 1", compressed, 1, 1, 24, 0, {0x00, 1, 2, 3}, {3, 2, 1}},
                        Decoded{"raw packet of 128", compressed, 128, 1, 24, 0,
                                With({0x7F}, Stored(128, 3)), Swapped(Stored(128, 3), 3)},
                        Decoded{
                            "run of 1", compressed, 1, 1, 32, 0, {0x80, 1, 2, 3, 4}, {3, 2, 1, 4}},
                        Decoded{"run of 128",
                                compressed,
                                16,
                                8,
                                24,
                                0,
                                {0xFF, 1, 2, 3},
                                Repeat({3, 2, 1}, 128)},
                        Decoded{"run crossing the end of a row",
                                compressed,
                                3,
                                2,
                                24,
                                0,
                                {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9},
                                With(Repeat({3, 2, 1}, 4), {6, 5, 4, 9, 8, 7})},
                        Decoded{"bytes after the last packet are ignored",
                                compressed,
                                2,
                                1,
                                32,
                                0,
                                {0x81, 1, 2, 3, 4, 0x85, 9, 9, 9, 9},
                                Repeat({3, 2, 1, 4}, 2)},
                        Decoded{"colour-mapped pixels through the map",
                                colourMapped,
                                2,
                                1,
                                8,
                                0,
                                [] {
                                    Bytes map = ColourMap();
                                    // Gives the first two entries six different values. In the
                                    // ordinary map neighbouring entries share values, so a mix-up
                                    // of entry or channel would be harder to see.
                                    map[0] = 1, map[1] = 2, map[2] = 3, map[3] = 4, map[4] = 5,
                                    map[5] = 6;
                                    // The indices run backwards, so entry 1 (4, 5, 6) comes out
                                    // first as 6, 5, 4, followed by entry 0 as 3, 2, 1.
                                    return With(map, {1, 0});
                                }(),
                                {6, 5, 4, 3, 2, 1}},
                        Decoded{"colour-mapped file without its last index: black",
                                colourMapped,
                                3,
                                1,
                                8,
                                0,
                                With(ColourMap(), {200, 7}),
                                {202, 201, 200, 9, 8, 7, 0, 0, 0}},
                        Decoded{"top-left origin, colour-mapped, without its last row: black "
                                "at the bottom",
                                colourMapped,
                                2,
                                2,
                                8,
                                0x20,
                                With(ColourMap(), {200, 7}),
                                {0, 0, 0, 0, 0, 0, 202, 201, 200, 9, 8, 7}},
                        Decoded{"colour-mapped file ending inside its map: every pixel black",
                                colourMapped, 2, 2, 8, 0,
                                Bytes(colourMap.begin(), colourMap.begin() + 10), Bytes(12, 0)}),
    [](const auto& info) { return Named(info.param.what); });

TEST_F(ImageTest, ScreenshotLayoutReadsBackAsRgbaBottomRowFirst) {
    // What the screenshot writer produces for a 3 x 2 frame: template, size, depth 32,
    // descriptor 0, then blue, green, red, alpha with the bottom row first.
    Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0};
    Bytes bottomRowRgba, topRowRgba;
    for (int x = 0; x < 3; ++x) {
        // The rows are written down as the reader should return them, red first. The first bottom
        // pixel is 10, 20, 30, 255.
        Append(bottomRowRgba,
               {std::uint8_t(10 + x), std::uint8_t(20 + x), std::uint8_t(30 + x), 255});
        // Starting 100 higher and using alpha 128 keeps the two rows apart, and shows that alpha
        // is read from the file and not set to 255.
        Append(topRowRgba,
               {std::uint8_t(110 + x), std::uint8_t(120 + x), std::uint8_t(130 + x), 128});
    }
    // Swapping red and blue gives the order in the file, so the first pixel is stored as 30, 20,
    // 10, 255. The bottom row has to be appended first, because descriptor 0 makes the file's
    // first row the bottom one.
    Append(file, Swapped(bottomRowRgba, 4));
    Append(file, Swapped(topRowRgba, 4));
    WriteFile("screen000.tga", file);
    IMAGE image;
    ASSERT_TRUE(image.Load("screen000.tga"));
    EXPECT_EQ(RecordOf(image), (Record{true, 32, 3, 2, GL_RGBA}));
    // The 24 bytes are 3 x 2 pixels of four bytes each, so the whole picture is compared.
    EXPECT_EQ(Pixels(image, 24), With(bottomRowRgba, topRowRgba));
}

} // namespace
