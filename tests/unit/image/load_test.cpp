#include "image_fixture.h"

#include <GL/gl.h>

namespace {

// A 1 x 1 uncompressed 24-bit TGA; under a BMP or PCX name it is not a legal file.
const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};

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
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(ImageTest, ErrorLinesAreEchoedToStandardOutput) {
    IMAGE image;
    ::testing::internal::CaptureStdout();
    image.Load("missing.tga");
    image.Load("x.gif");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "<!> missing.tga does not exist\n<!> x.gif does not end in \".tga\", \".bmp\" or "
              "\"pcx\"\n");
}

TEST_F(ImageTest, LoadLeavesNothingOfTheEarlierPicture) {
    WriteFile("good.tga", tga);
    Bytes sixteenBit = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 9, 0, 16, 0, 1, 2};
    WriteFile("16.tga", sixteenBit);
    IMAGE image;
    ASSERT_TRUE(image.Load("good.tga"));
    EXPECT_EQ(RecordOf(image), (Record{true, 24, 1, 1, GL_RGB}));
    EXPECT_FALSE(image.Load("missing.tga"));
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));

    ASSERT_TRUE(image.Load("good.tga"));
    EXPECT_FALSE(image.Load("16.tga"));
    EXPECT_EQ(RecordOf(image), (Record{false, 16, 7, 9, 0}));

    ASSERT_TRUE(image.Load("good.tga"));
    EXPECT_FALSE(image.Load("good.gif"));
    EXPECT_EQ(RecordOf(image), (Record{false, 0, 0, 0, 0}));
}

} // namespace
