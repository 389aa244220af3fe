// The Windows build's screenshots under Wine, taken after the keys 1 to 4, space and a drag given
// as real X input, against the Linux build's frame of the same state: the same technique, light
// colour and camera, and the light where the Windows frame had it.
//
// The light moves one step per frame, and how many frames a run has drawn by the time of its F1
// depends on the machine. The step is fixed, so the light's place is a function of the frame count:
// the light's sphere in the picture (drawn flat in the light colour) names the candidate counts,
// and the Linux frame for each candidate decides which one it was.

#include <windows.h>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo.h"
#include "demo_process.h"
#include "interactor.h"
#include "window.h"
#include "wine_support.h"

namespace {

const int width = 640;
const int height = 480;
// The two text lines and their margin: what they say differs (the frame rate), so only the rows
// below them are compared.
const int textRows = 64;
// The scene tests' tolerance for the same picture drawn twice by filtering drivers, per channel.
const int tolerance = 2;
const int lightColors[4][3] = {{255, 255, 255}, {47, 206, 240}, {254, 48, 18}, {83, 243, 29}};
const double rotateSpeed = 0.5; // degrees per pixel of a left drag

struct Position {
    float x, y, z;
};

// The light after each frame's update, as UpdateFrame moves it: a fixed step per axis, turned
// back once the position is past 0.9, all in single precision.
std::vector<Position> LightPath(int frames) {
    std::vector<Position> path;
    Position p{0.0f, 0.0f, 0.0f};
    Position v{0.006f, 0.008f, 0.003f};
    path.push_back(p);
    auto bounce = [](float position, float& velocity) {
        if (position > 0.9f || position < -0.9f)
            velocity = -velocity;
    };
    for (int i = 0; i < frames; ++i) {
        p.x += v.x;
        p.y += v.y;
        p.z += v.z;
        bounce(p.x, v.x);
        bounce(p.y, v.y);
        bounce(p.z, v.z);
        path.push_back(p);
    }
    return path;
}

struct Camera {
    double yaw = 0.0, pitch = 0.0; // degrees, as the orbit camera keeps them
};

// Window coordinates (y from the bottom) of a point as the frame's view and projection place it:
// the eye 3.5 from the centre, turned by yaw about y and then pitch about x, 45 degrees of view.
void Project(const Position& p, const Camera& camera, double& wx, double& wy) {
    const double toRadians = 3.14159265358979323846 / 180;
    const double cy = std::cos(camera.yaw * toRadians), sy = std::sin(camera.yaw * toRadians);
    const double cp = std::cos(camera.pitch * toRadians), sp = std::sin(camera.pitch * toRadians);
    const double x1 = cy * p.x + sy * p.z, z1 = -sy * p.x + cy * p.z;
    const double y2 = cp * p.y - sp * z1, z2 = sp * p.y + cp * z1 - 3.5;
    const double f = 1.0 / std::tan(22.5 * toRadians);
    wx = (f / (double(width) / height) * x1 / -z2 + 1) / 2 * width;
    wy = (f * y2 / -z2 + 1) / 2 * height;
}

struct Blob {
    int count = 0;
    double x = 0, y = 0; // centre, window coordinates
    int left = 0, right = 0, bottom = 0, top = 0;
};

// The largest 4-connected patch of pixels in exactly the light colour: the light's sphere.
Blob LightSphere(const Picture& picture, int color) {
    const int* rgb = lightColors[color];
    std::vector<char> seen(size_t(width) * height, 0);
    Blob best;
    for (int y0 = 0; y0 < height; ++y0)
        for (int x0 = 0; x0 < width; ++x0) {
            auto lit = [&](int x, int y) {
                return picture.At(x, y, 0) == rgb[0] && picture.At(x, y, 1) == rgb[1] &&
                       picture.At(x, y, 2) == rgb[2];
            };
            if (seen[size_t(y0) * width + x0] || !lit(x0, y0))
                continue;
            Blob blob{0, 0, 0, x0, x0, y0, y0};
            std::vector<std::pair<int, int>> stack = {{x0, y0}};
            seen[size_t(y0) * width + x0] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                ++blob.count;
                blob.x += x + 0.5;
                blob.y += y + 0.5;
                blob.left = std::min(blob.left, x), blob.right = std::max(blob.right, x);
                blob.bottom = std::min(blob.bottom, y), blob.top = std::max(blob.top, y);
                const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& n : next)
                    if (n[0] >= 0 && n[0] < width && n[1] >= 0 && n[1] < height &&
                        !seen[size_t(n[1]) * width + n[0]] && lit(n[0], n[1])) {
                        seen[size_t(n[1]) * width + n[0]] = 1;
                        stack.push_back({n[0], n[1]});
                    }
            }
            if (blob.count > best.count)
                best = blob;
        }
    if (best.count > 0) {
        best.x /= best.count;
        best.y /= best.count;
    }
    return best;
}

