/*
 * Checks the NV texture formats from both ends: as storage, by uploading texels and reading them
 * back with the level queries, and as input to texturing, by drawing a quad and comparing its
 * colour. Uploads go through plain images, sub-images, a pixel buffer, immutable storage,
 * framebuffer copies and display lists. The helpers work on whichever texture is bound to the
 * active unit, so the active unit matters before each call. TakeError both checks and empties the
 * error queue, which keeps one step's error out of the next. The context outlives a test, so pixel
 * transfer values in particular are put back by hand.
 */
#include <gtest/gtest.h>

#include "texture_shader_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fragment_gl::Color;
using texture_shader_gl::ExpectColor;
using texture_shader_gl::TextureShaderOnDriver;
using texture_shader_gl::WhereReadTexture;

// A 1x1 2D texture of `internal` on the active unit from `texel` in `format` as floats; nearest.
GLuint FloatTexture(GLenum internal, GLenum format, const std::vector<float>& texel) {
    // The new texture is left bound, and the tests here rely on that binding and not on the
    // returned name. The vector must hold one float for each component of the format, as
    // glTexImage2D reads it without knowing its length.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), 1, 1, 0, format, GL_FLOAT,
                 texel.data());
    return name;
}

// Unit 0's 2D texture read by a texture shader stage (its operation set), or conventionally.
void ReadTextureZeroThrough(bool textureShader) {
    // With texture shaders on, the stage's operation picks the target and the GL_TEXTURE_2D enable
    // is ignored. With them off only the enable counts, and it applies to the active unit, so unit
    // 0 must be active. The caller sets the operation beforehand.
    if (textureShader) {
        glEnable(GL_TEXTURE_SHADER_NV);
    } else {
        glDisable(GL_TEXTURE_SHADER_NV);
        glEnable(GL_TEXTURE_2D);
    }
}

std::vector<float> ReadBack(GLenum format, int components) {
    // The fill value -9 lies outside what these formats can hold, so a component the query never
    // wrote fails the comparison. The count must match the format, or glGetTexImage writes past
    // the end.
    std::vector<float> out(static_cast<std::size_t>(components), -9);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, out.data());
    return out;
}

