// The five falloff lookup textures, read back from the driver byte for byte.

#include <windows.h>

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo_context.h"
#include "allocation_seam.h"
#include "attenuation_textures.h"
#include "log.h"
#include "window.h"

namespace {

// The published profiles, texels 0 to 15; texel 31 - i equals texel i.
const int publishedQ[16] = {255, 223, 193, 165, 140, 117, 95, 76, 59, 44, 32, 21, 13, 6, 2, 0};
const int publishedG[16] = {0, 28, 38, 50, 64, 80, 99, 120, 142, 164, 186, 206, 224, 238, 249, 254};

// The upper half mirrors the lower: Q(20) reads entry 31 - 20 = 11 and gives 21.
int Q(int i) {
    return publishedQ[i < 16 ? i : 31 - i];
}
int G(int i) {
    return publishedG[i < 16 ? i : 31 - i];
}
// Matches a texel byte's upper limit: Q(0) + Q(0) = 510 becomes 255.
int Min255(int v) {
    return v < 255 ? v : 255;
}

void EnsureContext() {
    EnsureDemoContext();
}

// Opens the log by relative path, so it has to run in the directory the log was written to. A
// missing or empty file gives an empty string.
std::string LastLogLine() {
    std::ifstream in("Error Log.txt");
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

// Zero stands for "not made", since GL never generates texture name 0. The refusal tests rely on
// these initial values.
struct Names {
    GLuint attenuation1D = 0, attenuation2D = 0, attenuation3D = 0, gaussian1D = 0, gaussian2D = 0;
};

bool Create(Names& names) {
    return CreateAttenuationTextures(&names.attenuation1D, &names.attenuation2D,
                                     &names.attenuation3D, &names.gaussian1D, &names.gaussian2D);
}

// Reads level 0 back, one value per texel, checking that the texture holds intensities.
std::vector<int> ReadIntensity(GLenum target, GLuint name, int expectedTexels) {
    // The bind and the queries after it act on the active unit, so unit 0 is selected first,
    // whatever the previous caller left active.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(target, name);
    GLint width = 0, height = 0, depth = 0, internalFormat = 0;
    // GL reports 1 for the dimensions a target lacks, so the product of the three sizes is the
    // texel count for 1D, 2D and 3D alike.
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_DEPTH, &depth);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    EXPECT_EQ(internalFormat, GL_INTENSITY8);
    EXPECT_EQ(width * height * depth, expectedTexels);
    // Read back, an intensity texel gives its value as luminance (the format query above is what
    // shows that it samples the same in all four channels).
    std::vector<unsigned char> bytes(static_cast<size_t>(expectedTexels) + 64, 0xCD);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, bytes.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The buffer has 64 spare bytes preset to 0xCD. The first one past the texels, bytes[32] for a
    // 1D table, changes if the driver writes too much.
    EXPECT_EQ(bytes[static_cast<size_t>(expectedTexels)], 0xCD) << "wrote past the texels";
    std::vector<int> values(bytes.begin(), bytes.begin() + expectedTexels);
    return values;
}

// The texels of a texture 32 texels a side in `dimensions` dimensions, in memory order (s
// fastest), each the value `texel` gives for its (s, t, r); t and r are 0 where there are fewer
// dimensions.
std::vector<int> Texels(int dimensions, const std::function<int(int s, int t, int r)>& texel) {
    // Unused dimensions loop once, which gives 32, 1024 or 32768 values. The texel (s, t, r) ends
    // up at index (r * 32 + t) * 32 + s, the layout glGetTexImage returns.
    const int rows = dimensions >= 2 ? 32 : 1, slices = dimensions >= 3 ? 32 : 1;
    std::vector<int> v;
    for (int r = 0; r < slices; ++r)
        for (int t = 0; t < rows; ++t)
            for (int s = 0; s < 32; ++s)
                v.push_back(texel(s, t, r));
    return v;
}

std::vector<int> ExpectedQuadratic1D() {
    return Texels(1, [](int s, int, int) { return Q(s); });
}

// At s = t = 8 this is 59 + 59 = 118. Wherever s or t is 0 or 31 the sum reaches 255 or more and
// is clamped.
std::vector<int> ExpectedSum2D() {
    return Texels(2, [](int s, int t, int) { return Min255(Q(t) + Q(s)); });
}

// The sum is clamped before it is inverted, so the result stays within 0 to 255: at s = t = r = 8
// it is 255 - 177 = 78, and on an outer face it is 0.
std::vector<int> ExpectedVolume() {
    return Texels(3, [](int s, int t, int r) { return 255 - Min255(Q(r) + Q(t) + Q(s)); });
}

std::vector<int> ExpectedGaussian1D() {
    return Texels(1, [](int s, int, int) { return G(s); });
}

// Integer division drops the fraction: G(8) * G(8) = 20164, and 20164 / 255 gives 79.
std::vector<int> ExpectedGaussian2D() {
    return Texels(2, [](int s, int t, int) { return G(t) * G(s) / 255; });
}

// Leaves out the volume, so that runs with and without EXT_texture3D can share these checks.
void ExpectFourPlanarTexturesExact(const Names& names) {
    EXPECT_EQ(ReadIntensity(GL_TEXTURE_1D, names.attenuation1D, 32), ExpectedQuadratic1D());
    EXPECT_EQ(ReadIntensity(GL_TEXTURE_2D, names.attenuation2D, 1024), ExpectedSum2D());
    EXPECT_EQ(ReadIntensity(GL_TEXTURE_1D, names.gaussian1D, 32), ExpectedGaussian1D());
    EXPECT_EQ(ReadIntensity(GL_TEXTURE_2D, names.gaussian2D, 1024), ExpectedGaussian2D());
}

// The axes argument limits the wrap queries to the coordinates the target has: S for 1D, S and T
// for 2D, all three for 3D.
void ExpectFilteredAndClamped(GLenum target, GLuint name, int axes) {
    glBindTexture(target, name);
    const GLenum wraps[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    GLint value = 0;
    glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    for (int axis = 0; axis < axes; ++axis) {
        glGetTexParameteriv(target, wraps[axis], &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE) << "axis " << axis;
    }
}

// Starting from -1 keeps a failed query from looking like the unbound name 0.
GLint Binding(GLenum binding) {
    GLint value = -1;
    glGetIntegerv(binding, &value);
    return value;
}

} // namespace

// Checks the profile functions directly, without a GL context, so an error in the tables shows
// apart from an error in the upload.
TEST(LookupProfiles, MatchThePublishedTables) {
    unsigned char q[32], g[32];
    FillQuadraticProfile(q);
    FillGaussianProfile(g);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(q[i], Q(i)) << "Q[" << i << "]";
        EXPECT_EQ(g[i], G(i)) << "G[" << i << "]";
    }
}

