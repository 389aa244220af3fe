/*
 * Checks how NV texture formats map to host formats, and which pixel formats, types, transfer
 * values and shader stages go with them. The parameterised test looks up each table row with
 * FindNvFormat and passes the entry to the size and format checks; a null entry in those checks
 * stands for an ordinary host format. The pixel transfer test fills one settings object with
 * distinct numbers and reads them back per external format. The last test sets up a short chain of
 * shader units and passes texture formats to ComputeConsistency, so the verdict depends on what
 * the preceding texture holds as well as on its operation.
 */
#include "compile/texture_shader/stage_rules.h"
#include "compile/texture_shader/formats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nvemu::FindNvFormat;
using nvemu::NvFormat;

// Every NV internal format: what the host keeps, the format uploads must use, and the sizes
// the level queries report (R G B A L I HI LO DS DT MAG).
struct FormatCase {
    // Serves both as the key for FindNvFormat and, through FormatName, as the source of the test
    // name, so no two rows may share a value.
    GLenum internal;
    GLenum host;
    // Sized and unsized names share one base format: GL_HILO_NV, GL_HILO16_NV and
    // GL_SIGNED_HILO8_NV all expect GL_HILO_NV here.
    GLenum base;
    // GL_NONE marks the signed colour formats, which take ordinary colour uploads. The test body
    // branches on this value, so a wrong GL_NONE would run the wrong set of upload checks.
    GLenum external;
    // Keeps the signedness that base drops: GL_SIGNED_HILO8_NV has base GL_HILO_NV but shader
    // format GL_SIGNED_HILO_NV. The consistency rules are given formats of this kind.
    GLenum shaderFormat;
    // A row may list fewer than eleven sizes, because aggregate initialisation fills the rest with
    // 0. {8, 8, 8} therefore also expects 0 for alpha, luminance and all later components.
    int bits[11];
};

