#pragma once

// A CPU model of what the demo draws on the cube's walls: where each pixel's ray meets a wall, the
// wall's decal coordinates, the light-space mapping, the lookup tables as the driver filters them,
// and the falloff each technique makes of them.

#include <cmath>
#include <utility>

#include "../demo_support/tga_picture.h"

namespace scene_model {

const int windowWidth = 640;
const int windowHeight = 480;
const double eyeDistance = 3.5;
const double fieldOfViewY = 45.0;

struct Vec3 {
    double x, y, z;
};

struct Rgb {
    double r, g, b;
};

// The wall texture as GL_LINEAR with GL_REPEAT samples it; s, t in texture units.
inline Rgb SampleDecal(const Picture& decal, double s, double t) {
    double u = s * decal.width - 0.5, v = t * decal.height - 0.5;
    double fu = std::floor(u), fv = std::floor(v);
    double a = u - fu, b = v - fv;
    auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
    Rgb out{0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int x = wrap(static_cast<int>(fu) + dx, decal.width);
            int y = wrap(static_cast<int>(fv) + dy, decal.height);
            double w = (dx ? a : 1 - a) * (dy ? b : 1 - b);
            out.r += w * decal.At(x, y, 0) / 255.0;
            out.g += w * decal.At(x, y, 1) / 255.0;
            out.b += w * decal.At(x, y, 2) / 255.0;
        }
    return out;
}

// The published profiles, texels 0 to 15, mirrored for 16 to 31.
inline int Q(int i) {
    static const int q[16] = {255, 223, 193, 165, 140, 117, 95, 76, 59, 44, 32, 21, 13, 6, 2, 0};
    return q[i < 16 ? i : 31 - i];
}
inline int G(int i) {
    static const int g[16] = {0,   28,  38,  50,  64,  80,  99,  120,
                              142, 164, 186, 206, 224, 238, 249, 254};
    return g[i < 16 ? i : 31 - i];
}
inline int Min255(int v) {
    return v < 255 ? v : 255;
}

// A 32-texel-per-axis lookup table under GL_LINEAR with GL_CLAMP_TO_EDGE.
template <typename Texel> double SampleLinear1D(double s, Texel texel) {
    double u = s * 32 - 0.5;
    int i0 = static_cast<int>(std::floor(u));
    double a = u - i0;
    auto clamp = [](int i) { return i < 0 ? 0 : (i > 31 ? 31 : i); };
    return ((1 - a) * texel(clamp(i0)) + a * texel(clamp(i0 + 1))) / 255.0;
}

template <typename Texel> double SampleLinear2D(double s, double t, Texel texel) {
    double u = s * 32 - 0.5, v = t * 32 - 0.5;
    int i0 = static_cast<int>(std::floor(u)), j0 = static_cast<int>(std::floor(v));
    double a = u - i0, b = v - j0;
    auto clamp = [](int i) { return i < 0 ? 0 : (i > 31 ? 31 : i); };
    double sum = 0;
    for (int dj = 0; dj < 2; ++dj)
        for (int di = 0; di < 2; ++di)
            sum += (di ? a : 1 - a) * (dj ? b : 1 - b) * texel(clamp(j0 + dj), clamp(i0 + di));
    return sum / 255.0;
}

template <typename Texel> double SampleLinear3D(double s, double t, double r, Texel texel) {
    double u = s * 32 - 0.5, v = t * 32 - 0.5, w = r * 32 - 0.5;
    int i0 = static_cast<int>(std::floor(u)), j0 = static_cast<int>(std::floor(v)),
        k0 = static_cast<int>(std::floor(w));
    double a = u - i0, b = v - j0, c = w - k0;
    auto clamp = [](int i) { return i < 0 ? 0 : (i > 31 ? 31 : i); };
    double sum = 0;
    for (int dk = 0; dk < 2; ++dk)
        for (int dj = 0; dj < 2; ++dj)
            for (int di = 0; di < 2; ++di)
                sum += (di ? a : 1 - a) * (dj ? b : 1 - b) * (dk ? c : 1 - c) *
                       texel(clamp(k0 + dk), clamp(j0 + dj), clamp(i0 + di));
    return sum / 255.0;
}

enum Technique { TEXTURE = 0, PASS_THROUGH = 1, VOLUME = 2, GAUSSIAN = 3 };

inline double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The falloff factor at light-space texture coordinates (s, t, r).
inline double Factor(Technique technique, double s, double t, double r) {
    switch (technique) {
    case TEXTURE: {
        double sum = SampleLinear2D(s, t, [](int j, int i) { return Min255(Q(j) + Q(i)); });
        double z2 = SampleLinear1D(r, [](int i) { return Q(i); });
        return 1 - std::fmin(1.0, sum + z2);
    }
    case PASS_THROUGH: {
        double x = 2 * Clamp01(s) - 1, y = 2 * Clamp01(t) - 1, z = 2 * Clamp01(r) - 1;
        return 1 - std::fmin(1.0, x * x + y * y + z * z);
    }
    case VOLUME:
        return SampleLinear3D(s, t, r,
                              [](int k, int j, int i) { return 255 - Min255(Q(k) + Q(j) + Q(i)); });
    case GAUSSIAN: {
        double xy = SampleLinear2D(s, t, [](int j, int i) { return G(j) * G(i) / 255; });
        double z = SampleLinear1D(r, [](int i) { return G(i); });
        return xy * z;
    }
    }
    return 0;
}

// Where the ray through a pixel centre meets the inside of the cube, seen from the start camera
// (eye at (0, 0, 3.5) looking at the centre, 45 degrees vertical field of view).
struct WallHit {
    bool hit = false;
    int axis = 0; // 0 x, 1 y, 2 z
    int side = 0; // +1 or -1
    Vec3 point{0, 0, 0};
    double s = 0, t = 0; // decal coordinates
    // How far the hit lies from the wall's own edges, in wall units (0 on an edge).
    double edgeDistance = 0;
};

inline WallHit CastPixel(double windowX, double windowY) {
    const double pi = 3.14159265358979323846;
    double tanHalf = std::tan(fieldOfViewY / 2 * pi / 180);
    double aspect = static_cast<double>(windowWidth) / windowHeight;
    double nx = 2 * windowX / windowWidth - 1, ny = 2 * windowY / windowHeight - 1;
    Vec3 o{0, 0, eyeDistance};
    Vec3 d{nx * aspect * tanHalf, ny * tanHalf, -1};
    const double oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
    double enter = -1e30, exit = 1e30;
    int exitAxis = -1;
    for (int a = 0; a < 3; ++a) {
        if (dc[a] == 0)
            continue;
        double t0 = (-1 - oc[a]) / dc[a], t1 = (1 - oc[a]) / dc[a];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::fmax(enter, t0);
        if (t1 < exit) {
            exit = t1;
            exitAxis = a;
        }
    }
    WallHit h;
    if (exitAxis < 0 || enter >= exit)
        return h;
    h.hit = true;
    h.axis = exitAxis;
    h.side = dc[exitAxis] > 0 ? 1 : -1;
    h.point = {o.x + exit * d.x, o.y + exit * d.y, o.z + exit * d.z};
    const Vec3& p = h.point;
    // Decal coordinates of each inner wall, from the cube's vertex table (affine on each face).
    if (h.axis == 2 && h.side < 0) {
        h.s = (p.x + 1) / 2, h.t = (p.y + 1) / 2;
    } else if (h.axis == 1 && h.side > 0) {
        h.s = (1 - p.x) / 2, h.t = (1 - p.z) / 2;
    } else if (h.axis == 1 && h.side < 0) {
        h.s = (p.x + 1) / 2, h.t = (1 - p.z) / 2;
    } else if (h.axis == 0 && h.side > 0) {
        h.s = (p.z + 1) / 2, h.t = (p.y + 1) / 2;
    } else if (h.axis == 0 && h.side < 0) {
        h.s = (1 - p.z) / 2, h.t = (p.y + 1) / 2;
    } else {
        h.hit = false; // the near wall faces away from this eye
    }
    const double pc[3] = {p.x, p.y, p.z};
    double edge = 1e30;
    for (int a = 0; a < 3; ++a)
        if (a != h.axis)
            edge = std::fmin(edge, 1 - std::fabs(pc[a]));
    h.edgeDistance = edge;
    return h;
}

// Window coordinates (origin at the bottom left) of a world point seen by the start camera.
inline void Project(const Vec3& p, double& windowX, double& windowY) {
    const double pi = 3.14159265358979323846;
    double tanHalf = std::tan(fieldOfViewY / 2 * pi / 180);
    double aspect = static_cast<double>(windowWidth) / windowHeight;
    double ez = p.z - eyeDistance;
    double nx = p.x / (-ez * aspect * tanHalf), ny = p.y / (-ez * tanHalf);
    windowX = (nx + 1) / 2 * windowWidth;
    windowY = (ny + 1) / 2 * windowHeight;
}

// The light-space mapping the frame loads into the texture matrix, in single precision.
inline Vec3 LightSpace(const Vec3& p, const Vec3& light) {
    float k = 1.0f / 1.3f;
    return {0.5 + 0.5 * k * (p.x - light.x), 0.5 + 0.5 * k * (p.y - light.y),
            0.5 + 0.5 * k * (p.z - light.z)};
}

} // namespace scene_model