// The indices are listed slowest first, as in volume[r][t][s]. The texture string selects which
// read-back array the sample is looked up in.
struct SampleTexel {
    const char* texture;
    int r, t, s;
    int value;
};

// The sample texels as published; -1 in a row or column index means "every index".
const SampleTexel sampleTexels[] = {
    {"quadratic 1D", 0, 0, 8, 59}, {"sum 2D", 0, 15, 15, 0},     {"sum 2D", 0, 15, 16, 0},
    {"sum 2D", 0, 8, 8, 118},      {"sum 2D", 0, 0, -1, 255},    {"sum 2D", 0, -1, 0, 255},
    {"sum 2D", 0, 10, 20, 53},     {"volume", 15, 16, 15, 255},  {"volume", 8, 8, 8, 78},
    {"volume", 12, 12, 12, 216},   {"volume", 10, 12, 15, 210},  {"gaussian 2D", 0, 15, 15, 253},
    {"gaussian 2D", 0, 8, 8, 79},  {"gaussian 2D", 0, 1, 1, 3},  {"gaussian 2D", 0, 7, 13, 112},
    {"gaussian 2D", 0, 0, -1, 0},  {"gaussian 2D", 0, -1, 0, 0},
};

TEST(WithVolume, FiveTexturesReadBackByteForByte) {
    EnsureContext();
    ASSERT_TRUE(EXT_texture3D_supported) << "this run needs EXT_texture3D";
    Names names;
    ASSERT_TRUE(Create(names));
    ExpectFourPlanarTexturesExact(names);
    std::vector<int> volume = ReadIntensity(GL_TEXTURE_3D, names.attenuation3D, 32768);
    EXPECT_EQ(volume, ExpectedVolume());

    std::vector<int> quadratic = ReadIntensity(GL_TEXTURE_1D, names.attenuation1D, 32);
    std::vector<int> sum = ReadIntensity(GL_TEXTURE_2D, names.attenuation2D, 1024);
    std::vector<int> gaussian = ReadIntensity(GL_TEXTURE_2D, names.gaussian2D, 1024);
    for (const SampleTexel& sample : sampleTexels) {
        // An index of -1 takes each value from 0 to 31 in turn; a sample with fixed indices just
        // repeats the same check.
        for (int any = 0; any < 32; ++any) {
            int t = sample.t < 0 ? any : sample.t, s = sample.s < 0 ? any : sample.s;
            std::string texture = sample.texture;
            // Rows are 32 texels long: the "sum 2D" sample at t = 10, s = 20 is element 340, where
            // Q gives 32 + 21 = 53. A name that matches none of the three falls through to the
            // gaussian.
            int got = texture == "quadratic 1D" ? quadratic[s]
                      : texture == "sum 2D"     ? sum[t * 32 + s]
                      : texture == "volume"     ? volume[(sample.r * 32 + t) * 32 + s]
                                                : gaussian[t * 32 + s];
            EXPECT_EQ(got, sample.value)
                << texture << " [" << sample.r << "][" << t << "][" << s << "]";
        }
    }
    // Every texel of the r = 0 slab is at least one radius away.
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(volume[i], 0) << "volume [0][" << i / 32 << "][" << i % 32 << "]";
    // Only the eight centre texels reach 255; the gaussian product never does.
    int bright = 0;
    for (int v : volume)
        bright += v == 255;
    // Q is 0 only at texels 15 and 16, so only 2 * 2 * 2 = 8 volume texels have a zero sum and
    // keep the full 255.
    EXPECT_EQ(bright, 8);
    // The profile peaks at 254, and 254 * 254 / 255 truncates to 253.
    for (int v : gaussian)
        EXPECT_LE(v, 253);
}

