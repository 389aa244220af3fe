/*
 * Builds PCX files from a window, run-length coded data and a palette, and checks the picture, log
 * and record that IMAGE::Load gives for them. Decoding goes from data bytes to palette indices,
 * drops the padding of each line, looks up the colours and turns the rows over so that the bottom
 * one comes first. One table covers files that load, the other files refused at successive stages,
 * where the record shows how far the reader came.
 */
#include "image_fixture.h"

#include <GL/gl.h>

namespace {

// Both corners belong to the picture, so width is xmax - xmin + 1: the window 10,20 to 11,22 is 2
// x 3.
struct Window {
    std::uint16_t xmin, ymin, xmax, ymax;
};

// Entry i is red i, green 255 - i, blue 3i.
Bytes Palette() {
    Bytes palette;
    // The blue value wraps at 256, so entry 100 is 100, 155, 44.
    for (int i = 0; i < 256; ++i)
        Append(palette, {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(3 * i)});
    return palette;
}

// The marker must sit directly before the 768 palette bytes, 769 from the end of the file, because
// the reader looks for it there. With bytesPerLine left at 0, lines are taken to be as wide as the
// window.
Bytes Pcx(Window window, const Bytes& data, std::uint16_t bytesPerLine = 0, int marker = 12) {
    Bytes file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    Put16(file, 4, window.xmin);
    Put16(file, 6, window.ymin);
    Put16(file, 8, window.xmax);
    Put16(file, 10, window.ymax);
    file[65] = 1;
    Put16(file, 66, bytesPerLine);
    Append(file, data);
    file.push_back(std::uint8_t(marker));
    Append(file, Palette());
    return file;
}

// The picture for decoded indices (top row first): rows turned over, each index through
// the palette.
Bytes Expected(const std::vector<Bytes>& topRowFirst) {
    Bytes out;
    // Walks the rows backwards: rows {1, 2}, {3, 4} give the colours of 3, 4, 1, 2.
    for (auto row = topRowFirst.rbegin(); row != topRowFirst.rend(); ++row)
        for (std::uint8_t e : *row)
            Append(out, {e, std::uint8_t(255 - e), std::uint8_t(3 * e)});
    return out;
}

struct Decoded {
    const char* what;
    Window window;
    std::uint16_t bytesPerLine;
    Bytes data;
    std::vector<Bytes> rows; // decoded indices, top row first
};

void PrintTo(const Decoded& c, std::ostream* out) {
    *out << c.what;
}

class PcxDecodeTest : public ImageTest, public ::testing::WithParamInterface<Decoded> {};

TEST_P(PcxDecodeTest, IndicesComeOutThroughThePaletteBottomRowFirst) {
    const Decoded& c = GetParam();
    WriteFile("x.pcx", Pcx(c.window, c.data, c.bytesPerLine));
    IMAGE image;
    ASSERT_TRUE(image.Load("x.pcx"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"<-> Loading x.pcx in LoadPCX()",
                                                    "<-> Loaded x.pcx correctly."}));
    // The size comes from the expected rows, not from the window, so the reader's own sum is
    // tested. The check for an empty table entry keeps rows[0] from being read when there is none.
    const std::uint32_t width = std::uint32_t(c.rows.empty() ? 0 : c.rows[0].size());
    EXPECT_EQ(RecordOf(image), (Record{true, 24, width, std::uint32_t(c.rows.size()), GL_RGB}));
    // Decoded rows carry no padding: three pixels take 9 bytes.
    EXPECT_EQ(image.rowLength, 3u * width);
    Bytes expected = Expected(c.rows);
    EXPECT_EQ(Pixels(image, expected.size()), expected);
}

