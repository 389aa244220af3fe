/*
 * Checks what IMAGE::Load does around the readers: how it picks one from the file name, what it
 * logs and echoes, what it clears, and whether files are closed afterwards. Most tests write tiny
 * files into the working directory, load them by name, and compare the log lines and the record
 * with exact expectations. Several loads often share one IMAGE, so that anything left over from an
 * earlier load would show.
 */
#include "image_fixture.h"
#include "test_files.h"

#include <GL/gl.h>

namespace {

// A 1 x 1 uncompressed 24-bit TGA; under a BMP or PCX name it is not a legal file.
const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};

// The lines are the whole log expected, in order, so an extra message fails the test too.
struct Ending {
    const char* name;
    bool loads;
    std::vector<std::string> lines;
};

void PrintTo(const Ending& c, std::ostream* out) {
    *out << c.name;
}

class EndingTest : public ImageTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, TheLastThreeCharactersChooseTheReader) {
    const Ending& c = GetParam();
    // The same TGA bytes are written under every name, so only the name can change the outcome.
    // The file exists even for a refused ending, which rules out a missing file as the cause.
    WriteFile(c.name, tga);
    IMAGE image;
    EXPECT_EQ(image.Load(c.name), c.loads);
    EXPECT_EQ(LogLines(), c.lines);
}

std::vector<std::string> ReadAsTga(const std::string& name) {
    return {"<-> Loading " + name + " in LoadUncompressedTGA()",
            "<-> Loaded " + name + " correctly."};
}

std::vector<std::string> NotAnEnding(const std::string& name) {
    return {"<!> " + name + " does not end in \".tga\", \".bmp\" or \"pcx\""};
}

// An ending counts in all lower or all upper case, but not mixed. No dot is needed, so "xtga" and
// plain "tga" load, while "ga" is too short to match. The PCX reader logs a loading line before it
// refuses the file; the BMP reader logs only the refusal.
INSTANTIATE_TEST_SUITE_P(
    Names, EndingTest,
    ::testing::Values(
        Ending{"x.tga", true, ReadAsTga("x.tga")}, Ending{"x.TGA", true, ReadAsTga("x.TGA")},
        Ending{"xtga", true, ReadAsTga("xtga")}, Ending{"tga", true, ReadAsTga("tga")},
        Ending{"x.Tga", false, NotAnEnding("x.Tga")}, Ending{"x.tgA", false, NotAnEnding("x.tgA")},
        Ending{"ga", false, NotAnEnding("ga")}, Ending{"x.png", false, NotAnEnding("x.png")},
        Ending{"x.bmp", false, {"<!> x.bmp is not a legal .BMP"}},
        Ending{"x.BMP", false, {"<!> x.BMP is not a legal .BMP"}},
        Ending{"x.Bmp", false, NotAnEnding("x.Bmp")},
        Ending{"x.pcx",
               false,
               {"<-> Loading x.pcx in LoadPCX()", "<!> x.pcx is not a legal .PCX file"}},
        Ending{"x.PCX",
               false,
               {"<-> Loading x.PCX in LoadPCX()", "<!> x.PCX is not a legal .PCX file"}}),
    [](const auto& info) { return Named(info.param.name); });

TEST_F(ImageTest, ErrorLinesAreEchoedToStandardOutput) {
    IMAGE image;
    ::testing::internal::CaptureStdout();
    image.Load("missing.tga");
    // This file does not exist either, yet the message is about its ending.
    image.Load("x.gif");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "<!> missing.tga does not exist\n<!> x.gif does not end in \".tga\", \".bmp\" or "
              "\"pcx\"\n");
}

