// glBitmap images read as GL's unpack rules say, into one layout: rows bottom up, each row's
// bytes whole, the leftmost pixel in the top bit.

#include "compile/text/glyph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using nvemu::BitmapUnpack;
using nvemu::UnpackBitmap;

struct Case {
    const char* name;
    BitmapUnpack unpack;
    int width, height;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint8_t> rows;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

BitmapUnpack Unpack(int alignment, int rowLength = 0, int skipRows = 0, int skipPixels = 0,
                    bool lsbFirst = false) {
    return BitmapUnpack{alignment, rowLength, skipRows, skipPixels, lsbFirst};
}

const Case kCases[] = {
    {"ByteRows", Unpack(1), 3, 2, {0xA0, 0x40}, {0xA0, 0x40}},
    {"PaddedToTheAlignment",
     Unpack(4),
     9,
     2,
     {0xFF, 0x80, 0x11, 0x22, 0x01, 0x00, 0x33, 0x44},
     {0xFF, 0x80, 0x01, 0x00}},
    // Bits past the width in a row's last byte are not the image's.
    {"BitsPastTheWidthDropped", Unpack(1), 4, 1, {0xFF}, {0xF0}},
    {"RowLengthSetsTheStride", Unpack(1, 16), 4, 2, {0x90, 0xFF, 0x60, 0xFF}, {0x90, 0x60}},
    {"SkippedRows", Unpack(1, 0, 1), 8, 1, {0x01, 0x80}, {0x80}},
    // Three pixels skipped: the row starts at the fourth bit of its first byte.
    {"SkippedPixelsAcrossAByte", Unpack(1, 0, 0, 3), 8, 1, {0x1F, 0xE0}, {0xFF}},
    {"LeastSignificantBitFirst", Unpack(1, 0, 0, 0, true), 3, 1, {0x05}, {0xA0}},
    {"LsbFirstAfterSkippedPixels", Unpack(1, 0, 0, 6, true), 3, 1, {0x40, 0x01}, {0xA0}},
    {"NoPixels", Unpack(4), 0, 0, {0xFF}, {}},
};

class UnpackBitmapTest : public ::testing::TestWithParam<Case> {};

TEST_P(UnpackBitmapTest, ReadsWhatGlReads) {
    const Case& c = GetParam();
    EXPECT_EQ(UnpackBitmap(c.unpack, c.width, c.height, c.bits.data()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Images, UnpackBitmapTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnpackBitmap, ANullImageHasNoPixels) {
    EXPECT_TRUE(UnpackBitmap(Unpack(4), 1, 1, nullptr).empty());
}

} // namespace
