// A string composed into a few bitmaps must set every pixel as many times as its glyphs drawn
// one by one do, wherever the raster position lets the composition be placed, and must refuse
// what it cannot stand for exactly.

#include "compile/text/string_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

using nvemu::ComposeString;
using nvemu::Glyph;
using nvemu::GlyphRef;
using nvemu::PixelSet;
using nvemu::PlacesExactly;
using nvemu::StringBitmap;

using Counts = std::map<std::pair<long, long>, int>;

// `pattern` rows top row first, '#' a set pixel.
GlyphRef MakeGlyph(std::vector<const char*> pattern, float xorig, float yorig, float xmove,
                   float ymove = 0) {
    auto glyph = std::make_shared<Glyph>();
    glyph->height = static_cast<int>(pattern.size());
    glyph->width = glyph->height > 0 ? static_cast<int>(std::strlen(pattern[0])) : 0;
    glyph->xorig = xorig;
    glyph->yorig = yorig;
    glyph->xmove = xmove;
    glyph->ymove = ymove;
    const int rowBytes = nvemu::RowBytes(glyph->width);
    glyph->rows.assign(static_cast<size_t>(rowBytes) * glyph->height, 0);
    for (int y = 0; y < glyph->height; ++y)
        for (int x = 0; x < glyph->width; ++x)
            if (pattern[glyph->height - 1 - y][x] == '#')
                glyph->rows[static_cast<size_t>(y) * rowBytes + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    return glyph;
}

// What GL draws glyph by glyph from raster position (x, y): the fragments at each pixel.
Counts DrawnOneByOne(const std::vector<GlyphRef>& glyphs, float x, float y) {
    Counts counts;
    for (const GlyphRef& glyph : glyphs) {
        const long left = static_cast<long>(std::floor(x - glyph->xorig));
        const long bottom = static_cast<long>(std::floor(y - glyph->yorig));
        for (int row = 0; row < glyph->height; ++row)
            for (int column = 0; column < glyph->width; ++column)
                if (PixelSet(glyph->rows, glyph->width, column, row))
                    ++counts[{left + column, bottom + row}];
        x += glyph->xmove;
        y += glyph->ymove;
    }
    return counts;
}

// What the composed layers draw from the same raster position.
Counts DrawnComposed(const StringBitmap& string, float x, float y) {
    Counts counts;
    const long left = static_cast<long>(std::floor(x + static_cast<float>(string.left)));
    const long bottom = static_cast<long>(std::floor(y + static_cast<float>(string.bottom)));
    for (int layer = 0; layer < string.layerCount; ++layer)
        for (int row = 0; row < string.height; ++row)
            for (int column = 0; column < string.width; ++column)
                if (PixelSet(string.layers[layer], string.width, column, row))
                    ++counts[{left + column, bottom + row}];
    return counts;
}

const GlyphRef kA = MakeGlyph({".#.", "#.#", "###", "#.#"}, 0, 0, 4);
const GlyphRef kDescender = MakeGlyph({"##", ".#", ".#", "#."}, 1, 2, 3);
const GlyphRef kSpace = MakeGlyph({}, 0, 0, 4);
// Wider than its advance: it sets pixels of the glyph after it.
const GlyphRef kWide = MakeGlyph({"######", "#....#"}, 0, 0, 3);
const GlyphRef kRaised = MakeGlyph({"#", "#"}, -2, -5, 2, 3);
const GlyphRef kStacked = MakeGlyph({"##"}, 0, 0, 0);

struct Case {
    const char* name;
    std::vector<GlyphRef> glyphs;
    int layers;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"Letters", {kA, kA, kDescender, kA}, 1},
    {"SpacesAndLetters", {kSpace, kA, kSpace, kSpace, kDescender}, 1},
    {"OverlappingGlyphs", {kWide, kWide, kA}, 2},
    {"OriginsAndVerticalMoves", {kRaised, kA, kRaised, kDescender}, 2},
    {"FourOnOnePixel", {kStacked, kStacked, kStacked, kStacked}, 4},
};

class ComposedString : public ::testing::TestWithParam<Case> {};