// What one screenshot was taken of, as far as the input decides it.
struct Shot {
    const char* what;
    int technique; // 0 to 3, keys 1 to 4
    int color;
    Camera camera;
    Picture picture;
};

// The Linux frame of the same state with the light at a given place; the light's sphere is left
// out (the started demo draws an empty list for it), so the comparison masks it.
Picture LinuxFrame(const Shot& shot, const Position& light) {
    window.keys['1' + shot.technique] = true;
    UpdateFrame();
    window.keys['1' + shot.technique] = false;
    lightVelocity = VECTOR3D(0.0f, 0.0f, 0.0f);
    lightPosition = VECTOR3D(light.x, light.y, light.z);
    currentColor = shot.color;
    camera.yaw = shot.camera.yaw;
    camera.pitch = shot.camera.pitch;
    std::error_code ignored;
    std::filesystem::remove("screen000.tga", ignored);
    window.keys[VK_F1] = true;
    RenderFrame();
    Picture picture = Picture::ReadTga("screen000.tga");
    std::filesystem::remove("screen000.tga", ignored);
    return picture;
}

struct Comparison {
    int frames = -1;
    int mismatches = 0; // wall channels beyond the tolerance
    int worst = 0;
    int compared = 0;
};

Comparison CompareWalls(const Picture& windows, const Picture& reference, const Blob& sphere) {
    Comparison c;
    for (int y = 0; y < height - textRows; ++y)
        for (int x = 0; x < width; ++x) {
            if (x >= sphere.left - 3 && x <= sphere.right + 3 && y >= sphere.bottom - 3 &&
                y <= sphere.top + 3)
                continue;
            ++c.compared;
            for (int ch = 0; ch < 3; ++ch) {
                const int diff = std::abs(windows.At(x, y, ch) - reference.At(x, y, ch));
                c.worst = std::max(c.worst, diff);
                c.mismatches += diff > tolerance;
            }
        }
    return c;
}

// Frame counts whose light projects nearest the sphere's centre, best first.
std::vector<int> CandidateFrames(const std::vector<Position>& path, const Camera& camera,
                                 const Blob& sphere) {
    std::vector<std::pair<double, int>> near;
    for (size_t n = 0; n < path.size(); ++n) {
        double wx, wy;
        Project(path[n], camera, wx, wy);
        const double d = std::hypot(wx - sphere.x, wy - sphere.y);
        if (d < 4.0)
            near.push_back({d, int(n)});
    }
    std::sort(near.begin(), near.end());
    std::vector<int> frames;
    for (size_t i = 0; i < near.size() && i < 24; ++i)
        frames.push_back(near[i].second);
    return frames;
}

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class WinePictures : public ::testing::TestWithParam<wine::Setup> {};