// Each NV format stored and read back in its own external format, within its precision, with
// its NV internal format and component sizes in the level queries.
TEST_F(TextureShaderOnDriver, NvFormatsKeepTheirValuesAndTheirQueries) {
    // The two vectors differ where the format clamps: unsigned HILO turns (-0.5, 1.5) into (0, 1),
    // and the signed formats stop at -1. The precision is about one step of the stored component.
    // The size query asks for one component, and gives 0 for one that the format lacks, such as
    // red in a HILO texture.
    const struct {
        GLenum internal, format;
        std::vector<float> in, out;
        float precision;
        GLenum sizeName;
        GLint size;
    } kCases[] = {
        {GL_HILO16_NV,
         GL_HILO_NV,
         {0.25f, 0.75f},
         {0.25f, 0.75f},
         1 / 65535.0f,
         GL_TEXTURE_HI_SIZE_NV,
         16},
        {GL_SIGNED_HILO16_NV,
         GL_HILO_NV,
         {-0.5f, 0.125f},
         {-0.5f, 0.125f},
         1 / 32767.0f,
         GL_TEXTURE_LO_SIZE_NV,
         16},
        {GL_HILO_NV, GL_HILO_NV, {-0.5f, 1.5f}, {0, 1}, 1 / 65535.0f, GL_TEXTURE_RED_SIZE, 0},
        {GL_DSDT8_NV,
         GL_DSDT_NV,
         {-0.5f, 0.25f},
         {-0.5f, 0.25f},
         1 / 127.0f,
         GL_TEXTURE_DS_SIZE_NV,
         8},
        {GL_DSDT_MAG_NV,
         GL_DSDT_MAG_NV,
         {0.5f, -1.5f, 0.75f},
         {0.5f, -1, 0.75f},
         1 / 127.0f,
         GL_TEXTURE_MAG_SIZE_NV,
         8},
        {GL_DSDT8_MAG8_INTENSITY8_NV,
         GL_DSDT_MAG_VIB_NV,
         {0.5f, -0.25f, 0.75f, 0.5f},
         {0.5f, -0.25f, 0.75f, 0.5f},
         1 / 127.0f,
         GL_TEXTURE_INTENSITY_SIZE,
         8},
        {GL_SIGNED_RGBA8_NV,
         GL_RGBA,
         {-0.5f, 0.5f, -1.5f, 1},
         {-0.5f, 0.5f, -1, 1},
         1 / 127.0f,
         GL_TEXTURE_ALPHA_SIZE,
         8},
        {GL_SIGNED_RGB8_UNSIGNED_ALPHA8_NV,
         GL_RGBA,
         {-0.25f, 0.5f, 0.75f, 0.5f},
         {-0.25f, 0.5f, 0.75f, 0.5f},
         1 / 255.0f,
         GL_TEXTURE_RED_SIZE,
         8},
    };
    for (const auto& c : kCases) {
        FloatTexture(c.internal, c.format, c.in);
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << std::hex << c.internal;
        // The starting values are ones no case expects, so a query that writes nothing fails.
        GLint internal = 0, size = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, c.sizeName, &size);
        EXPECT_EQ(internal, GLint(c.internal));
        EXPECT_EQ(size, c.size) << std::hex << c.internal;
        // The buffer is sized from the expected values, so these must list every component of the
        // format.
        const std::vector<float> got = ReadBack(c.format, static_cast<int>(c.out.size()));
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << std::hex << c.internal;
        for (std::size_t k = 0; k < c.out.size(); ++k) {
            EXPECT_NEAR(got[k], c.out[k], c.precision) << std::hex << c.internal << " " << k;
        }
    }
    // A host format in the same place is the host's again.
    FloatTexture(GL_DSDT8_NV, GL_DSDT_NV, {0, 0});
    // A null pointer leaves the texels undefined, which doesn't matter here: only the level's
    // format and sizes are queried. The HI size must fall to 0 along with the NV format.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    GLint internal = 0, hi = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HI_SIZE_NV, &hi);
    EXPECT_EQ(internal, GLint(GL_RGBA8));
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// The packed types: the first two components signed ((2c + 1) / 255), the others unsigned.
TEST_F(TextureShaderOnDriver, SignedPackedTypesUnpackTheirSignedComponents) {
    // From the top byte down: 0x80 is -128 and gives (-256 + 1) / 255 = -1; 0x3F is 63 and gives
    // 127 / 255; 0xFF is unsigned and gives 1; 0x40 gives 64 / 255. The second word holds the same
    // four bytes from the bottom up, so both types share one set of expected values.
    const GLuint word = (0x80u << 24) | (0x3Fu << 16) | (0xFFu << 8) | 0x40u;
    const GLuint rev = (0x40u << 24) | (0xFFu << 16) | (0x3Fu << 8) | 0x80u;
    const float expected[4] = {-1, 127 / 255.0f, 1, 64 / 255.0f};
    for (const auto& [type, data] : {std::pair{GLenum(GL_UNSIGNED_INT_S8_S8_8_8_NV), word},
                                     std::pair{GLenum(GL_UNSIGNED_INT_8_8_S8_S8_REV_NV), rev}}) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The packed word is passed by address and read as one whole texel of four components.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT8_MAG8_INTENSITY8_NV, 1, 1, 0, GL_DSDT_MAG_VIB_NV,
                     type, &data);
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
        const std::vector<float> got = ReadBack(GL_DSDT_MAG_VIB_NV, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k], expected[k], 1 / 127.0f) << k;
        }
        // Packed back into the same type, the word comes back.
        GLuint packed = 0;
        // Compared exactly, unlike the floats above: unpacking, storing and packing again must
        // land on the same 32 bits.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DSDT_MAG_VIB_NV, type, &packed);
        EXPECT_EQ(packed, data) << std::hex << packed;
        // These packed types belong to the four-component offset format alone, so asking for
        // colour is refused. Taking the error also clears it for the next pass of the loop.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, type, &packed);
        EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "packed as colour";
    }
    // From a pixel unpack buffer as from memory.
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    // Buffer entry points aren't in the shared Procs table, so they are fetched one by one here.
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    fragment_gl::Fetch(genBuffers, "glGenBuffers");
    fragment_gl::Fetch(bindBuffer, "glBindBuffer");
    fragment_gl::Fetch(bufferData, "glBufferData");
    fragment_gl::Fetch(deleteBuffers, "glDeleteBuffers");
    GLuint buffer = 0;
    genBuffers(1, &buffer);
    bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // The wanted texel is the second word. If the offset were ignored the zero word would be read,
    // and the first component would be 1 / 255 instead of -1.
    const GLuint words[2] = {0, word};
    bufferData(GL_PIXEL_UNPACK_BUFFER, sizeof words, words, GL_STATIC_DRAW);
    // While an unpack buffer is bound the last argument is a byte offset into it, written as a
    // pointer: here 4, just past the first word.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT8_MAG8_INTENSITY8_NV, 1, 1, 0, GL_DSDT_MAG_VIB_NV,
                 GL_UNSIGNED_INT_S8_S8_8_8_NV, reinterpret_cast<const GLvoid*>(sizeof(GLuint)));
    // Unbound before anything else is uploaded, since later calls pass real addresses that would
    // otherwise be taken as offsets. The image already has its texels, so the buffer can go before
    // the read back.
    bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    deleteBuffers(1, &buffer);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    const std::vector<float> got = ReadBack(GL_DSDT_MAG_VIB_NV, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k], expected[k], 1 / 127.0f) << "from a buffer " << k;
    }
}

// NV_texture_shader takes GL_BYTE data as (2c + 1) / 255, the rule of the GL of its time (the
// host's is c / 127), both ways; seen where the NV format keeps 16 bits. The unpack alignment
// pads rows of bytes.
TEST_F(TextureShaderOnDriver, SignedBytesConvertByTheNvRule) {
    // Worked by (2c + 1) / 255: 0 gives 1 / 255, -128 gives -1, 127 gives 1, -1 gives -1 / 255 and
    // 64 gives 129 / 255. The other rule would give 64 / 127, about 0.504 against 0.506, which the
    // tolerance of 1 / 65535 tells apart.
    const struct {
        const char* what;
        GLint internal;
        GLenum format;
        int components;
        std::vector<GLbyte> data; // one texel
        std::vector<float> expected;
    } kCases[] = {
        {"signed HILO", GL_SIGNED_HILO16_NV, GL_HILO_NV, 2, {0, -128}, {1 / 255.0f, -1}},
        {"DSDT_MAG",
         GL_DSDT_MAG_NV,
         GL_DSDT_MAG_NV,
         3,
         {127, -1, 64},
         {1, -1 / 255.0f, 129 / 255.0f}},
    };
    // One texture serves all the cases, and each upload redefines its level 0.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    for (const auto& c : kCases) {
        glTexImage2D(GL_TEXTURE_2D, 0, c.internal, 1, 1, 0, c.format, GL_BYTE, c.data.data());
        ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << c.what;
        const std::vector<float> got = ReadBack(c.format, c.components);
        for (int k = 0; k < c.components; ++k) {
            EXPECT_NEAR(got[k], c.expected[k], 1 / 65535.0f) << c.what << " " << k;
        }
        // Four bytes leave room for a three-byte row padded to the default pack alignment of 4.
        // The fill of 99 occurs in neither case's data, so an unwritten byte shows.
        std::vector<GLbyte> back(4, 99);
        glGetTexImage(GL_TEXTURE_2D, 0, c.format, GL_BYTE, back.data());
        for (int k = 0; k < c.components; ++k) {
            EXPECT_EQ(back[k], c.data[k]) << c.what << ", read back as bytes " << k;
        }
    }
    // 2 x 2 texels of three bytes: each row of 6 bytes starts at a multiple of 4.
    const GLbyte rows[16] = {0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 127, -128, 64, 9, 9};
    // Row 1 starts at byte 8, so texel (1, 1) starts at byte 11 and holds (127, -128, 64). Read
    // without the padding, row 1 would start at byte 6 and that texel would be (0, 0, 127). The
    // nines mark the pad bytes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT_MAG_NV, 2, 2, 0, GL_DSDT_MAG_NV, GL_BYTE, rows);
    std::vector<float> texels(12, -9);
    // As floats a row takes 24 bytes, already a multiple of 4, so there is no padding and texel
    // (1, 1) is at elements 9 to 11.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DSDT_MAG_NV, GL_FLOAT, texels.data());
    EXPECT_NEAR(texels[9], 1, 1 / 65535.0f);
    EXPECT_NEAR(texels[10], -1, 1 / 65535.0f);
    EXPECT_NEAR(texels[11], 129 / 255.0f, 1 / 65535.0f);
    glDeleteTextures(1, &name);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// glGenerateMipmap of an NV image makes levels of the same NV format (the host makes them in