// The host format can be wider than the reported sizes. Rows that mix signed and unsigned 8-bit
// components expect a 16-bit SNORM host, since an 8-bit SNORM component has only 127 steps above
// zero where an unsigned one has 255. The level queries must still report 8 for those components.
// The HILO8 rows go the other way and report 16, the same as their host.
const FormatCase kFormats[] = {
    {GL_HILO_NV, GL_RG16, GL_HILO_NV, GL_HILO_NV, GL_HILO_NV, {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_HILO16_NV, GL_RG16, GL_HILO_NV, GL_HILO_NV, GL_HILO_NV, {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_HILO8_NV, GL_RG16, GL_HILO_NV, GL_HILO_NV, GL_HILO_NV, {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_SIGNED_HILO8_NV,
     GL_RG16_SNORM,
     GL_HILO_NV,
     GL_HILO_NV,
     GL_SIGNED_HILO_NV,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_SIGNED_HILO_NV,
     GL_RG16_SNORM,
     GL_HILO_NV,
     GL_HILO_NV,
     GL_SIGNED_HILO_NV,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_SIGNED_HILO16_NV,
     GL_RG16_SNORM,
     GL_HILO_NV,
     GL_HILO_NV,
     GL_SIGNED_HILO_NV,
     {0, 0, 0, 0, 0, 0, 16, 16}},
    {GL_DSDT_NV, GL_RG8_SNORM, GL_DSDT_NV, GL_DSDT_NV, GL_DSDT_NV, {0, 0, 0, 0, 0, 0, 0, 0, 8, 8}},
    {GL_DSDT8_NV, GL_RG8_SNORM, GL_DSDT_NV, GL_DSDT_NV, GL_DSDT_NV, {0, 0, 0, 0, 0, 0, 0, 0, 8, 8}},
    {GL_DSDT_MAG_NV,
     GL_RGB16_SNORM,
     GL_DSDT_MAG_NV,
     GL_DSDT_MAG_NV,
     GL_DSDT_MAG_NV,
     {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8}},
    {GL_DSDT8_MAG8_NV,
     GL_RGB16_SNORM,
     GL_DSDT_MAG_NV,
     GL_DSDT_MAG_NV,
     GL_DSDT_MAG_NV,
     {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8}},
    {GL_DSDT_MAG_INTENSITY_NV,
     GL_RGBA16_SNORM,
     GL_DSDT_MAG_INTENSITY_NV,
     GL_DSDT_MAG_VIB_NV,
     GL_DSDT_MAG_INTENSITY_NV,
     {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 8}},
    {GL_DSDT8_MAG8_INTENSITY8_NV,
     GL_RGBA16_SNORM,
     GL_DSDT_MAG_INTENSITY_NV,
     GL_DSDT_MAG_VIB_NV,
     GL_DSDT_MAG_INTENSITY_NV,
     {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 8}},
    {GL_SIGNED_RGBA_NV, GL_RGBA8_SNORM, GL_RGBA, GL_NONE, GL_SIGNED_RGBA_NV, {8, 8, 8, 8}},
    {GL_SIGNED_RGBA8_NV, GL_RGBA8_SNORM, GL_RGBA, GL_NONE, GL_SIGNED_RGBA_NV, {8, 8, 8, 8}},
    {GL_SIGNED_RGB_NV, GL_RGB8_SNORM, GL_RGB, GL_NONE, GL_SIGNED_RGB_NV, {8, 8, 8}},
    {GL_SIGNED_RGB8_NV, GL_RGB8_SNORM, GL_RGB, GL_NONE, GL_SIGNED_RGB_NV, {8, 8, 8}},
    {GL_SIGNED_RGB_UNSIGNED_ALPHA_NV,
     GL_RGBA16_SNORM,
     GL_RGBA,
     GL_NONE,
     GL_SIGNED_RGB_UNSIGNED_ALPHA_NV,
     {8, 8, 8, 8}},
    {GL_SIGNED_RGB8_UNSIGNED_ALPHA8_NV,
     GL_RGBA16_SNORM,
     GL_RGBA,
     GL_NONE,
     GL_SIGNED_RGB_UNSIGNED_ALPHA_NV,
     {8, 8, 8, 8}},
    {GL_SIGNED_LUMINANCE_NV,
     GL_LUMINANCE8_SNORM,
     GL_LUMINANCE,
     GL_NONE,
     GL_SIGNED_LUMINANCE_NV,
     {0, 0, 0, 0, 8}},
    {GL_SIGNED_LUMINANCE8_NV,
     GL_LUMINANCE8_SNORM,
     GL_LUMINANCE,
     GL_NONE,
     GL_SIGNED_LUMINANCE_NV,
     {0, 0, 0, 0, 8}},
    {GL_SIGNED_LUMINANCE_ALPHA_NV,
     GL_LUMINANCE8_ALPHA8_SNORM,
     GL_LUMINANCE_ALPHA,
     GL_NONE,
     GL_SIGNED_LUMINANCE_ALPHA_NV,
     {0, 0, 0, 8, 8}},
    {GL_SIGNED_LUMINANCE8_ALPHA8_NV,
     GL_LUMINANCE8_ALPHA8_SNORM,
     GL_LUMINANCE_ALPHA,
     GL_NONE,
     GL_SIGNED_LUMINANCE_ALPHA_NV,
     {0, 0, 0, 8, 8}},
    {GL_SIGNED_ALPHA_NV, GL_ALPHA8_SNORM, GL_ALPHA, GL_NONE, GL_SIGNED_ALPHA_NV, {0, 0, 0, 8}},
    {GL_SIGNED_ALPHA8_NV, GL_ALPHA8_SNORM, GL_ALPHA, GL_NONE, GL_SIGNED_ALPHA_NV, {0, 0, 0, 8}},
    {GL_SIGNED_INTENSITY_NV,
     GL_INTENSITY8_SNORM,
     GL_INTENSITY,
     GL_NONE,
     GL_SIGNED_INTENSITY_NV,
     {0, 0, 0, 0, 0, 8}},
    {GL_SIGNED_INTENSITY8_NV,
     GL_INTENSITY8_SNORM,
     GL_INTENSITY,
     GL_NONE,
     GL_SIGNED_INTENSITY_NV,
     {0, 0, 0, 0, 0, 8}},
};

// Needs no fixture state; the class only ties the parameter type to the suite name used by TEST_P
// and the instantiation below.
class NvFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NvFormats, BecomeAHostFormatKeepingRangeAndPrecision) {
    const FormatCase& c = GetParam();
    const NvFormat* nv = FindNvFormat(c.internal);
    // Must be a fatal assertion, because every later check dereferences the entry or passes it on,
    // and a null entry would mean a host format to the checks below.
    ASSERT_NE(nv, nullptr);
    EXPECT_EQ(nv->host, c.host);
    EXPECT_EQ(nv->base, c.base);
    EXPECT_EQ(nv->external, c.external);
    EXPECT_EQ(nvemu::ShaderFormat(*nv), c.shaderFormat);
    // The order must match the bits array entry for entry, since the loop pairs the two by index.
    // Index 6, for example, asks for the HI size and expects 16 in a HILO row.
    const GLenum pnames[11] = {
        GL_TEXTURE_RED_SIZE,   GL_TEXTURE_GREEN_SIZE,     GL_TEXTURE_BLUE_SIZE,
        GL_TEXTURE_ALPHA_SIZE, GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_INTENSITY_SIZE,
        GL_TEXTURE_HI_SIZE_NV, GL_TEXTURE_LO_SIZE_NV,     GL_TEXTURE_DS_SIZE_NV,
        GL_TEXTURE_DT_SIZE_NV, GL_TEXTURE_MAG_SIZE_NV};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(nvemu::NvComponentSize(*nv, pnames[i]), c.bits[i]) << i;
    }
    // A query that is not a component size gives -1, which keeps it apart from 0, the answer for a
    // component the format lacks.
    EXPECT_EQ(nvemu::NvComponentSize(*nv, GL_TEXTURE_WIDTH), -1);
    // Uploads in the NV format become uploads of the host format's components, in order.
    if (c.external == GL_NONE) {
        // Signed colour formats accept a plain RGBA upload, even with an unsigned type, but refuse
        // the HILO layout.
        EXPECT_EQ(nvemu::CheckImageFormats(nv, GL_RGBA, GL_UNSIGNED_BYTE), GLenum(GL_NO_ERROR));
        EXPECT_EQ(nvemu::CheckImageFormats(nv, GL_HILO_NV, GL_SHORT), GLenum(GL_INVALID_OPERATION));
    } else {
        // The other formats accept only their own layout here, and RGBA is refused alike for whole
        // images, sub-images and read-back. For the intensity formats the accepted layout is
        // GL_DSDT_MAG_VIB_NV, which differs from their base format.
        EXPECT_EQ(nvemu::CheckImageFormats(nv, c.external, GL_BYTE), GLenum(GL_NO_ERROR));
        EXPECT_EQ(nvemu::CheckImageFormats(nv, GL_RGBA, GL_BYTE), GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(nvemu::CheckSubImageFormat(nv, GL_RGBA, GL_BYTE), GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(nvemu::CheckGetImageFormat(nv, GL_RGBA), GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(nvemu::CheckGetImageFormat(nv, c.external), GLenum(GL_NO_ERROR));
    }
}

// Turns a row into the suffix of its test name by searching for the internal format. GoogleTest
// allows only letters, digits and underscores in such names, hence the GL_ prefix and NV suffix
// are simply left out. A new row in kFormats needs an entry here as well.
std::string FormatName(const ::testing::TestParamInfo<FormatCase>& info) {
    static const struct {
        GLenum value;
        const char* name;
    } kNames[] = {{GL_HILO_NV, "HILO"},
                  {GL_HILO16_NV, "HILO16"},
                  {GL_HILO8_NV, "HILO8"},
                  {GL_SIGNED_HILO8_NV, "SIGNED_HILO8"},
                  {GL_SIGNED_HILO_NV, "SIGNED_HILO"},
                  {GL_SIGNED_HILO16_NV, "SIGNED_HILO16"},
                  {GL_DSDT_NV, "DSDT"},
                  {GL_DSDT8_NV, "DSDT8"},
                  {GL_DSDT_MAG_NV, "DSDT_MAG"},
                  {GL_DSDT8_MAG8_NV, "DSDT8_MAG8"},
                  {GL_DSDT_MAG_INTENSITY_NV, "DSDT_MAG_INTENSITY"},
                  {GL_DSDT8_MAG8_INTENSITY8_NV, "DSDT8_MAG8_INTENSITY8"},
                  {GL_SIGNED_RGBA_NV, "SIGNED_RGBA"},
                  {GL_SIGNED_RGBA8_NV, "SIGNED_RGBA8"},
                  {GL_SIGNED_RGB_NV, "SIGNED_RGB"},
                  {GL_SIGNED_RGB8_NV, "SIGNED_RGB8"},
                  {GL_SIGNED_RGB_UNSIGNED_ALPHA_NV, "SIGNED_RGB_UNSIGNED_ALPHA"},
                  {GL_SIGNED_RGB8_UNSIGNED_ALPHA8_NV, "SIGNED_RGB8_UNSIGNED_ALPHA8"},
                  {GL_SIGNED_LUMINANCE_NV, "SIGNED_LUMINANCE"},
                  {GL_SIGNED_LUMINANCE8_NV, "SIGNED_LUMINANCE8"},
                  {GL_SIGNED_LUMINANCE_ALPHA_NV, "SIGNED_LUMINANCE_ALPHA"},
                  {GL_SIGNED_LUMINANCE8_ALPHA8_NV, "SIGNED_LUMINANCE8_ALPHA8"},
                  {GL_SIGNED_ALPHA_NV, "SIGNED_ALPHA"},
                  {GL_SIGNED_ALPHA8_NV, "SIGNED_ALPHA8"},
                  {GL_SIGNED_INTENSITY_NV, "SIGNED_INTENSITY"},
                  {GL_SIGNED_INTENSITY8_NV, "SIGNED_INTENSITY8"}};
    for (const auto& n : kNames) {
        if (n.value == info.param.internal) {
            return n.name;
        }
    }
    // Reached by a row with no entry above. One such row would still run under this name, but a
    // second would clash with it, as GoogleTest requires unique names within a suite.
    return "unnamed";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FormatCase. Without it a failing parameter would be printed as raw bytes. The index 0 is a
// filler, because FormatName reads only the parameter.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << FormatName(::testing::TestParamInfo<FormatCase>(c, 0));
}

INSTANTIATE_TEST_SUITE_P(Texture, NvFormats, ::testing::ValuesIn(kFormats), FormatName);

TEST(NvFormatChecks, HostFormatsRefuseTheNvExternalFormatsAndPackedTypes) {
    // An ordinary format has no entry, and the resulting null is what the checks below receive for
    // host textures.
    EXPECT_EQ(FindNvFormat(GL_RGBA8), nullptr);
    for (GLenum format : {GL_HILO_NV, GL_DSDT_NV, GL_DSDT_MAG_NV, GL_DSDT_MAG_VIB_NV}) {
        EXPECT_EQ(nvemu::CheckImageFormats(nullptr, format, GL_BYTE), GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(nvemu::CheckSubImageFormat(nullptr, format, GL_BYTE),
                  GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(nvemu::CheckGetImageFormat(nullptr, format), GLenum(GL_INVALID_OPERATION));
    }
    const NvFormat* vib = FindNvFormat(GL_DSDT8_MAG8_INTENSITY8_NV);
    const NvFormat* mag = FindNvFormat(GL_DSDT_MAG_NV);
    // These types pack four components into one 32-bit value, so they fit the four-component
    // GL_DSDT_MAG_VIB_NV layout. The three-component GL_DSDT_MAG_NV is refused, and so is RGBA on
    // a host texture although it has four components.
    for (GLenum type : {GL_UNSIGNED_INT_S8_S8_8_8_NV, GL_UNSIGNED_INT_8_8_S8_S8_REV_NV}) {
        EXPECT_EQ(nvemu::CheckImageFormats(vib, GL_DSDT_MAG_VIB_NV, type), GLenum(GL_NO_ERROR));
        EXPECT_EQ(nvemu::CheckImageFormats(mag, GL_DSDT_MAG_NV, type),
                  GLenum(GL_INVALID_OPERATION));
        EXPECT_EQ(nvemu::CheckImageFormats(nullptr, GL_RGBA, type), GLenum(GL_INVALID_OPERATION));
    }
    // A signed colour texture's sub-images take any colour format, not the NV ones.
    const NvFormat* rgba = FindNvFormat(GL_SIGNED_RGBA_NV);
    // The layout need not match the texture's components: luminance data may go into a signed RGBA
    // texture.
    EXPECT_EQ(nvemu::CheckSubImageFormat(rgba, GL_LUMINANCE, GL_BYTE), GLenum(GL_NO_ERROR));
    EXPECT_EQ(nvemu::CheckSubImageFormat(rgba, GL_DSDT_NV, GL_BYTE), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(nvemu::CheckGetImageFormat(rgba, GL_RGBA), GLenum(GL_NO_ERROR));
    EXPECT_EQ(nvemu::CheckGetImageFormat(rgba, GL_HILO_NV), GLenum(GL_INVALID_OPERATION));
}

TEST(NvPixelTransfer, EachExternalFormatTakesItsOwnScalesAndBiases) {
    nvemu::NvPixelTransfer t;
    // Relies on the scale and bias names being consecutive enum values, with the scales first.
    // Each parameter stores its own offset from 0x8700, so GL_HI_SCALE_NV (0x870E) stores 14 and
    // any mix-up between two parameters shows as a wrong number.
    for (GLenum pname = GL_HI_SCALE_NV; pname <= GL_VIBRANCE_BIAS_NV; ++pname) {
        const int index = nvemu::NvPixelTransferIndex(pname);
        ASSERT_GE(index, 0);
        (index < 6 ? t.scale[index] : t.bias[index - 6]) = static_cast<float>(pname - 0x8700);
    }
    // An ordinary colour scale is not one of the NV parameters and gives -1, which must never be
    // used as an array index.
    EXPECT_EQ(nvemu::NvPixelTransferIndex(GL_RED_SCALE), -1);
    const struct {
        GLenum external;
        int count;
        GLenum firstScale, firstBias;
    } kCases[] = {{GL_HILO_NV, 2, GL_HI_SCALE_NV, GL_HI_BIAS_NV},
                  {GL_DSDT_NV, 2, GL_DS_SCALE_NV, GL_DS_BIAS_NV},
                  {GL_DSDT_MAG_NV, 3, GL_DS_SCALE_NV, GL_DS_BIAS_NV},
                  {GL_DSDT_MAG_VIB_NV, 4, GL_DS_SCALE_NV, GL_DS_BIAS_NV}};
    // The expected numbers follow from the enum values. GL_DSDT_MAG_VIB_NV starts at
    // GL_DS_SCALE_NV (0x8710) and GL_DS_BIAS_NV (0x8716), so its scales are 16, 17, 18, 19 and its
    // biases 22, 23, 24, 25.
    for (const auto& c : kCases) {
        float scale[4], bias[4];
        int count = 0;
        ASSERT_TRUE(nvemu::NvTransferFor(t, c.external, scale, bias, &count));
        ASSERT_EQ(count, c.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(scale[i], static_cast<float>(c.firstScale + i - 0x8700)) << i;
            EXPECT_EQ(bias[i], static_cast<float>(c.firstBias + i - 0x8700)) << i;
        }
    }
    float scale[4], bias[4];
    int count = 0;
    // Colour formats have no NV scales or biases, which the function reports by returning false.
    EXPECT_FALSE(nvemu::NvTransferFor(t, GL_RGBA, scale, bias, &count));
}

// Consistency judged from what the previous stage's texture holds.
TEST(FormatConsistency, OperationsReadOnlyTheResultTypesTheyTake) {
    const struct {
        const char* what;
        GLenum previousOp;
        // Format of unit 1's texture. It matters only if that unit's result comes from the
        // texture: the pass-through row fails whatever is given here.
        GLenum previousFormat;
        GLenum op;
        // Format of the texture that unit 2 itself fetches. The scaled offsets depend on it, and
        // they refuse signed colour and HILO textures that the plain offset may accept.
        GLenum ownFormat;
        bool consistent;
    } kCases[] = {
        {"offset of ds, dt", GL_TEXTURE_2D, GL_DSDT_NV, GL_OFFSET_TEXTURE_2D_NV, GL_RGBA, true},
        {"offset of ds, dt, mag", GL_TEXTURE_2D, GL_DSDT_MAG_NV, GL_OFFSET_TEXTURE_RECTANGLE_NV,
         GL_RGBA, true},
        {"offset of a colour", GL_TEXTURE_2D, GL_RGBA, GL_OFFSET_TEXTURE_2D_NV, GL_RGBA, false},
        {"offset of HILO", GL_TEXTURE_2D, GL_HILO_NV, GL_OFFSET_TEXTURE_2D_NV, GL_RGBA, false},
        {"offset of a pass-through", GL_PASS_THROUGH_NV, GL_RGBA, GL_OFFSET_TEXTURE_2D_NV, GL_RGBA,
         false},
        {"offset into a HILO texture", GL_TEXTURE_2D, GL_DSDT_NV, GL_OFFSET_TEXTURE_2D_NV,
         GL_HILO_NV, true},
        {"scaled offset of ds, dt, mag", GL_TEXTURE_2D, GL_DSDT_MAG_NV,
         GL_OFFSET_TEXTURE_2D_SCALE_NV, GL_RGBA, true},
        {"scaled offset with an intensity", GL_TEXTURE_2D, GL_DSDT_MAG_INTENSITY_NV,
         GL_OFFSET_TEXTURE_RECTANGLE_SCALE_NV, GL_LUMINANCE, true},
        {"scaled offset without a magnitude", GL_TEXTURE_2D, GL_DSDT_NV,
         GL_OFFSET_TEXTURE_2D_SCALE_NV, GL_RGBA, false},
        {"scaled offset of a signed colour", GL_TEXTURE_2D, GL_DSDT_MAG_NV,
         GL_OFFSET_TEXTURE_2D_SCALE_NV, GL_SIGNED_RGBA_NV, false},
        {"scaled offset of a HILO texture", GL_TEXTURE_2D, GL_DSDT_MAG_NV,
         GL_OFFSET_TEXTURE_2D_SCALE_NV, GL_HILO_NV, false},
        {"dot product of HILO", GL_TEXTURE_2D, GL_HILO_NV, GL_DOT_PRODUCT_NV, GL_RGBA, true},
        {"dot product of signed HILO", GL_TEXTURE_2D, GL_SIGNED_HILO_NV, GL_DOT_PRODUCT_NV, GL_RGBA,
         true},
        {"dot product of a signed colour", GL_TEXTURE_2D, GL_SIGNED_RGB_NV, GL_DOT_PRODUCT_NV,
         GL_RGBA, true},
        {"dot product of mixed signs", GL_TEXTURE_2D, GL_SIGNED_RGB_UNSIGNED_ALPHA_NV,
         GL_DOT_PRODUCT_NV, GL_RGBA, false},
        {"dot product of ds, dt", GL_TEXTURE_2D, GL_DSDT_NV, GL_DOT_PRODUCT_NV, GL_RGBA, false},
        {"dot product of ds, dt, mag, vib", GL_TEXTURE_2D, GL_DSDT_MAG_INTENSITY_NV,
         GL_DOT_PRODUCT_NV, GL_RGBA, false},
        {"dependent read of a signed colour", GL_TEXTURE_2D, GL_SIGNED_RGBA_NV,
         GL_DEPENDENT_AR_TEXTURE_2D_NV, GL_RGBA, false},
        {"dependent read of HILO", GL_TEXTURE_2D, GL_HILO_NV, GL_DEPENDENT_GB_TEXTURE_2D_NV,
         GL_RGBA, false},
        {"dependent read of an offset scaled colour", GL_OFFSET_TEXTURE_2D_SCALE_NV, GL_RGBA,
         GL_DEPENDENT_GB_TEXTURE_2D_NV, GL_RGBA, true},
    };
    // Each row builds the chain unit 0, unit 1, unit 2. The operation under test sits in unit 2
    // because GL_DOT_PRODUCT_NV is refused in the last of the four units.
    for (const auto& c : kCases) {
        nvemu::TextureShaderSettings s;
        // Unit 0 gives unit 1 its ds, dt, mag when unit 1 is an offset scale itself.
        const double zeroOp = GL_TEXTURE_2D;
        ASSERT_EQ(nvemu::SetTextureShaderEnv(s, 4, 0, GL_SHADER_OPERATION_NV, &zeroOp, false),
                  GLenum(GL_NO_ERROR));
        const double previousOp = c.previousOp, op = c.op;
        ASSERT_EQ(nvemu::SetTextureShaderEnv(s, 4, 1, GL_SHADER_OPERATION_NV, &previousOp, false),
                  GLenum(GL_NO_ERROR))
            << c.what;
        ASSERT_EQ(nvemu::SetTextureShaderEnv(s, 4, 2, GL_SHADER_OPERATION_NV, &op, false),
                  GLenum(GL_NO_ERROR))
            << c.what;
        // Unit 2 would otherwise read unit 0, the initial previous input, and the row's
        // previousFormat would have no effect.
        const double one = GL_TEXTURE1_ARB;
        ASSERT_EQ(nvemu::SetTextureShaderEnv(s, 4, 2, GL_PREVIOUS_TEXTURE_INPUT_NV, &one, false),
                  GLenum(GL_NO_ERROR));
        const GLenum formats[nvemu::kMaxShaderUnits] = {
            GL_DSDT_MAG_NV, c.previousFormat, c.ownFormat, GL_RGBA,
            GL_RGBA,        GL_RGBA,          GL_RGBA,     GL_RGBA};
        bool consistent[nvemu::kMaxShaderUnits];
        // The completeness array is null, and the consistent rows hold only if that counts every
        // texture as complete. The formats are thus the one thing that can fail a row.
        nvemu::ComputeConsistency(s, 4, nullptr, consistent, formats);
        // Unit 1 has to be consistent in every row, or a false result for unit 2 could come from a
        // broken predecessor instead of the format rule.
        EXPECT_TRUE(consistent[1]) << c.what;
        EXPECT_EQ(consistent[2], c.consistent) << c.what;
    }
}

} // namespace
