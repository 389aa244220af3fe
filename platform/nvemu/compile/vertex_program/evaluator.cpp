/*
 * Evaluates Bézier curves and surfaces from control points. A coordinate is first mapped from the
 * map's own range to 0..1, then Curve reduces the points to a value and, on request, a derivative.
 * A surface is reduced along v first and along u second, and its point and partials can then be
 * turned into a normal.
 */
#include "evaluator.h"

namespace nvemu {

namespace {

// de Casteljau on `order` points of four components `stride` floats apart: the value at t and
// the derivative by t.
void Curve(const float* points, int order, int stride, float t, float out[4], float derivative[4]) {
    float work[4 * kMaxMapOrder];
    int n = order < kMaxMapOrder ? order : kMaxMapOrder;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            work[4 * i + c] = points[i * stride + c];
    for (int level = n - 1; level > 0; --level) {
        // With two points left, their difference times the degree is the derivative, taken before
        // the last blend overwrites work[0..3]. Points 0, 2, 6 at t = 0.5 shrink to 1 and 4,
        // giving derivative 2 * 3 = 6 and value 2.5.
        if (level == 1 && derivative != nullptr)
            for (int c = 0; c < 4; ++c)
                derivative[c] = (n - 1) * (work[4 + c] - work[c]);
        for (int i = 0; i < level; ++i)
            for (int c = 0; c < 4; ++c)
                work[4 * i + c] = (1 - t) * work[4 * i + c] + t * work[4 * (i + 1) + c];
    }
    if (n == 1 && derivative != nullptr)
        for (int c = 0; c < 4; ++c)
            derivative[c] = 0;
    for (int c = 0; c < 4; ++c)
        out[c] = work[c];
}

float Parameter(float x, float a, float b) {
    return (x - a) / (b - a);
}

} // namespace

void EvaluateMap1(const AttribMap& map, float u, float out[4]) {
    Curve(map.points.data(), map.uorder, 4, Parameter(u, map.u1, map.u2), out, nullptr);
}

void EvaluateMap2(const AttribMap& map, float u, float v, float out[4], float du[4], float dv[4]) {
    float s = Parameter(u, map.u1, map.u2);
    float t = Parameter(v, map.v1, map.v2);
    // Along v for each u row, then along u over the results and over their v derivatives.
    std::vector<float> rows(4 * map.uorder), rowDerivatives(4 * map.uorder);
    for (int i = 0; i < map.uorder; ++i)
        Curve(map.points.data() + 4 * i * map.vorder, map.vorder, 4, t, &rows[4 * i],
              &rowDerivatives[4 * i]);
    float unused[4];
    Curve(rows.data(), map.uorder, 4, s, out, du);
    Curve(rowDerivatives.data(), map.uorder, 4, s, dv, unused);
    for (int c = 0; c < 4; ++c) {
        // The derivatives so far are by the 0..1 parameters; dividing by the range's width makes
        // them by u and v. A 6 over u from 0 to 2 becomes 3.
        du[c] /= map.u2 - map.u1;
        dv[c] /= map.v2 - map.v1;
    }
}

void MapNormal(const float p[4], const float du[4], const float dv[4], float normal[4]) {
    float w = p[3] != 0 ? p[3] : 1;
    float qu[3], qv[3];
    for (int c = 0; c < 3; ++c) {
        // Quotient rule for p.xyz / p.w.
        qu[c] = (du[c] * w - p[c] * du[3]) / (w * w);
        qv[c] = (dv[c] * w - p[c] * dv[3]) / (w * w);
    }
    normal[0] = qu[1] * qv[2] - qu[2] * qv[1];
    normal[1] = qu[2] * qv[0] - qu[0] * qv[2];
    normal[2] = qu[0] * qv[1] - qu[1] * qv[0];
    normal[3] = 1;
}

float GridCoordinate(int i, int n, float a, float b) {
    // The formula below may round to a value beside b, so the last step returns b itself.
    if (i == n)
        return b;
    return a + static_cast<float>(i) * (b - a) / static_cast<float>(n);
}

} // namespace nvemu