// its host format), and of a host image levels of the host's.
TEST_F(TextureShaderOnDriver, GeneratedMipmapsOfAnNvImageAreOfItsFormat) {
    PFNGLGENERATEMIPMAPPROC generate = nullptr;
    fragment_gl::Fetch(generate, "glGenerateMipmap");
    ASSERT_NE(generate, nullptr);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // All four texels are equal, so their average is that same value and the test doesn't depend
    // on how the smaller level is filtered.
    const float dsdt[8] = {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT8_NV, 2, 2, 0, GL_DSDT_NV, GL_FLOAT, dsdt);
    generate(GL_TEXTURE_2D);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    GLint internal = 0, ds = 0;
    // Only level 0 was uploaded, so what level 1 reports comes from the generation alone.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_DS_SIZE_NV, &ds);
    EXPECT_EQ(internal, GLint(GL_DSDT8_NV));
    EXPECT_EQ(ds, 8);
    // Level 1 of a 2 x 2 image is a single texel, hence two floats.
    float back[2] = {9, 9};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_DSDT_NV, GL_FLOAT, back);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    EXPECT_NEAR(back[0], 0.5f, 1 / 127.0f);
    EXPECT_NEAR(back[1], -0.5f, 1 / 127.0f);
    // The same texture as a host image again: its generated levels are the host's.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_FLOAT, nullptr);
    // Level 1 still holds the NV image from before, so generating again must replace both its
    // contents and the format it reports.
    generate(GL_TEXTURE_2D);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GLint(GL_RGBA8));
    glDeleteTextures(1, &name);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// glTexStorage in an NV format gives every level that format, which sub-images then fill.
TEST_F(TextureShaderOnDriver, TexStorageInAnNvFormatHoldsItAtEveryLevel) {
    PFNGLTEXSTORAGE2DPROC storage = nullptr;
    fragment_gl::Fetch(storage, "glTexStorage2D");
    ASSERT_NE(storage, nullptr);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Two levels cover the full chain of a 2 x 2 image: 2 x 2, then 1 x 1. No texels are given, so
    // the loop checks only the format and the HI size.
    storage(GL_TEXTURE_2D, 2, GL_SIGNED_HILO16_NV, 2, 2);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    for (GLint level = 0; level < 2; ++level) {
        GLint internal = 0, hi = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HI_SIZE_NV, &hi);
        EXPECT_EQ(internal, GLint(GL_SIGNED_HILO16_NV)) << level;
        EXPECT_EQ(hi, 16) << level;
    }
    // The storage is immutable, so level 1 can't be redefined with glTexImage2D and gets its one
    // texel through a sub-image.
    const float hilo[2] = {-0.5f, 0.25f};
    glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 1, 1, GL_HILO_NV, GL_FLOAT, hilo);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    float back[2] = {9, 9};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_HILO_NV, GL_FLOAT, back);
    EXPECT_NEAR(back[0], -0.5f, 1 / 32767.0f);
    EXPECT_NEAR(back[1], 0.25f, 1 / 32767.0f);
    glDeleteTextures(1, &name);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// The first part tries mismatched definitions one at a time. The second follows a single texture
