// The wall texture as uploaded from what the TGA reader made of "decal.tga", for widths whose
// rows are and are not a multiple of 4 bytes.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "application_state.h"
#include "decal_texture.h"
#include "demo_context.h"

namespace {

struct DecalCase {
    const char* name;
    int width, height, depth;
};

// gtest finds this overload by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const DecalCase& c, std::ostream* out) {
    *out << c.name;
}

// A distinct colour for every pixel, so that a skewed row shows.
int Channel(int x, int y, int c) {
    // The mask keeps the low byte: x = 1, y = 2, c = 0 gives 37 + 202 + 0 + 13 = 252, while c = 1
    // gives 311, which is stored as 55.
    return (x * 37 + y * 101 + c * 59 + 13) & 0xFF;
}

void WriteTga(const std::string& path, const DecalCase& c) {
    // The first 12 bytes of a TGA header: no ID field, no colour map, type 2 for uncompressed true
    // colour, origin at 0, 0. Width and height follow with the low byte first, so 256 is written
    // as 0, 1.
    std::vector<unsigned char> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    file.push_back(static_cast<unsigned char>(c.width & 0xFF));
    file.push_back(static_cast<unsigned char>(c.width >> 8));
    file.push_back(static_cast<unsigned char>(c.height & 0xFF));
    file.push_back(static_cast<unsigned char>(c.height >> 8));
    file.push_back(static_cast<unsigned char>(c.depth));
    file.push_back(0);
    for (int y = 0; y < c.height; ++y) // the bottom row first
        for (int x = 0; x < c.width; ++x) {
            // TGA stores blue, green, red, while Channel counts red as 0, so the indices run
            // backwards here.
            file.push_back(static_cast<unsigned char>(Channel(x, y, 2))); // blue
            file.push_back(static_cast<unsigned char>(Channel(x, y, 1)));
            file.push_back(static_cast<unsigned char>(Channel(x, y, 0)));
            if (c.depth == 32)
                file.push_back(static_cast<unsigned char>(Channel(x, y, 3)));
        }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // test loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

class DecalUpload : public ::testing::TestWithParam<DecalCase> {};

// Sends a written picture through decalImage and CreateDecalTexture, then reads level 0 back. The
// queries depend on the new texture still being bound to GL_TEXTURE_2D.
TEST_P(DecalUpload, TextureHoldsThePictureRowByRow) {
    const DecalCase& c = GetParam();
    EnsureDemoContext();
    const std::string path = std::string(c.name) + ".tga";
    WriteTga(path, c);
    ASSERT_TRUE(decalImage.Load(path.c_str()));
    CreateDecalTexture();

    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    std::vector<unsigned char> texels(static_cast<size_t>(c.width) * c.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Puts the GL default back, since later tests share this context.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Mismatches are counted rather than expected one by one, so a skewed picture gives one
    // failure instead of up to 4096 for the 256 by 4 case.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                // A 24-bit picture has no alpha, and an RGBA read-back gives 255 in its place.
                int want = ch < 3 || c.depth == 32 ? Channel(x, y, ch) : 255;
                wrong += texels[(static_cast<size_t>(y) * c.width + x) * 4 + ch] != want;
            }
    EXPECT_EQ(wrong, 0) << "texel bytes that differ from the picture";

    GLint value = 0, alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the upload leaves the unpack alignment as it found it";
    const GLenum parameters[4][2] = {{GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                     {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                     {GL_TEXTURE_WRAP_S, GL_REPEAT},
                                     {GL_TEXTURE_WRAP_T, GL_REPEAT}};
    for (const auto& parameter : parameters) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter[0], &value);
        EXPECT_EQ(static_cast<GLenum>(value), parameter[1]);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Three-byte pixels make rows of 9 and 15 bytes. Under an unpack alignment of 4 GL would step 12
// and 16 bytes per row and skew the picture. The rows of 12 and 768 bytes fit either way.
INSTANTIATE_TEST_SUITE_P(Common, DecalUpload,
                         ::testing::Values(DecalCase{"rows_of_9_bytes", 3, 3, 24},
                                           DecalCase{"rows_of_15_bytes", 5, 2, 24},
                                           DecalCase{"rows_of_12_bytes", 3, 3, 32},
                                           DecalCase{"rows_of_768_bytes", 256, 4, 24}),
                         [](const ::testing::TestParamInfo<DecalCase>& info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so the case names keep to them.
                             return std::string(info.param.name);
                         });

} // namespace
