// Files written by a real encoder (ImageMagick's convert, run at test time) must load with
// the pixels that encoder meant, as convert itself decodes them, in each reader's row layout.

#include "image_fixture.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {

// How the source picture is filled: noise, random-length runs, a repeating colour sequence, or 256
// different colours.
enum class Source { random, runs, cycled, distinct256 };
// Selects the row length expected from the reader; tga and pcx rows carry no padding, the two BMP
// kinds do.
enum class Rows { tga, bmp24, bmp8, pcx };

// A byte the encoded file must hold at an offset counted from its start.
struct HeaderByte {
    std::size_t offset;
    std::uint8_t value;
};

struct Encoded {
    const char* what;
    std::uint32_t width, height;
    Source source;
    bool alpha;
    // Joined directly to the file name, so it must end in a space or in a format prefix such as
    // "BMP3:".
    const char* options; // convert's options and output prefix, before the file name
    const char* file;
    Rows rows;
    std::vector<HeaderByte> header; // what shows the encoder wrote the kind of file meant
};

void PrintTo(const Encoded& c, std::ostream* out) {
    *out << c.what;
}

// The shell's command -v exits with 0 only if it finds the program; its output is discarded.
bool HaveConvert() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// Pictures with runs or cycled colours use 40 colours; small ones cycle through them so that
// more than 16 appear and the encoders keep 8 bits per index.
Bytes SourcePixels(const Encoded& c) {
    const int channels = c.alpha ? 4 : 3;
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    auto next = [&state]() {
        // Unsigned arithmetic wraps modulo 2^32 as the generator needs. Bits 16 to 23 are returned
        // because the lowest bits of such a generator repeat after very few steps.
        state = state * 1103515245u + 12345u;
        return std::uint8_t(state >> 16);
    };
    Bytes colours;
    for (int i = 0; i < 40 * channels; ++i)
        colours.push_back(next());
    Bytes pixels;
    const std::uint32_t count = c.width * c.height;
    if (c.source == Source::random) {
        for (std::uint32_t i = 0; i < count * channels; ++i)
            pixels.push_back(next());
    } else if (c.source == Source::runs) {
        // Each turn adds 1 to 9 pixels of one colour without regard to row ends, so runs may cross
        // rows. The last one can overshoot by up to 8 pixels, which the resize below removes.
        while (pixels.size() < count * channels) {
            int colour = next() % 40, length = 1 + next() % 9;
            for (int k = 0; k < length; ++k)
                pixels.insert(pixels.end(), colours.begin() + colour * channels,
                              colours.begin() + (colour + 1) * channels);
        }
        pixels.resize(count * channels);
    } else if (c.source == Source::cycled) {
        for (std::uint32_t i = 0; i < count; ++i)
            pixels.insert(pixels.end(), colours.begin() + (i % 40) * channels,
                          colours.begin() + (i % 40 + 1) * channels);
    } else {
        // Red equals i, so the first 256 pixels all differ, exactly enough for a 16 x 16 picture.
        // It writes three channels only and therefore must not be combined with alpha.
        for (std::uint32_t i = 0; i < count; ++i)
            Append(pixels, {std::uint8_t(i), std::uint8_t(i * 7 + 3), std::uint8_t(255 - i)});
    }
    return pixels;
}

class EncoderTest : public ImageTest, public ::testing::WithParamInterface<Encoded> {};