// whose image is first HILO and then signed colour, testing against each what may be written to it
// or read from it, so the order of the calls matters.
TEST_F(TextureShaderOnDriver, NvFormatErrors) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The values are irrelevant, since the errors depend on formats and types. Four floats cover
    // the largest texel used here.
    const float texel[4] = {0, 0, 0, 0};
    // An NV internal format takes only data of its own kind, in both directions. The component
    // counts must match too: the intensity format needs the fourth value that DSDT_MAG data lacks,
    // and the packed type holds four components where DSDT_MAG has three.
    const struct {
        const char* what;
        GLenum internal, format, type;
        GLenum expected;
    } kImages[] = {
        {"HILO internal, colour data", GL_HILO_NV, GL_RGBA, GL_FLOAT, GL_INVALID_OPERATION},
        {"colour internal, HILO data", GL_RGBA8, GL_HILO_NV, GL_FLOAT, GL_INVALID_OPERATION},
        {"DSDT internal, DSDT_MAG data", GL_DSDT_NV, GL_DSDT_MAG_NV, GL_FLOAT,
         GL_INVALID_OPERATION},
        {"intensity offset with DSDT_MAG data", GL_DSDT_MAG_INTENSITY_NV, GL_DSDT_MAG_NV, GL_FLOAT,
         GL_INVALID_OPERATION},
        {"packed type with DSDT_MAG", GL_DSDT_MAG_NV, GL_DSDT_MAG_NV, GL_UNSIGNED_INT_S8_S8_8_8_NV,
         GL_INVALID_OPERATION},
    };
    for (const auto& c : kImages) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(c.internal), 1, 1, 0, c.format, c.type,
                     texel);
        EXPECT_EQ(fragment_gl::TakeError(), c.expected) << c.what;
    }
    // Sub-images, copies and reads must match what the image holds.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_HILO16_NV, 1, 1, 0, GL_HILO_NV, GL_FLOAT, texel);
    // The steps below need a HILO image to be in place, so the test stops if defining it fails.
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "colour into HILO";
    // The matching format succeeds on the same image, which shows that the refusal just before
    // came from the mismatch and not from sub-images as such.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_HILO_NV, GL_FLOAT, texel);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << "HILO into HILO";
    // The framebuffer supplies colours, which can't be turned into HILO components.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "copy into HILO";
    float out[4];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "HILO read as colour";
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT_NV, 0, 0, 1, 1, 0);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "copy as DSDT";
    // Signed RGBA is an NV format too, but a colour one, so a copy from the framebuffer may define
    // it. It replaces the HILO image, and the checks that follow run the mismatches the other way
    // round.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_SIGNED_RGBA_NV, 0, 0, 1, 1, 0);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR)) << "copy as signed colour";
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GLint(GL_SIGNED_RGBA_NV));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_DSDT_NV, GL_FLOAT, texel);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "DSDT into a colour";
    glGetTexImage(GL_TEXTURE_2D, 0, GL_HILO_NV, GL_FLOAT, out);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_OPERATION)) << "colour read as HILO";
    // Border values are a set of four, so the call that takes a single value can't set them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BORDER_VALUES_NV, 0);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM)) << "scalar border values";
    glDeleteTextures(1, &name);
}

// NV_texture_shader, Errors: the HILO and texture offset formats and the two signed packed types
// are texture formats only: INVALID_ENUM from the pixel paths that are not texture images.
TEST_F(TextureShaderOnDriver, NvPixelFormatsAreRefusedOutsideTextureImages) {
    // The first four entries are refused for their format with an ordinary type. The last pairs an
    // ordinary colour format with a signed packed type, so there the type alone must cause the
    // error.
    const struct {
        GLenum format, type;
    } kRefused[] = {{GL_HILO_NV, GL_FLOAT},
                    {GL_DSDT_NV, GL_FLOAT},
                    {GL_DSDT_MAG_NV, GL_FLOAT},
                    {GL_DSDT_MAG_VIB_NV, GL_FLOAT},
                    {GL_DSDT_MAG_VIB_NV, GL_UNSIGNED_INT_S8_S8_8_8_NV},
                    {GL_RGBA, GL_UNSIGNED_INT_8_8_S8_S8_REV_NV}};
    // Ample for one pixel in any of these formats, so a call that was wrongly accepted would still
    // stay inside the vector.
    std::vector<float> pixels(64, 0.0f);
    for (const auto& c : kRefused) {
        glReadPixels(0, 0, 1, 1, c.format, c.type, pixels.data());
        EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM))
            << "glReadPixels " << std::hex << c.format << " " << c.type;
        glRasterPos2f(0, 0);
        // The error from glReadPixels has been taken by now, so this check sees only what the
        // raster position and draw calls raise.
        glDrawPixels(1, 1, c.format, c.type, pixels.data());
        EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_INVALID_ENUM))
            << "glDrawPixels " << std::hex << c.format << " " << c.type;
    }
    // The host's own formats still read.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixels.data());
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// HI_SCALE_NV and the others act on HILO and texture offset uploads, the colour ones do not.
TEST_F(TextureShaderOnDriver, NvPixelTransferScalesAndBiasesTheirComponents) {
    // The NV values and a colour scale are set together. A red scale of 2 would double a component
    // it reached, turning 0.5 into 1, so its use on a HILO upload would show.
    glPixelTransferf(GL_HI_SCALE_NV, 0.5f);
    glPixelTransferf(GL_HI_BIAS_NV, 0.25f);
    // The integer form takes -1 as the plain number -1.0, as the query below confirms; it is not
    // scaled the way integer colours are.
    glPixelTransferi(GL_DT_BIAS_NV, -1);
    glPixelTransferf(GL_RED_SCALE, 2.0f);
    GLfloat value = 0;
    glGetFloatv(GL_HI_SCALE_NV, &value);
    EXPECT_EQ(value, 0.5f);
    glGetFloatv(GL_DT_BIAS_NV, &value);
    EXPECT_EQ(value, -1.0f);
    FloatTexture(GL_HILO16_NV, GL_HILO_NV, {0.5f, 0.5f});
    std::vector<float> got = ReadBack(GL_HILO_NV, 2);
    EXPECT_NEAR(got[0], 0.5f, 1e-3) << "0.5 * 0.5 + 0.25";
    EXPECT_NEAR(got[1], 0.5f, 1e-3) << "LO untouched, RED_SCALE too";
    // The HI values return to their defaults while the DT bias stays at -1 for the next upload,
    // where dt becomes 0.75 - 1 = -0.25 and ds stays 0.5.
    glPixelTransferf(GL_HI_SCALE_NV, 1);
    glPixelTransferf(GL_HI_BIAS_NV, 0);
    FloatTexture(GL_DSDT8_NV, GL_DSDT_NV, {0.5f, 0.75f});
    got = ReadBack(GL_DSDT_NV, 2);
    EXPECT_NEAR(got[0], 0.5f, 1 / 127.0f);
    EXPECT_NEAR(got[1], -0.25f, 1 / 127.0f) << "0.75 - 1";
    glGetFloatv(GL_RED_SCALE, &value);
    EXPECT_EQ(value, 2.0f) << "the host's own scale is back";
    // The pixel mode group saves them.
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelTransferf(GL_DT_BIAS_NV, 0.5f);
    glPopAttrib();
    glGetFloatv(GL_DT_BIAS_NV, &value);
    EXPECT_EQ(value, -1.0f);
    // Pixel transfer is context state and would change the uploads of later tests, so the values
    // still altered go back to 0 and 1.
    glPixelTransferf(GL_DT_BIAS_NV, 0);
    glPixelTransferf(GL_RED_SCALE, 1);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// The two parameters are two ways into one set of four numbers, so each is set and then read
// through the other. Setting the border colour overwrites the border values with clamped ones,
// while setting the border values leaves them as given.
TEST_F(TextureShaderOnDriver, BorderValuesAreUnclampedAndTheBorderColourClamped) {
    FloatTexture(GL_SIGNED_HILO16_NV, GL_HILO_NV, {0, 0});
    const float values[4] = {-0.5f, 2, 0.25f, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_VALUES_NV, values);
    float got[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_VALUES_NV, got);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got[k], values[k]) << k;
    }
    // The same array as before goes in as a colour: -0.5 becomes 0 and 2 becomes 1, while 0.25 and
    // 1 are already in range.
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, values);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_VALUES_NV, got);
    const float clamped[4] = {0, 1, 0.25f, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got[k], clamped[k]) << k;
    }
    // Integers are mapped from their full range to [-1, 1], so the smallest gives -1 and the
    // largest 1. The smallest is written as a subtraction because 2147483648 doesn't fit in an
    // int.
    const GLint integers[4] = {-2147483647 - 1, 2147483647, 0, 0};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_VALUES_NV, integers);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, got);
    EXPECT_NEAR(got[0], -1, 1e-6);
    EXPECT_NEAR(got[1], 1, 1e-6);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// A program that never sets border values keeps the host's unclamped border colour (floating