TEST_F(ImageTest, LoadLeavesNothingOfTheEarlierPicture) {
    WriteFile("good.tga", tga);
    // The header claims 7 x 9 pixels at 16 bits, a depth the reader refuses after it has taken
    // these values.
    Bytes sixteenBit = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 9, 0, 16, 0, 1, 2};
    WriteFile("16.tga", sixteenBit);
    IMAGE image;
    ASSERT_TRUE(image.Load("good.tga"));
    EXPECT_EQ(RecordOf(image), (Record{true, 24, 1, 1, GL_RGB}));
    EXPECT_FALSE(image.Load("missing.tga"));
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));
    EXPECT_EQ(image.rowLength, 0u);

    ASSERT_TRUE(image.Load("good.tga"));
    EXPECT_FALSE(image.Load("16.tga"));
    // The header values of the refused file remain, but format and row length are 0, and nothing
    // of the 1 x 1 picture survives.
    EXPECT_EQ(RecordOf(image), (Record{false, 16, 7, 9, 0}));
    EXPECT_EQ(image.rowLength, 0u);

    ASSERT_TRUE(image.Load("good.tga"));
    EXPECT_FALSE(image.Load("good.gif"));
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));
}

} // namespace

namespace {

Bytes Bmp(std::uint16_t bitCount, std::uint32_t width, std::uint32_t height) {
    Bytes file = {'B', 'M'};
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, width);
    Put32(file, 22, height);
    Put16(file, 28, bitCount);
    // After the 54 header bytes this leaves 1024 for an 8-bit palette and 64 for pixels, more than
    // a 2 x 2 picture needs.
    file.resize(54 + 1024 + 64, 1);
    return file;
}

// The other window corners stay 0, so there is one row, and an xmax of 2 makes it three pixels
// wide to match the data. Marker 12 announces the palette; 11 is refused.
Bytes Pcx(std::uint16_t xmax, std::uint8_t marker) {
    Bytes file(128, 0);
    file[0] = 10, file[1] = 5;
    Put16(file, 8, xmax);
    Append(file, {1, 2, 3});
    file.push_back(marker);
    Append(file, Bytes(768, 7));
    return file;
}

// Every way out of every reader, successful or not, leaves no file open.
TEST_F(ImageTest, NoFileStaysOpenOnAnyPath) {
    // The picture has one pixel, but packet 0x81 is a run of two.
    const Bytes rleTooMany = {0, 0, 10, 0, 0, 0,  0, 0,    0, 0, 0,
                              0, 1, 0,  1, 0, 24, 0, 0x81, 1, 2, 3};
    Bytes mapped = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0};
    Append(mapped, Bytes(768 + 2, 3));
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"good.tga", tga},
        {"short.tga", Bytes(tga.begin(), tga.end() - 1)},
        {"header.tga", Bytes(tga.begin(), tga.begin() + 14)},
        {"depth.tga",
         [] {
             Bytes file = tga;
             file[16] = 16;
             return file;
         }()},
        {"many.tga", rleTooMany},
        {"cut.tga", Bytes(rleTooMany.begin(), rleTooMany.end() - 1)},
        {"mapped.tga", mapped},
        {"good24.bmp", Bmp(24, 2, 2)},
        {"good8.bmp", Bmp(8, 2, 2)},
        {"bpp.bmp", Bmp(16, 2, 2)},
        {"negative24.bmp", Bmp(24, 2, std::uint32_t(-2))},
        {"negative8.bmp", Bmp(8, 2, std::uint32_t(-2))},
        {"cut.bmp", Bytes(30, 'B')},
        {"good.pcx", Pcx(2, 12)},
        {"marker.pcx", Pcx(2, 11)},
        {"negative.pcx", Pcx(0xFFFF, 12)},
        {"short.pcx", Bytes(100, 10)},
    };
    for (const auto& [name, bytes] : files)
        WriteFile(name, bytes);
    // Counted after all files are written and before the first load, so a descriptor left open by
    // a reader shows as a difference.
    const std::size_t before = OpenDescriptors();
    IMAGE image;
    for (const auto& [name, bytes] : files) {
        // The result is ignored on purpose, since good and broken files must both bring the count
        // back.
        image.Load(name.c_str());
        EXPECT_EQ(OpenDescriptors(), before) << name;
    }
    for (const char* missing : {"none.tga", "none.bmp", "none.pcx"}) {
        image.Load(missing);
        EXPECT_EQ(OpenDescriptors(), before) << missing;
    }
}

} // namespace