TEST(WithVolume, FilteringClampingAndWhatStaysBound) {
    EnsureContext();
    ASSERT_TRUE(EXT_texture3D_supported) << "this run needs EXT_texture3D";
    Names names;
    ASSERT_TRUE(Create(names));
    // What the builder leaves bound on the active unit is what it made last of each target.
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_1D), static_cast<GLint>(names.gaussian1D));
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_2D), static_cast<GLint>(names.gaussian2D));
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_3D), static_cast<GLint>(names.attenuation3D));

    const GLuint all[5] = {names.attenuation1D, names.attenuation2D, names.attenuation3D,
                           names.gaussian1D, names.gaussian2D};
    // Comparing each name with those before it covers all ten pairs, so no two outputs may share a
    // texture.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(all[i], 0u);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(all[i], all[j]);
    }
    // These helpers rebind the targets, so the binding checks above have to come first.
    ExpectFilteredAndClamped(GL_TEXTURE_1D, names.attenuation1D, 1);
    ExpectFilteredAndClamped(GL_TEXTURE_2D, names.attenuation2D, 2);
    ExpectFilteredAndClamped(GL_TEXTURE_3D, names.attenuation3D, 3);
    ExpectFilteredAndClamped(GL_TEXTURE_1D, names.gaussian1D, 1);
    ExpectFilteredAndClamped(GL_TEXTURE_2D, names.gaussian2D, 2);
}

TEST(WithVolume, WorkingBuffersAreTheProfilePlaneAndVolumeAllReleased) {
    EnsureContext();
    ASSERT_TRUE(EXT_texture3D_supported) << "this run needs EXT_texture3D";
    Names names;
    // Watching covers only the Create call, and the result is asserted after StopWatching, so a
    // failed assertion cannot leave watching on for later tests.
    allocation_seam::StartWatching(0);
    bool made = Create(names);
    allocation_seam::StopWatching();
    ASSERT_TRUE(made);
    ASSERT_EQ(allocation_seam::RequestCount(), 3);
    // One byte per texel: 32 for a profile, 32 * 32 for a plane and 32 * 32 * 32 for the volume.
    // Five textures from three requests means that buffers are reused.
    EXPECT_EQ(allocation_seam::RequestSize(1), 32u);
    EXPECT_EQ(allocation_seam::RequestSize(2), 1024u);
    EXPECT_EQ(allocation_seam::RequestSize(3), 32768u);
    EXPECT_EQ(allocation_seam::LiveCount(), 0);
}