// point colour queries, with fragment and read clamping off, see it).
TEST_F(TextureShaderOnDriver, TheBorderColourOfATextureWithoutBorderValuesIsTheHosts) {
    using ClampColor = void(APIENTRY*)(GLenum, GLenum);
    // GLX returns a generic function pointer, so it must be cast to the real signature before it
    // is called.
    const auto clampColor = reinterpret_cast<ClampColor>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glClampColor")));
    ASSERT_NE(clampColor, nullptr);
    FloatTexture(GL_RGBA8, GL_RGBA, {0, 0, 0, 0});
    // Both clamps must be off before the query, or the host may report -0.5 and 2 clamped to 0 and
    // 1.
    clampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
    clampColor(GL_CLAMP_READ_COLOR, GL_FALSE);
    const float values[4] = {-0.5f, 2, 0.25f, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, values);
    float got[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, got);
    // Put back to GL_FIXED_ONLY, the initial setting of both, as the context is shared with the
    // other tests.
    clampColor(GL_CLAMP_READ_COLOR, GL_FIXED_ONLY);
    clampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got[k], values[k]) << k;
    }
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Unit 0 holds (ds, dt); unit 1 reads the where-read texture at (s, t) + M (ds, dt).
TEST_F(TextureShaderOnDriver, OffsetTexture2DReadsAtThePerturbedCoordinates) {
    // The matrix is given as a1 to a4, with s' = s + a1 ds + a3 dt and t' = t + a2 ds + a4 dt.
    // From (0.25, 0.25) an offset of 0.5 crosses the middle: the expected colours are red when
    // neither coordinate crosses, green for s, blue for t and white for both. In the last case -1
    // times -0.5 moves both coordinates up by 0.5.
    const struct {
        const char* what;
        float ds, dt;
        float matrix[4];
        Color expected;
    } kCases[] = {
        {"no offset", 0, 0, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"ds along s", 0.5f, 0, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"dt along t", 0, 0.5f, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {"dt along s through a3", 0, 0.5f, {1, 0, 1, 0}, {0, 1, 0, 1}},
        {"both, negative", -0.5f, -0.5f, {-1, 0, 0, -1}, {1, 1, 1, 1}},
    };
    // This image only reserves the texel; each case writes its own offsets into it with a
    // sub-image.
    FloatTexture(GL_DSDT8_NV, GL_DSDT_NV, {0, 0});
    procs().ActiveTextureARB(GL_TEXTURE1);
    WhereReadTexture();
    procs().ActiveTextureARB(GL_TEXTURE0);
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_OFFSET_TEXTURE_2D_NV);
    procs().ActiveTextureARB(GL_TEXTURE1);
    // Texture shader settings belong to the active unit, so unit 1 must be active here. The
    // setting names the stage whose result supplies the offsets.
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
    // Asked before drawing, because an inconsistent stage yields zeros and every colour below
    // would then be wrong for that one reason.
    GLint consistent = 0;
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, &consistent);
    EXPECT_EQ(consistent, GL_TRUE);
    glEnable(GL_TEXTURE_SHADER_NV);
    for (const auto& c : kCases) {
        procs().ActiveTextureARB(GL_TEXTURE0);
        const float dsdt[2] = {c.ds, c.dt};
        // The texel belongs to unit 0 and the matrix to unit 1, hence the switches of active unit
        // around each.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_DSDT_NV, GL_FLOAT, dsdt);
        procs().ActiveTextureARB(GL_TEXTURE1);
        glTexEnvfv(GL_TEXTURE_SHADER_NV, GL_OFFSET_TEXTURE_MATRIX_NV, c.matrix);
        procs().ActiveTextureARB(GL_TEXTURE0);
        // Unit 1 has q = 4 to show that the offset coordinates aren't divided by it: 0.75 / 4
        // would be 0.1875, back in the red quarter, and the cases that cross the middle would
        // fail.
        const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, {0.25f, 0.25f, 0, 4}};
        ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 2), c.expected, c.what);
    }
    // Outside the DSDT texture its border values are read, signed and unclamped.
    procs().ActiveTextureARB(GL_TEXTURE0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Read as (ds, dt), these move unit 1 from (0.75, 0.25) to (0.25, 0.75), the blue quarter. A
    // border clamped to [0, 1] would leave s at 0.75 and give white.
    const float border[4] = {-0.5f, 0.5f, 0, 0};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_VALUES_NV, border);
    procs().ActiveTextureARB(GL_TEXTURE1);
    const float identity[4] = {1, 0, 0, 1};
    glTexEnvfv(GL_TEXTURE_SHADER_NV, GL_OFFSET_TEXTURE_MATRIX_NV, identity);
    procs().ActiveTextureARB(GL_TEXTURE0);
    // Unit 0 is sampled at (3, 3), well outside [0, 1], so clamping to the border gives the border
    // values and not the texel.
    const Color outside[2] = {{3, 3, 0, 1}, {0.75f, 0.25f, 0, 1}};
    ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, outside, 2), {0, 0, 1, 1}, "border values");
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Checks that the magnitude stored beside the offsets, after a scale and a bias, multiplies the
// colour read by the next stage and leaves its alpha alone.
TEST_F(TextureShaderOnDriver, OffsetTexture2DScaleScalesByTheMagnitude) {
    // The offsets are zero, so only the magnitude of 0.5 can affect the result.
    FloatTexture(GL_DSDT8_MAG8_NV, GL_DSDT_MAG_NV, {0, 0, 0.5f});
    procs().ActiveTextureARB(GL_TEXTURE1);
    fragment_gl::SolidTexture(procs(), GL_TEXTURE_2D, {0.8f, 0.4f, 0.6f, 0.5f});
    // With REPLACE the drawn colour is unit 1's scaled texel itself, free of the primary colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_SHADER_NV, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
    glTexEnvf(GL_TEXTURE_SHADER_NV, GL_OFFSET_TEXTURE_SCALE_NV, 1.5f);
    glTexEnvf(GL_TEXTURE_SHADER_NV, GL_OFFSET_TEXTURE_BIAS_NV, -0.25f);
    procs().ActiveTextureARB(GL_TEXTURE0);
    Operation(0, GL_TEXTURE_2D);
    Operation(1, GL_OFFSET_TEXTURE_2D_SCALE_NV);
    glEnable(GL_TEXTURE_SHADER_NV);
    const Color texcoords[2] = {{0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}};
    const float scale = -0.25f + 1.5f * 0.5f; // 0.5
    // Half of (0.8, 0.4, 0.6) is (0.4, 0.2, 0.3), while alpha keeps the texel's 0.5.
    ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 2),
                {0.8f * scale, 0.4f * scale, 0.6f * scale, 0.5f}, "scaled");
    // A signed colour texture cannot be scaled: the stage is inconsistent and gives nothing.
    procs().ActiveTextureARB(GL_TEXTURE1);
    FloatTexture(GL_SIGNED_RGBA_NV, GL_RGBA, {0.5f, 0.5f, 0.5f, 0.5f});
    // Starts at 1, so the check passes only if the query really writes GL_FALSE.
    GLint consistent = 1;
    glGetTexEnviv(GL_TEXTURE_SHADER_NV, GL_SHADER_CONSISTENT_NV, &consistent);
    EXPECT_EQ(consistent, GL_FALSE);
    procs().ActiveTextureARB(GL_TEXTURE0);
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Unit 0 a HILO texture; units 1 and 2 dot their coordinates with (hi, lo, 1), or with
// (hi, lo, sqrt(1 - hi^2 - lo^2)) when signed, and unit 2 reads the where-read texture there.
TEST_F(TextureShaderOnDriver, HiloDotProductsTakeTheComputedThirdComponent) {
    // Traced by row: (0.5, 0.25, 1) gives s = 0.5 * 0.5 = 0.25 and t = 0.75, blue; then s = 3 *
    // 0.25 = 0.75 and t = 0.25, green. Signed, hi = 0.6 gives a third component of sqrt(1 - 0.36)
    // = 0.8, so s = 0.8 and t = 0.4 * 0.6 = 0.24, green; hi = -0.6 gives s = 0.6 and t = 0.9 * 0.8
    // = 0.72, white.
    const struct {
        const char* what;
        GLenum internal;
        float hi, lo;
        Color s1, s2, expected;
    } kCases[] = {
        {"unsigned, r times one",
         GL_HILO16_NV,
         0.5f,
         0.25f,
         {0.5f, 0, 0, 0},
         {0, 0, 0.75f, 0},
         {0, 0, 1, 1}},
        {"unsigned, lo", GL_HILO16_NV, 0.5f, 0.25f, {0, 3, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 1}},
        {"signed, the third component 0.8",
         GL_SIGNED_HILO16_NV,
         0.6f,
         0,
         {0, 0, 1, 0},
         {0.4f, 0, 0, 0},
         {0, 1, 0, 1}},
        {"signed, negative hi",
         GL_SIGNED_HILO16_NV,
         -0.6f,
         0,
         {-1, 0, 0, 0},
         {0, 0, 0.9f, 0},
         {1, 1, 1, 1}},
    };
    procs().ActiveTextureARB(GL_TEXTURE2);
    WhereReadTexture();
    procs().ActiveTextureARB(GL_TEXTURE0);
    Operation(0, GL_TEXTURE_2D);
    // The lookup takes two stages in a row: unit 1 only computes s, and unit 2 computes t and
    // reads its texture at (s, t).
    Operation(1, GL_DOT_PRODUCT_NV);
    Operation(2, GL_DOT_PRODUCT_TEXTURE_2D_NV);
    for (int unit = 1; unit <= 2; ++unit)
        ShaderParameter(unit, GL_PREVIOUS_TEXTURE_INPUT_NV, GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_SHADER_NV);
    for (const auto& c : kCases) {
        // A new texture is made for each case because the internal format changes, not just the
        // texel. It must land on unit 0, which therefore has to be active.
        FloatTexture(c.internal, GL_HILO_NV, {c.hi, c.lo});
        const Color texcoords[3] = {{0.5f, 0.5f, 0, 1}, c.s1, c.s2};
        ExpectColor(Draw({0.5f, 0.5f, 0.5f, 0.5f}, texcoords, 3), c.expected, c.what);
    }
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// Signed texels reach the combiners in [-1, 1]: negated by a signed mapping, clamped by an
// unsigned one (max(0, t) * t is 0 where t < 0, t * t if the clamp were left out).
TEST_F(TextureShaderOnDriver, SignedTexelsReachTheCombinersSigned) {
    // The combiner computes two products at once from this texel t: A * B = max(0, t) * t into
    // spare0 and C * D = -t * 1 into spare1. Red and blue are negative and green is positive, so
    // one draw covers both signs.
    FloatTexture(GL_SIGNED_RGBA8_NV, GL_RGBA, {-0.5f, 0.5f, -1, 1});
    Operation(0, GL_TEXTURE_2D);
    procs().CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
    procs().CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB,
                            GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB,
                            GL_SIGNED_IDENTITY_NV, GL_RGB);
    procs().CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_TEXTURE0_ARB,
                            GL_SIGNED_NEGATE_NV, GL_RGB);
    // Inverting zero is the way to get a constant 1, here used so that the product C * D is just
    // C.
    procs().CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV, GL_ZERO,
                            GL_UNSIGNED_INVERT_NV, GL_RGB);
    // The two products go to separate registers and their sum is discarded, so each can be shown
    // on its own.
    procs().CombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_SPARE0_NV, GL_SPARE1_NV, GL_DISCARD_NV,
                             GL_NONE, GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The final combiner gives A B + (1 - A) C + D. With B = 1 and C = D = 0 that is A alone, and
    // G = 1 fixes the alpha at 1, so the loop only has to switch A.
    procs().FinalCombinerInputNV(GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
    const Color texcoord = {0.5f, 0.5f, 0, 1};
    // Through a texture shader stage, and through conventional texturing.
    for (bool shaders : {true, false}) {
        // The combiner settings stay the same for both passes; only the way the texel is fetched
        // changes.
        ReadTextureZeroThrough(shaders);
        const std::string mode = shaders ? "texture shader: " : "conventional: ";
        procs().FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV,
                                     GL_RGB);
        ExpectColor(Draw({0, 0, 0, 0}, &texcoord, 1), {0, 0.25f, 0, 1}, mode + "max(0, t) t");
        procs().FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_SPARE1_NV, GL_UNSIGNED_IDENTITY_NV,
                                     GL_RGB);
        // The register holds (0.5, -0.5, 1), and the unsigned mapping of A clamps the negative
        // green to 0.
        ExpectColor(Draw({0, 0, 0, 0}, &texcoord, 1), {0.5f, 0, 1, 1}, mode + "negated");
    }
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// NV_register_combiners, Table 2: a DSDT_MAG_INTENSITY texture is (0, 0, 0, vibrance) in a
// texture register, where the texture environment takes the vibrance as an intensity.
TEST_F(TextureShaderOnDriver, IntensityOffsetTexturesGiveTheCombinersTheirVibranceAsAlpha) {
    const float vibrance = 0.75f;
    FloatTexture(GL_DSDT8_MAG8_INTENSITY8_NV, GL_DSDT_MAG_VIB_NV, {0.5f, -0.25f, 0.5f, vibrance});
    Operation(0, GL_TEXTURE_2D);
    const Color texcoord = {0.5f, 0.5f, 0, 1};
    glEnable(GL_TEXTURE_SHADER_NV);
    // The environment is checked first, while the combiners are still off, because enabling them
    // takes the texture environment out of use.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    ExpectColor(Draw({0, 0, 0, 0}, &texcoord, 1), {vibrance, vibrance, vibrance, vibrance},
                "texture environment");
    // The final combiner shows texture 0: its colour through D, its alpha through G.
    procs().FinalCombinerInputNV(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                                 GL_RGB);
    procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                                 GL_ALPHA);
    glEnable(GL_REGISTER_COMBINERS_NV);
    // Through a texture shader stage, and through conventional texturing; in the final
    // combiner, and in a general stage that hands the register to spare0.
    for (bool shaders : {true, false}) {
        ReadTextureZeroThrough(shaders);
        const std::string mode = shaders ? "texture shader" : "conventional";
        // This check needs D and G to read texture 0 directly, as they do on entry and again after
        // the end of each pass.
        ExpectColor(Draw({0, 0, 0, 0}, &texcoord, 1), {0, 0, 0, vibrance}, mode + ", final");
        for (GLenum portion : {GL_RGB, GL_ALPHA}) {
            // B is 1 in both portions, so A * B copies texture 0 to spare0 unchanged. Colour and
            // alpha are set separately, as each portion has its own inputs and output.
            procs().CombinerInputNV(GL_COMBINER0_NV, portion, GL_VARIABLE_A_NV, GL_TEXTURE0_ARB,
                                    GL_UNSIGNED_IDENTITY_NV, portion);
            procs().CombinerInputNV(GL_COMBINER0_NV, portion, GL_VARIABLE_B_NV, GL_ZERO,
                                    GL_UNSIGNED_INVERT_NV, portion);
            procs().CombinerOutputNV(GL_COMBINER0_NV, portion, GL_SPARE0_NV, GL_DISCARD_NV,
                                     GL_DISCARD_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE, GL_FALSE);
        }
        // From here the final combiner reads the copy in spare0 and no longer the texture
        // register, so the next draw tests the general stage.
        procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV,
                                     GL_RGB);
        procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV,
                                     GL_ALPHA);
        ExpectColor(Draw({0, 0, 0, 0}, &texcoord, 1), {0, 0, 0, vibrance}, mode + ", stage");
        // Points D and G back at the texture register, or the next pass would begin its first
        // check with the general stage's output.
        procs().FinalCombinerInputNV(GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                                     GL_RGB);
        procs().FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV,
                                     GL_ALPHA);
    }
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// NV_texture_shader 3.9: after texturing the colour is clamped to [0, 1], then the secondary
// colour is added and fog applied; a signed texture's negative product must not reach them.
TEST_F(TextureShaderOnDriver, SignedTexturesAreClampedBeforeTheColourSumAndFog) {
    FloatTexture(GL_SIGNED_RGBA8_NV, GL_RGBA, {-0.5f, 0.5f, -1, 1});
    Operation(0, GL_TEXTURE_2D);
    // The primary colour drawn below is white, so the product is the texel itself, (-0.5, 0.5,
    // -1), negative in red and blue.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_SHADER_NV);
    const Color texcoord = {0.5f, 0.5f, 0, 1};
    glEnable(GL_COLOR_SUM);
    glClear(GL_COLOR_BUFFER_BIT);
    fragment_gl::DrawQuad(procs(), {1, 1, 1, 1}, {0.25f, 0.25f, 0.5f, 0}, &texcoord, 1);
    // (0, 0.5, 0) + (0.25, 0.25, 0.5); unclamped the sum would be (-0.25, 0.75, -0.5).
    ExpectColor(fragment_gl::ReadCentre(), {0.25f, 0.75f, 0.5f, 1}, "colour sum");
    // Switched off before the fog part, so that the second result depends on fog alone.
    glDisable(GL_COLOR_SUM);
    // Linear fog from 0 to 2 at eye distance 1: half the clamped colour, half the fog colour.
    const float fogColour[4] = {0, 0, 1, 1};
    // The fog factor is (2 - 1) / (2 - 0) = 0.5, giving 0.5 * (0, 0.5, 0) + 0.5 * (0, 0, 1) = (0,
    // 0.25, 0.5). Without the clamp blue would be 0.5 * -1 + 0.5 = 0, so the test would notice.
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 2);
    glEnable(GL_FOG);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    procs().MultiTexCoord4fARB(GL_TEXTURE0, texcoord[0], texcoord[1], texcoord[2], texcoord[3]);
    // The corners are given by hand because the fog needs a chosen depth: with identity matrices z
    // = -1 is an eye distance of 1, and it lies on the edge of the clip volume, still inside it.
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -1);
    glVertex3f(1, -1, -1);
    glVertex3f(1, 1, -1);
    glVertex3f(-1, 1, -1);
    glEnd();
    glDisable(GL_FOG);
    ExpectColor(fragment_gl::ReadCentre(), {0, 0.25f, 0.5f, 1}, "fog");
    ASSERT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