TEST_P(WinePictures, KeysSpaceAndDragGiveTheLinuxBuildsWalls) {
    const wine::Setup& setup = GetParam();
    const std::string why = wine::WhyNot(setup);
    if (!why.empty())
        GTEST_SKIP() << why;
    e2e::XInput input;
    if (!input.Ok())
        GTEST_SKIP() << "needs an X display with XTEST";
    wine::EndWineServer();

    std::vector<Shot> shots;
    {
        wine::Demo demo(wine::WindowsDemo(setup.layer, setup.bits));
        ASSERT_TRUE(demo.Start()) << demo.program->ReadLog() << demo.program->Stderr();
        const unsigned long w = demo.program->WaitForWindow("Project Template");
        int wx = 0, wy = 0, ww = 0, wh = 0;
        ASSERT_TRUE(demo.program->Geometry(w, wx, wy, ww, wh));
        const int startX = wx + ww / 2, startY = wy + wh / 2;
        demo.program->MoveMouse(startX, startY);

        const unsigned long keys[4] = {XK_1, XK_2, XK_3, XK_4};
        const char* const names[4] = {"key 1", "key 2", "key 3", "key 4"};
        for (int t = 0; t < 4; ++t)
            shots.push_back({names[t], t, 0, Camera(), demo.ScreenshotHolding(keys[t])});
        shots.push_back({"space", 3, 1, Camera(), demo.ScreenshotHolding(XK_space)});

        // A left drag: each frame turns the camera by the pointer's move since the previous one
        // while the button is down, so holding the button until a frame has seen the end makes
        // the turn the whole distance, however the moves fall into frames.
        const int dx = 60, dy = 24;
        demo.program->ButtonDown(1);
        demo.Screenshot(); // a frame has seen the press where the pointer rests
        for (int step = 1; step <= 10; ++step) {
            demo.program->MoveMouse(startX + dx * step / 10, startY + dy * step / 10);
            Sleep(20);
        }
        demo.Screenshot(); // and the pointer at the end, the button still down
        demo.program->ButtonUp(1);
        Camera turned;
        turned.yaw = dx * rotateSpeed;
        turned.pitch = dy * rotateSpeed;
        shots.push_back({"drag", 3, 1, turned, demo.Screenshot()});
        EXPECT_EQ(demo.Quit(), 0);
    }

    StartDemoOnce();
    ASSERT_NE(StartedDecal(), nullptr) << "the Linux demo did not start";
    const std::vector<Position> path = LightPath(200000);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.what);
        ASSERT_EQ(shot.picture.width, width);
        ASSERT_EQ(shot.picture.height, height);
        const Blob sphere = LightSphere(shot.picture, shot.color);
        ASSERT_GT(sphere.count, 100) << "no light sphere in the light colour";
        const std::vector<int> candidates = CandidateFrames(path, shot.camera, sphere);
        ASSERT_FALSE(candidates.empty())
            << "no frame puts the light at (" << sphere.x << ", " << sphere.y << ")";
        Comparison best, runnerUp;
        for (int frames : candidates) {
            Comparison c = CompareWalls(shot.picture, LinuxFrame(shot, path[frames]), sphere);
            c.frames = frames;
            if (best.frames < 0 || c.mismatches < best.mismatches) {
                runnerUp = best;
                best = c;
            } else if (runnerUp.frames < 0 || c.mismatches < runnerUp.mismatches) {
                runnerUp = c;
            }
        }
        EXPECT_EQ(best.mismatches, 0) << "frame " << best.frames << ": worst difference "
                                      << best.worst << " over " << best.compared << " wall pixels";
        EXPECT_GT(best.compared, width * (height - textRows) / 2);
        // How sharply the walls tell the frame: the next candidate's differences.
        std::printf("%s: light after %d frames, worst difference %d; after %d frames %d channels "
                    "differ by more than %d\n",
                    shot.what, best.frames, best.worst, runnerUp.frames, runnerUp.mismatches,
                    tolerance);
    }
}

// The Windows build over the Linux layer, and over the Windows layer at both word sizes.
INSTANTIATE_TEST_SUITE_P(Setups, WinePictures, ::testing::ValuesIn(wine::kLayerSetups),
                         [](const ::testing::TestParamInfo<wine::Setup>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
