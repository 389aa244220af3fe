// Each technique's picture, drawn by the real start-up and frame code with the light held still
// and the start camera, against a CPU model of the same mapping, decal and falloff.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo_process.h"
#include "demo.h"
#include "log.h"
#include "scene_model.h"
#include "window.h"

using namespace scene_model;

namespace {

// Model against picture, per channel in 8-bit steps: the decal and the lookups are filtered by
// the driver with its own fixed-point weights, and the result is rounded once more to 8 bits.
const int modelTolerance = 2;
// Techniques 1 to 3 against each other. The two table techniques differ by their entries' 8-bit
// truncations and their filtering (2D + 1D against 3D). The tables hold x(i) = (i - 15.5) / 15.5
// at texel i, whose centre stands for x = (i - 15.5) / 16, so their falloff reaches 0 at 0.97 of
// the radius, where the pass-through technique's reaches it at the radius itself: up to 1/16 of
// full scale apart there.
const int tablesTolerance = 8;
const int passThroughTolerance = 16;

const char* const techniqueNames[4] = {"texture", "pass-through", "3D texture", "gaussian"};

std::string CaseName(Technique technique) {
    const char* const names[4] = {"texture", "pass_through", "volume", "gaussian"};
    return names[technique];
}

class Techniques : public ::testing::Test {
  protected:
    void SetUp() override {
        StartDemoOnce();
        decal = StartedDecal();
        ASSERT_NE(decal, nullptr) << "the demo did not start";
    }
    const Picture* decal = nullptr;
};

// Selects the technique the way a user does (its key held for one frame's update), holds the light
// at a known place and takes the frame's own screenshot.
Picture Render(Technique technique, Vec3 light, int color) {
    window.keys['1' + technique] = true;
    UpdateFrame();
    window.keys['1' + technique] = false;
    EXPECT_EQ(static_cast<int>(attenuationMode), static_cast<int>(technique));

    lightVelocity = VECTOR3D(0.0f, 0.0f, 0.0f);
    lightPosition = VECTOR3D(static_cast<float>(light.x), static_cast<float>(light.y),
                             static_cast<float>(light.z));
    currentColor = color;

    std::error_code ignored;
    std::filesystem::remove("screen000.tga", ignored);
    window.keys[VK_F1] = true;
    RenderFrame();
    EXPECT_FALSE(window.keys[VK_F1]) << "the frame clears F1 after its screenshot";
    Picture picture = Picture::ReadTga("screen000.tga");
    std::filesystem::remove("screen000.tga", ignored);
    EXPECT_EQ(picture.width, windowWidth);
    EXPECT_EQ(picture.height, windowHeight);
    return picture;
}

Rgb LightColor(int index) {
    const int colors[4][3] = {{255, 255, 255}, {47, 206, 240}, {254, 48, 18}, {83, 243, 29}};
    return {colors[index][0] / 255.0, colors[index][1] / 255.0, colors[index][2] / 255.0};
}

struct Sample {
    int x, y; // window pixel, y from the bottom
    WallHit hit;
    Rgb decal; // the decal as the wall shows it there
};

// Wall pixels below the text lines, away from the walls' edges and from sharp detail in the decal,
// where a fraction of a texel of difference in the coordinates cannot matter.
std::vector<Sample> WallSamples(const Picture& decal, int step) {
    std::vector<Sample> samples;
    for (int y = 2; y < windowHeight - 64; y += step)
        for (int x = 2; x < windowWidth; x += step) {
            WallHit hit = CastPixel(x + 0.5, y + 0.5);
            if (!hit.hit || hit.edgeDistance < 0.03)
                continue;
            Rgb c = SampleDecal(decal, hit.s, hit.t);
            bool smooth = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    Rgb n = SampleDecal(decal, hit.s + dx / 256.0, hit.t + dy / 256.0);
                    if (std::fabs(n.r - c.r) > 2 / 255.0 || std::fabs(n.g - c.g) > 2 / 255.0 ||
                        std::fabs(n.b - c.b) > 2 / 255.0)
                        smooth = false;
                }
            if (smooth)
                samples.push_back({x, y, hit, c});
        }
    return samples;
}

int Expected(double factor, double decal, double light) {
    return static_cast<int>(std::lround(255.0 * factor * decal * light));
}

std::string Describe(const Sample& s, int channel, int got, int want, double factor) {
    std::ostringstream out;
    out << "pixel (" << s.x << ", " << s.y << ") wall point (" << s.hit.point.x << ", "
        << s.hit.point.y << ", " << s.hit.point.z << ") channel " << channel << ": got " << got
        << ", model " << want << " (factor " << factor << ")";
    return out.str();
}

struct ModelCase {
    Technique technique;
    Vec3 light;
    int color;
};

class AgainstModel : public Techniques, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(AgainstModel, WallPixelsMatchTheModel) {
    const ModelCase& c = GetParam();
    Picture picture = Render(c.technique, c.light, c.color);
    Rgb light = LightColor(c.color);
    std::vector<Sample> samples = WallSamples(*decal, 5);
    ASSERT_GT(samples.size(), 500u) << "too few usable wall pixels to judge the picture";