TEST_P(ComposedString, SetsEachPixelAsOftenAsTheGlyphsDo) {
    const Case& c = GetParam();
    StringBitmap string;
    std::vector<std::uint8_t> coverage;
    ASSERT_TRUE(ComposeString(c.glyphs.data(), c.glyphs.size(), 4096, string, coverage));
    EXPECT_EQ(string.layerCount, c.layers);
    float xmove = 0, ymove = 0;
    for (const GlyphRef& glyph : c.glyphs) {
        xmove += glyph->xmove;
        ymove += glyph->ymove;
    }
    EXPECT_EQ(string.xmove, xmove);
    EXPECT_EQ(string.ymove, ymove);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {17.0f, 9.0f}, {-3.0f, 2.0f}, {10.5f, 20.25f}}) {
        SCOPED_TRACE(::testing::Message() << "raster " << x << ", " << y);
        EXPECT_TRUE(PlacesExactly(c.glyphs.data(), c.glyphs.size(), string, x, y));
        EXPECT_EQ(DrawnComposed(string, x, y), DrawnOneByOne(c.glyphs, x, y));
    }
}

INSTANTIATE_TEST_SUITE_P(Strings, ComposedString, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeString, AStringWithoutPixelsOnlyMoves) {
    const std::vector<GlyphRef> glyphs = {kSpace, kSpace};
    StringBitmap string;
    std::vector<std::uint8_t> coverage;
    ASSERT_TRUE(ComposeString(glyphs.data(), glyphs.size(), 4096, string, coverage));
    EXPECT_EQ(string.layerCount, 0);
    EXPECT_EQ(string.xmove, 8.0f);
    EXPECT_TRUE(PlacesExactly(glyphs.data(), glyphs.size(), string, 0.75f, 3));
}

TEST(ComposeString, RefusesWhatNoFewBitmapsDrawExactly) {
    const struct {
        const char* name;
        std::vector<GlyphRef> glyphs;
        int maxSize;
    } refused[] = {
        {"FractionalAdvance", {kA, MakeGlyph({"#"}, 0, 0, 2.5f), kA}, 4096},
        {"FractionalOrigin", {MakeGlyph({"#"}, 0.5f, 0, 2)}, 4096},
        {"FractionalAdvanceOfABlank", {MakeGlyph({}, 0, 0, 0.25f), kA}, 4096},
        {"LargerThanTheHostTakes", {kA, kA, kA}, 10},
        {"FiveOnOnePixel", {kStacked, kStacked, kStacked, kStacked, kStacked}, 4096},
    };
    for (const auto& c : refused) {
        StringBitmap string;
        std::vector<std::uint8_t> coverage;
        EXPECT_FALSE(ComposeString(c.glyphs.data(), c.glyphs.size(), c.maxSize, string, coverage))
            << c.name;
    }
}

// Raster positions where the composition cannot be sure to land as the glyphs would.
TEST(PlacesExactly, DeclinesWhereHostsMayRoundDifferently) {
    const std::vector<GlyphRef> glyphs = {kA, kA};
    StringBitmap string;
    std::vector<std::uint8_t> coverage;
    ASSERT_TRUE(ComposeString(glyphs.data(), glyphs.size(), 4096, string, coverage));
    // glRasterPos2i(222, 333) under a 480-pixel glOrtho flipped upside down: just below 147,
    // which GL's floor puts in row 146 and a host's floor after an epsilon in row 147.
    const float belowAWhole = 146.999985f;
    EXPECT_FALSE(PlacesExactly(glyphs.data(), glyphs.size(), string, 10, belowAWhole));
    EXPECT_FALSE(PlacesExactly(glyphs.data(), glyphs.size(), string, belowAWhole, 10));
    // Where floats no longer hold the half: the glyphs' moves round one by one, the string's
    // move once, to different places.
    const float halfBeyondPrecision = 8388607.5f;
    EXPECT_FALSE(PlacesExactly(glyphs.data(), glyphs.size(), string, halfBeyondPrecision, 0));
    EXPECT_TRUE(PlacesExactly(glyphs.data(), glyphs.size(), string, 146.5f, 146.25f));
}

} // namespace