// Writes a raw source picture, has convert encode it and then decode its own result, and compares
// the reader's pixels with that decoding. Comparing with the encoder's file rather than the source
// keeps any colour change made while encoding out of the verdict.
TEST_P(EncoderTest, LoadsWhatTheEncoderWrote) {
    if (!HaveConvert())
        GTEST_SKIP()
            << "ImageMagick's convert is not installed (scripts/install_deps.sh installs it)";
    const Encoded& c = GetParam();
    const int channels = c.alpha ? 4 : 3;
    // PPM has no alpha channel, so pictures with alpha use PAM. Both are a text header followed by
    // one byte per sample at a maximum of 255.
    std::string head =
        c.alpha ? "P7\nWIDTH " + std::to_string(c.width) + "\nHEIGHT " + std::to_string(c.height) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                : "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
    Bytes source(head.begin(), head.end());
    Append(source, SourcePixels(c));
    const std::string sourceName = c.alpha ? "source.pam" : "source.ppm";
    WriteFile(sourceName, source);

    std::string encode = "convert " + sourceName + " " + c.options + c.file;
    ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
    // Orientation is applied first, then the samples are written as bare 8-bit values without a
    // header, ready for a direct comparison.
    std::string decode = std::string("convert ") + c.file + " -auto-orient -depth 8 " +
                         (c.alpha ? "rgba" : "rgb") + ":decoded.raw";
    ASSERT_EQ(std::system(decode.c_str()), 0) << decode;

    const Bytes file = ReadFile(c.file);
    // Stops the test if convert chose another format, since the load would then exercise a
    // different path from the one the case names. The offset is checked first so that a short file
    // is not read past its end.
    for (const HeaderByte& expected : c.header) {
        ASSERT_LT(expected.offset, file.size());
        ASSERT_EQ(file[expected.offset], expected.value)
            << "the encoder wrote another kind of file; header byte " << expected.offset;
    }
    const Bytes decoded = ReadFile("decoded.raw");
    // The row loop below points straight into this buffer, so a wrong size has to end the test
    // here.
    ASSERT_EQ(decoded.size(), std::size_t(c.width) * c.height * channels);

    IMAGE image;
    ASSERT_TRUE(image.Load(c.file)) << ::testing::PrintToString(LogLines());
    // Fatal checks, because the loop reads image.pixels using the case's own dimensions.
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    EXPECT_EQ(image.format, c.alpha ? std::uint32_t(GL_RGBA) : std::uint32_t(GL_RGB));

    std::size_t rowLength = std::size_t(c.width) * channels;
    // Equals 3 * width rounded up to a multiple of 4, as 3 * width + width is always one. Width 5
    // gives 15 + 1 = 16.
    if (c.rows == Rows::bmp24)
        rowLength = 3 * c.width + c.width % 4;
    else if (c.rows == Rows::bmp8)
        rowLength = 3 * ((c.width + 3) / 4 * 4);
    EXPECT_EQ(image.rowLength, rowLength);
    // convert, with -auto-orient, gives the picture top row first; the record bottom row first.
    for (std::uint32_t r = 0; r < c.height; ++r) {
        // With a height of 4, row 0 of the record is matched with row 3 of convert's output.
        const std::uint32_t pictureRow = c.height - 1 - r;
        const std::uint8_t* wanted = decoded.data() + std::size_t(pictureRow) * c.width * channels;
        // Only the picture's own pixels are compared; pad bytes at the end of a BMP row are left
        // out.
        Bytes want(wanted, wanted + std::size_t(c.width) * channels);
        Bytes got(image.pixels + r * rowLength, image.pixels + r * rowLength + want.size());
        EXPECT_EQ(got, want) << "row " << r << " of the pixels";
    }
}

// In a TGA header byte 2 is the image type (2 true colour, 10 its run-length form, 1
// colour-mapped) and byte 16 the bits per pixel.
const std::vector<HeaderByte> tga24 = {{2, 2}, {16, 24}};
const std::vector<HeaderByte> tga32 = {{2, 2}, {16, 32}};
const std::vector<HeaderByte> rle24 = {{2, 10}, {16, 24}};
const std::vector<HeaderByte> rle32 = {{2, 10}, {16, 32}};
// Bytes 5 and 6 hold the colour map's length, low byte first: 0 and 1 make 256 entries, each of 24
// bits by byte 7.
const std::vector<HeaderByte> mapped = {{1, 1}, {2, 1}, {5, 0}, {6, 1}, {7, 24}, {16, 8}};
// Byte 17 holds the origin: 0x20 for top, 0x10 for right. The 0x38 below is both plus 8 alpha
// bits.
const std::vector<HeaderByte> tga24TopLeft = {{2, 2}, {16, 24}, {17, 0x20}};
const std::vector<HeaderByte> tga24BottomRight = {{2, 2}, {16, 24}, {17, 0x10}};
const std::vector<HeaderByte> rle32TopRight = {{2, 10}, {16, 32}, {17, 0x38}};
const std::vector<HeaderByte> mappedTopLeft = {{1, 1}, {2, 1}, {7, 24}, {16, 8}, {17, 0x20}};
// In a BMP, byte 14 begins the info header's size, byte 28 the bits per pixel and byte 30 the
// compression, where 1 is 8-bit run-length. Values are little-endian, so checking the low byte is
// enough here.
const std::vector<HeaderByte> bmp24 = {{28, 24}, {30, 0}};
const std::vector<HeaderByte> bmp8 = {{28, 8}, {30, 0}};
const std::vector<HeaderByte> bmp8v3 = {{14, 40}, {28, 8}, {30, 0}};
const std::vector<HeaderByte> bmp8rle = {{28, 8}, {30, 1}};
const std::vector<HeaderByte> bmp8rleV5 = {{14, 124}, {28, 8}, {30, 1}};
// One plane of 8 bits per pixel, the palette form of PCX.
const std::vector<HeaderByte> pcx8 = {{3, 8}, {65, 1}};