// A byte with its top two bits set is a run whose length is in the low six: 0xC3, 7 means three
// sevens, and 0xC0 is a run of none. So 0xBF (191) is the highest index that can stand alone, and
// 192 is written 0xC1, 0xC0. Padding is counted in decoded bytes: with width 3 and 4 bytes per
// line, 0xC4, 8 fills one row and its pad byte.
INSTANTIATE_TEST_SUITE_P(
    Decoding, PcxDecodeTest,
    ::testing::Values(
        Decoded{"literals up to 191", {0, 0, 2, 0}, 0, {0, 100, 0xBF}, {{0, 100, 191}}},
        Decoded{"run of three", {0, 0, 3, 0}, 0, {0xC3, 7, 1}, {{7, 7, 7, 1}}},
        Decoded{"empty run stores nothing", {0, 0, 1, 0}, 0, {0xC0, 99, 5, 6}, {{5, 6}}},
        Decoded{"indices of 192 and more need a run",
                {0, 0, 1, 0},
                0,
                {0xC1, 0xC0, 0xC1, 0xFF},
                {{192, 255}}},
        Decoded{"window 0,0 to 3,1",
                {0, 0, 3, 1},
                0,
                {1, 2, 3, 4, 5, 6, 7, 8},
                {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        Decoded{"window away from the origin",
                {10, 20, 11, 22},
                0,
                {1, 2, 3, 4, 5, 6},
                {{1, 2}, {3, 4}, {5, 6}}},
        Decoded{"one pixel", {7, 7, 7, 7}, 0, {42}, {{42}}},
        Decoded{"run crossing the end of a line",
                {0, 0, 2, 1},
                0,
                {9, 0xC4, 3, 4},
                {{9, 3, 3}, {3, 3, 4}}},
        Decoded{"run past the end is cut", {0, 0, 1, 0}, 0, {0xC5, 9}, {{9, 9}}},
        Decoded{"odd width with a pad byte per line",
                {0, 0, 2, 1},
                4,
                {1, 2, 3, 0x77, 4, 5, 6, 0x77},
                {{1, 2, 3}, {4, 5, 6}}},
        Decoded{"pad byte inside a run",
                {0, 0, 2, 1},
                4,
                {0xC4, 8, 0xC3, 9, 0},
                {{8, 8, 8}, {9, 9, 9}}},
        Decoded{"bytes per line below the width is ignored",
                {0, 0, 2, 1},
                1,
                {1, 2, 3, 4, 5, 6},
                {{1, 2, 3}, {4, 5, 6}}}),
    [](const auto& info) { return Named(info.param.what); });

TEST_F(ImageTest, EmptyWindowLoadsAnEmptyPictureButStillNeedsThePalette) {
    // With xmax one below xmin the width is 4 - 5 + 1 = 0, and the height 2 - 0 + 1 = 3.
    WriteFile("x.pcx", Pcx({5, 0, 4, 2}, {}));
    WriteFile("y.pcx", Pcx({5, 0, 4, 2}, {}, 0, 11));
    IMAGE image;
    EXPECT_TRUE(image.Load("x.pcx"));
    EXPECT_EQ(image.width, 0u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_FALSE(image.Load("y.pcx"));
    // The log holds the lines of both loads, so only the last one is compared.
    EXPECT_EQ(LogLines().back(),
              "<!> y.pcx is not a legal .PCX file - the palette data has an illegal header, 11");
}

class PcxFailureTest : public ImageTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(PcxFailureTest, LogsTheReasonAndLeavesTheRecordAsDocumented) {
    ExpectRefused("x.pcx", GetParam());
}

// Takes the file by value, so the shared good file stays as it is. The position must lie inside
// the file, since it is not checked.
Bytes Patched(Bytes file, std::size_t at, std::uint8_t value) {
    file[at] = value;
    return file;
}

const std::string loading = "<-> Loading x.pcx in LoadPCX()";
const std::string illegal = "<!> x.pcx is not a legal .PCX file";
const Bytes good = Pcx({0, 0, 1, 0}, {1, 2});

// Depth 24 and GL_RGB stand in every record, while width and height stay 0 until the first header
// bytes are accepted. The sizes in the messages count one byte per pixel: 3 - 5 + 1 = -1 by 3 rows
// gives -3, and -8 by -8 gives 64, which is refused although positive. A marker of -1 means the
// file is too short to have one 769 bytes from its end.
INSTANTIATE_TEST_SUITE_P(
    Files, PcxFailureTest,
    ::testing::Values(
        Failure{"version 3", Patched(good, 1, 3), {loading, illegal}, {false, 24, 0, 0, GL_RGB}},
        Failure{
            "manufacturer 11", Patched(good, 0, 11), {loading, illegal}, {false, 24, 0, 0, GL_RGB}},
        Failure{"one byte", {10}, {loading, illegal}, {false, 24, 0, 0, GL_RGB}},
        Failure{"marker 11",
                Pcx({0, 0, 1, 0}, {1, 2}, 0, 11),
                {loading, "<!> x.pcx is not a legal .PCX file - the palette data has an illegal "
                          "header, 11"},
                {false, 24, 2, 1, GL_RGB}},
        Failure{"shorter than 769 bytes",
                [] {
                    Bytes file = Pcx({0, 0, 1, 0}, {1, 2});
                    // The whole file has 128 + 2 + 1 + 768 = 899 bytes, so this cuts it below the
                    // 769 needed to reach a marker.
                    file.resize(700, 12);
                    return file;
                }(),
                {loading, "<!> x.pcx is not a legal .PCX file - the palette data has an illegal "
                          "header, -1"},
                {false, 24, 2, 1, GL_RGB}},
        Failure{"header only",
                Bytes(good.begin(), good.begin() + 4),
                {loading, "<!> x.pcx is not a legal .PCX file - the palette data has an illegal "
                          "header, -1"},
                {false, 24, 1, 1, GL_RGB}},
        Failure{"negative width",
                Pcx({5, 0, 3, 2}, {}),
                {loading, "<!> Unable to allocate -3 bytes for the image data of x.pcx"},
                {false, 24, 0xFFFFFFFFu, 3, GL_RGB}},
        Failure{"negative height",
                Pcx({0, 9, 1, 0}, {}),
                {loading, "<!> Unable to allocate -16 bytes for the image data of x.pcx"},
                {false, 24, 2, 0xFFFFFFF8u, GL_RGB}},
        Failure{"both negative",
                Pcx({9, 9, 0, 0}, {}),
                {loading, "<!> Unable to allocate 64 bytes for the image data of x.pcx"},
                {false, 24, 0xFFFFFFF8u, 0xFFFFFFF8u, GL_RGB}},
        Failure{"small file claiming 65535 x 65535",
                Pcx({0, 0, 65534, 65534}, {0xFF, 0xFF}),
                {loading, "<!> Unable to allocate 4294836225 bytes for the image data of x.pcx"},
                {false, 24, 65535, 65535, GL_RGB}}),
    [](const auto& info) { return Named(info.param.what); });

} // namespace