// An NV image defined by calling a list is the NV format's, and NV pixel transfer values are
// compiled into lists.
TEST_F(TextureShaderOnDriver, DisplayListsDefineNvImagesAndSetNvPixelTransfer) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const float texel[2] = {0.25f, -0.5f};
    const GLuint list = glGenLists(1);
    // GL_COMPILE records the commands without running them, which the two queries after glEndList
    // confirm.
    glNewList(list, GL_COMPILE);
    // The texel is read from memory while the list is compiled, not when it is called. The texture
    // isn't named in the list, so the image goes to whatever is bound at the call.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DSDT8_NV, 1, 1, 0, GL_DSDT_NV, GL_FLOAT, texel);
    glPixelTransferf(GL_HI_BIAS_NV, 0.5f);
    glEndList();
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_NE(internal, GLint(GL_DSDT8_NV)) << "compiled, not run";
    // Starts at -1, so the 0 expected below can only have been written by the query.
    GLfloat bias = -1;
    glGetFloatv(GL_HI_BIAS_NV, &bias);
    EXPECT_EQ(bias, 0.0f) << "compiled, not run";
    // The texture bound before compiling is still bound, so the recorded image defines its level
    // 0, and the bias takes effect for later HILO uploads.
    glCallList(list);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GLint(GL_DSDT8_NV));
    glGetFloatv(GL_HI_BIAS_NV, &bias);
    EXPECT_EQ(bias, 0.5f);
    float got[2] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DSDT_NV, GL_FLOAT, got);
    EXPECT_NEAR(got[0], 0.25f, 1 / 127.0f);
    EXPECT_NEAR(got[1], -0.5f, 1 / 127.0f);
    // The list changed the context's own bias, and deleting the list doesn't undo that, so it is
    // reset by hand.
    glPixelTransferf(GL_HI_BIAS_NV, 0);
    glDeleteLists(list, 1);
    glDeleteTextures(1, &name);
    EXPECT_EQ(fragment_gl::TakeError(), GLenum(GL_NO_ERROR));
}

} // namespace