// The BMP3: prefix asks for the 40-byte info header; without it convert writes a longer one, 124
// bytes where bmp8rleV5 checks it. Some file names have upper-case extensions, so choosing the
// reader must not depend on case. Widths 4 and 5 give BMP rows without and with padding, and width
// 37 leaves room for longer runs.
INSTANTIATE_TEST_SUITE_P(
    ImageMagick, EncoderTest,
    ::testing::Values(Encoded{"tga 24", 5, 4, Source::random, false, "-type TrueColor ", "a.tga",
                              Rows::tga, tga24},
                      Encoded{"tga 24 rle", 37, 9, Source::runs, false,
                              "-type TrueColor -compress RLE ", "a.tga", Rows::tga, rle24},
                      Encoded{"tga 32", 5, 4, Source::random, true, "-type TrueColorAlpha ",
                              "a.tga", Rows::tga, tga32},
                      Encoded{"tga 32 rle", 37, 9, Source::runs, true,
                              "-type TrueColorAlpha -compress RLE ", "a.TGA", Rows::tga, rle32},
                      Encoded{"tga colour mapped", 16, 16, Source::distinct256, false,
                              "-type Palette ", "a.tga", Rows::tga, mapped},
                      Encoded{"tga 24 top-left origin", 5, 4, Source::random, false,
                              "-type TrueColor -orient TopLeft ", "a.tga", Rows::tga, tga24TopLeft},
                      Encoded{"tga 24 bottom-right origin", 5, 3, Source::random, false,
                              "-type TrueColor -orient BottomRight ", "a.tga", Rows::tga,
                              tga24BottomRight},
                      Encoded{"tga 32 rle top-right origin", 37, 9, Source::runs, true,
                              "-type TrueColorAlpha -compress RLE -orient TopRight ", "a.tga",
                              Rows::tga, rle32TopRight},
                      Encoded{"tga colour mapped top-left origin", 16, 16, Source::distinct256,
                              false, "-type Palette -orient TopLeft ", "a.tga", Rows::tga,
                              mappedTopLeft},
                      Encoded{"bmp 24 width 4", 4, 3, Source::random, false,
                              "-type TrueColor BMP3:", "a.bmp", Rows::bmp24, bmp24},
                      Encoded{"bmp 24 width 5", 5, 3, Source::random, false,
                              "-type TrueColor BMP3:", "a.bmp", Rows::bmp24, bmp24},
                      Encoded{"bmp 24 width 5 long header", 5, 3, Source::random, false,
                              "-type TrueColor ", "a.BMP", Rows::bmp24, bmp24},
                      Encoded{"bmp 8 width 4", 4, 6, Source::cycled, false,
                              "-type Palette -compress none BMP3:", "a.bmp", Rows::bmp8, bmp8v3},
                      Encoded{"bmp 8 width 5", 5, 6, Source::cycled, false,
                              "-type Palette -compress none BMP3:", "a.bmp", Rows::bmp8, bmp8v3},
                      Encoded{"bmp 8 width 5 long header", 5, 6, Source::cycled, false,
                              "-type Palette -compress none ", "a.bmp", Rows::bmp8, bmp8},
                      Encoded{"bmp 8 width 4 rle", 4, 6, Source::cycled, false,
                              "-type Palette -compress RLE BMP3:", "a.bmp", Rows::bmp8, bmp8rle},
                      Encoded{"bmp 8 width 5 rle long header", 5, 6, Source::cycled, false,
                              "-type Palette -compress RLE ", "a.bmp", Rows::bmp8, bmp8rleV5},
                      Encoded{"bmp 8 rle wide", 37, 9, Source::runs, false,
                              "-type Palette -compress RLE ", "a.bmp", Rows::bmp8, bmp8rle},
                      Encoded{"pcx width 4", 4, 3, Source::cycled, false, "-type Palette ", "a.pcx",
                              Rows::pcx, pcx8},
                      Encoded{"pcx width 5", 5, 3, Source::cycled, false, "-type Palette ", "a.pcx",
                              Rows::pcx, pcx8},
                      Encoded{"pcx wide", 37, 9, Source::runs, false, "-type Palette ", "a.PCX",
                              Rows::pcx, pcx8}),
    [](const auto& info) { return Named(info.param.what); });

} // namespace