    int mismatches = 0, worst = 0;
    double brightest = 0, darkest = 1;
    std::string first;
    for (const Sample& s : samples) {
        Vec3 ls = LightSpace(s.hit.point, c.light);
        double factor = Factor(c.technique, ls.x, ls.y, ls.z);
        brightest = std::max(brightest, factor);
        darkest = std::min(darkest, factor);
        const int want[3] = {Expected(factor, s.decal.r, light.r),
                             Expected(factor, s.decal.g, light.g),
                             Expected(factor, s.decal.b, light.b)};
        for (int ch = 0; ch < 3; ++ch) {
            int got = picture.At(s.x, s.y, ch);
            int diff = std::abs(got - want[ch]);
            worst = std::max(worst, diff);
            if (diff > modelTolerance && mismatches++ == 0)
                first = Describe(s, ch, got, want[ch], factor);
        }
    }
    EXPECT_EQ(mismatches, 0) << techniqueNames[c.technique] << ": worst difference " << worst
                             << " over " << samples.size() << " pixels; first: " << first;
    // The falloff must span a good part of its range over the samples for the comparison to mean
    // much.
    EXPECT_GT(brightest, 0.2);
    EXPECT_LT(darkest, 0.05);
}

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << techniqueNames[c.technique] << " with the light at " << c.light.x << ", " << c.light.y
         << ", " << c.light.z;
}

INSTANTIATE_TEST_SUITE_P(
    Techniques, AgainstModel,
    ::testing::Values(ModelCase{TEXTURE, {0, 0, 0}, 0}, ModelCase{TEXTURE, {0.3, -0.2, -0.6}, 2},
                      ModelCase{PASS_THROUGH, {0, 0, 0}, 0},
                      ModelCase{PASS_THROUGH, {-0.5, 0.4, -0.3}, 1},
                      ModelCase{VOLUME, {0, 0, 0}, 0}, ModelCase{VOLUME, {0.3, -0.2, -0.6}, 3},
                      ModelCase{GAUSSIAN, {0, 0, 0}, 0}, ModelCase{GAUSSIAN, {-0.5, 0.4, -0.3}, 2}),
    [](const ::testing::TestParamInfo<ModelCase>& info) {
        return CaseName(info.param.technique) + "_" + std::to_string(info.index);
    });

TEST_F(Techniques, TheThreeQuadraticTechniquesAgree) {
    const Vec3 lights[] = {{0.2, 0.1, -0.5}, {-0.6, -0.5, 0.2}};
    for (const Vec3& light : lights) {
        Picture texture = Render(TEXTURE, light, 0);
        Picture passThrough = Render(PASS_THROUGH, light, 0);
        Picture volume = Render(VOLUME, light, 0);
        int worstTables = 0, worstPassThrough = 0;
        // Below the text lines, which name the technique and so differ.
        for (int y = 0; y < windowHeight - 64; ++y)
            for (int x = 0; x < windowWidth; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    int a = texture.At(x, y, ch), b = passThrough.At(x, y, ch),
                        v = volume.At(x, y, ch);
                    worstTables = std::max(worstTables, std::abs(a - v));
                    worstPassThrough =
                        std::max({worstPassThrough, std::abs(a - b), std::abs(b - v)});
                }
        const std::string where = "light (" + std::to_string(light.x) + ", " +
                                  std::to_string(light.y) + ", " + std::to_string(light.z) + ")";
        EXPECT_LE(worstTables, tablesTolerance) << where << ": texture against 3D texture";
        EXPECT_LE(worstPassThrough, passThroughTolerance)
            << where << ": pass-through against the table techniques";
    }
}

struct CentreCase {
    Technique technique;
    double centreFactor;
};

class AtTheLight : public Techniques, public ::testing::WithParamInterface<CentreCase> {};

// With the light on the back wall: full light (or the gaussian's 253/255 x 254/255) at its centre,
// none one radius away along x.
TEST_P(AtTheLight, FactorAtTheCentreAndOneRadiusAway) {
    const CentreCase& c = GetParam();
    const Vec3 light{-0.4, 0.1, -1.0};
    Picture picture = Render(c.technique, light, 0);

    double wx, wy;
    Project(light, wx, wy);
    int px = static_cast<int>(wx), py = static_cast<int>(wy);
    WallHit centre = CastPixel(px + 0.5, py + 0.5);
    ASSERT_TRUE(centre.hit && centre.axis == 2 && centre.side < 0);
    ASSERT_LT(std::fabs(centre.point.x - light.x) + std::fabs(centre.point.y - light.y), 0.01);
    Rgb decalThere = SampleDecal(*decal, centre.s, centre.t);
    const double decalChannels[3] = {decalThere.r, decalThere.g, decalThere.b};
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(picture.At(px, py, ch), Expected(c.centreFactor, decalChannels[ch], 1.0),
                    modelTolerance)
            << techniqueNames[c.technique] << " at the centre, channel " << ch;

    // A little over one radius along x, at the centre's height and depth.
    const double beyond[] = {1.3 + 0.005, 1.3 + 0.02};
    for (double offset : beyond) {
        Project({light.x + offset, light.y, light.z}, wx, wy);
        int rx = static_cast<int>(wx), ry = static_cast<int>(wy);
        WallHit edge = CastPixel(rx + 0.5, ry + 0.5);
        ASSERT_TRUE(edge.hit && edge.axis == 2);
        ASSERT_GE(edge.point.x - light.x, 1.3);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_LE(picture.At(rx, ry, ch), 1)
                << techniqueNames[c.technique] << " at " << edge.point.x - light.x << " along x";
    }
}

void PrintTo(const CentreCase& c, std::ostream* out) {
    *out << techniqueNames[c.technique];
}

INSTANTIATE_TEST_SUITE_P(Techniques, AtTheLight,
                         ::testing::Values(CentreCase{TEXTURE, 1.0}, CentreCase{PASS_THROUGH, 1.0},
                                           CentreCase{VOLUME, 1.0},
                                           CentreCase{GAUSSIAN, 253.0 / 255 * 254.0 / 255}),
                         [](const ::testing::TestParamInfo<CentreCase>& info) {
                             return CaseName(info.param.technique);
                         });

} // namespace
