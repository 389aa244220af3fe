// Bernstein evaluation of the vertex attribute maps, against values worked out by hand.

#include "compile/vertex_program/evaluator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using nvemu::AttribMap;

AttribMap Map(float u1, float u2, int uorder, std::vector<float> points, float v1 = 0, float v2 = 1,
              int vorder = 1) {
    return AttribMap{u1, u2, v1, v2, uorder, vorder, std::move(points)};
}

struct CurveCase {
    const char* name;
    AttribMap map;
    float u;
    std::vector<float> expected;
};

const CurveCase kCurves[] = {
    {"ConstantOfOrderOne", Map(0, 1, 1, {1, 2, 3, 4}), 0.7f, {1, 2, 3, 4}},
    {"LineAtItsMiddleOverAShiftedDomain", Map(1, 3, 2, {0, 0, 0, 1, 2, 4, 6, 1}), 2, {1, 2, 3, 1}},
    {"LineAtTheDomainsStart", Map(1, 3, 2, {0, 0, 0, 1, 2, 4, 6, 1}), 1, {0, 0, 0, 1}},
    {"LineAtTheDomainsEnd", Map(1, 3, 2, {0, 0, 0, 1, 2, 4, 6, 1}), 3, {2, 4, 6, 1}},
    // 0.25 P0 + 0.5 P1 + 0.25 P2.
    {"QuadraticAtHalf", Map(0, 1, 3, {4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 4, 1}), 0.5f, {1, 4, 1, 0.25f}},
    // At a quarter: 27/64 P0 + 27/64 P1 + 9/64 P2 + 1/64 P3, P0 = 64 x, P3 = 64 w.
    {"CubicAtAQuarter",
     Map(0, 1, 4, {64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64}),
     0.25f,
     {27, 0, 0, 1}},
    {"OutsideTheDomainExtrapolates", Map(0, 1, 2, {0, 0, 0, 0, 1, 1, 1, 1}), 2, {2, 2, 2, 2}},
};

void PrintTo(const CurveCase& c, std::ostream* out) {
    *out << c.name << " at u = " << c.u;
}

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, EvaluateAsBernsteinPolynomials) {
    float out[4];
    nvemu::EvaluateMap1(GetParam().map, GetParam().u, out);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(out[c], GetParam().expected[c], 1e-5f) << "component " << c;
}

INSTANTIATE_TEST_SUITE_P(Map1, Curves, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) {
                             return std::string(info.param.name);
                         });

// A bilinear patch: x = 2u, y = 3v over u in [0, 1], v in [0, 2] with z = uv.
AttribMap Patch() {
    // Points (i, j): u index i, v index j.
    return Map(0, 1, 2,
               {0, 0, 0, 1, /* (0,1) */ 0, 6, 0, 1, /* (1,0) */ 2, 0, 0, 1,
                /* (1,1) */ 2, 6, 2, 1},
               0, 2, 2);
}

TEST(Patches, EvaluateAndDifferentiateByUAndV) {
    float out[4], du[4], dv[4];
    nvemu::EvaluateMap2(Patch(), 0.5f, 1, out, du, dv);
    // s = 0.5, t = 0.5: x = 1, y = 3, z = s t 2 = 0.5.
    EXPECT_NEAR(out[0], 1, 1e-6f);
    EXPECT_NEAR(out[1], 3, 1e-6f);
    EXPECT_NEAR(out[2], 0.5f, 1e-6f);
    EXPECT_NEAR(out[3], 1, 1e-6f);
    // dx/du = 2, dy/dv = 3 (6 over a v domain 2 long), dz/du = 2 t = 1, dz/dv = 2 s / 2 = 0.5.
    EXPECT_NEAR(du[0], 2, 1e-6f);
    EXPECT_NEAR(du[1], 0, 1e-6f);
    EXPECT_NEAR(du[2], 1, 1e-6f);
    EXPECT_NEAR(dv[0], 0, 1e-6f);
    EXPECT_NEAR(dv[1], 3, 1e-6f);
    EXPECT_NEAR(dv[2], 0.5f, 1e-6f);
}

TEST(Patches, NormalIsTheCrossProductOfThePartialsOfTheDividedPoint) {
    // q = p / w with w = 2 everywhere: the partials halve, the cross product quarters.
    const float p[4] = {2, 2, 0, 2}, du[4] = {4, 0, 0, 0}, dv[4] = {0, 2, 0, 0};
    float normal[4];
    nvemu::MapNormal(p, du, dv, normal);
    EXPECT_NEAR(normal[0], 0, 1e-6f);
    EXPECT_NEAR(normal[1], 0, 1e-6f);
    EXPECT_NEAR(normal[2], 2 * 1, 1e-6f);
    EXPECT_EQ(normal[3], 1);
}

TEST(Grids, StepsEvenlyAndEndExactlyOnTheDomainsEnd) {
    EXPECT_EQ(nvemu::GridCoordinate(0, 3, 0.1f, 0.7f), 0.1f);
    EXPECT_NEAR(nvemu::GridCoordinate(1, 3, 0.1f, 0.7f), 0.3f, 1e-6f);
    EXPECT_EQ(nvemu::GridCoordinate(3, 3, 0.1f, 0.7f), 0.7f);
}

} // namespace
