#pragma once

// The vertex attribute evaluator maps (GL_MAP1/MAP2_VERTEX_ATTRIBi_4_NV) and the Bernstein
// evaluation of a map, without GL calls. vertex_program/evaluator_hooks.cpp drives them; their
// per-context state is core/state/evaluators.h.

#include <cstdint>
#include <vector>

namespace nvemu {

constexpr int kAttribMaps = 16;
// The highest order of a map the layer keeps.
constexpr int kMaxMapOrder = 64;

// One map: control points of four components, u (and, for MAP2, v) the outer index.
struct AttribMap {
    float u1 = 0, u2 = 1, v1 = 0, v2 = 1;
    int uorder = 1, vorder = 1;
    // uorder * vorder points, point (i, j) at (i * vorder + j) * 4.
    std::vector<float> points{0, 0, 0, 1};
};

struct MapGrid {
    int un = 1, vn = 1;
    float u1 = 0, u2 = 1, v1 = 0, v2 = 1;
};

// The value of a MAP1 map at u.
void EvaluateMap1(const AttribMap& map, float u, float out[4]);

// The value of a MAP2 map at (u, v), and its partial derivatives by u and by v.
void EvaluateMap2(const AttribMap& map, float u, float v, float out[4], float du[4], float dv[4]);

// The analytic normal of a MAP2 vertex map at a point: (dq/du x dq/dv, 1) with q = p.xyz / p.w,
// not normalised (the vertex program does that if it wants).
void MapNormal(const float p[4], const float du[4], const float dv[4], float normal[4]);

// The grid coordinate of step i of n between a and b (exactly b at the last step).
float GridCoordinate(int i, int n, float a, float b);

} // namespace nvemu