TEST(WithoutVolume, NoVolumeRequestedAndTheOtherFourUnchanged) {
    EnsureContext();
    // WithVolume asserts the opposite, so a single process can satisfy only one of the two suites.
    ASSERT_FALSE(EXT_texture3D_supported) << "this run needs EXT_texture3D hidden";
    Names names;
    // An arbitrary nonzero marker: if the builder wrote anything to the volume's name, even 0, the
    // comparison below would fail.
    const GLuint untouched = 4242;
    names.attenuation3D = untouched;
    allocation_seam::StartWatching(0);
    bool made = Create(names);
    allocation_seam::StopWatching();
    ASSERT_TRUE(made);
    EXPECT_EQ(names.attenuation3D, untouched);
    ASSERT_EQ(allocation_seam::RequestCount(), 2);
    EXPECT_EQ(allocation_seam::RequestSize(1), 32u);
    EXPECT_EQ(allocation_seam::RequestSize(2), 1024u);
    EXPECT_EQ(allocation_seam::LiveCount(), 0);
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_1D), static_cast<GLint>(names.gaussian1D));
    EXPECT_EQ(Binding(GL_TEXTURE_BINDING_2D), static_cast<GLint>(names.gaussian2D));
    ExpectFourPlanarTexturesExact(names);
}

// The two flags tell which textures already exist when the request fails, which pins down the
// order in which the builder interleaves buffers and textures.
struct RefusedBuffer {
    int ordinal; // which working buffer is refused
    bool needsVolume;
    bool attenuation1DMade, attenuation2DMade;
};

class BufferRefused : public ::testing::TestWithParam<RefusedBuffer> {};

TEST_P(BufferRefused, LogsFailsAndReleasesWhatItHad) {
    EnsureContext();
    const RefusedBuffer& c = GetParam();
    // Without the extension the builder makes only two requests, so refusing the third would
    // refuse nothing and Create would succeed.
    if (c.needsVolume && !EXT_texture3D_supported)
        GTEST_SKIP() << "the volume is asked for only with EXT_texture3D";
    Names names;
    allocation_seam::StartWatching(c.ordinal);
    bool made = Create(names);
    allocation_seam::StopWatching();
    EXPECT_FALSE(made);
    EXPECT_EQ(allocation_seam::RequestCount(), c.ordinal) << "stops at the refused buffer";
    EXPECT_EQ(allocation_seam::LiveCount(), 0);
    // Set-up writes to the same log earlier, so only the last line is compared.
    EXPECT_EQ(LastLogLine(), "<!> Unable to create space to hold attenuation texture data");
    // Textures made before the refusal keep their names in the caller's variables; a failed Create
    // does not reset them to 0.
    EXPECT_EQ(names.attenuation1D != 0, c.attenuation1DMade);
    EXPECT_EQ(names.attenuation2D != 0, c.attenuation2DMade);
    EXPECT_EQ(names.attenuation3D, 0u);
    EXPECT_EQ(names.gaussian1D, 0u);
    EXPECT_EQ(names.gaussian2D, 0u);
}

void PrintTo(const RefusedBuffer& c, std::ostream* out) {
    *out << "buffer " << c.ordinal << " refused";
}

// Refusing the profile leaves no texture, refusing the plane leaves the 1D table, and refusing the
// volume leaves the 1D and 2D tables. The gaussians come after all three requests, so no case has
// them.
INSTANTIATE_TEST_SUITE_P(Common, BufferRefused,
                         ::testing::Values(RefusedBuffer{1, false, false, false},
                                           RefusedBuffer{2, false, true, false},
                                           RefusedBuffer{3, true, true, true}),
                         NamedAsPrinted());
