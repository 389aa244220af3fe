/*
 * Parses small vertex programs and checks which texture results are proved to have a q of exactly
 * 1. AnalyseTextureQ sees the program alone; ResultsWithUnitQ then combines its result with the
 * parameters and attribute components known for a draw and answers with a mask, one bit per
 * texture unit. Most programs sit in a table run by one parameterised test, and the tests after it
 * look at the attributes read, the version 1.1 operations, state programs, absent parameters and
 * the limit on expression size. A bit may be set only when q is 1 whatever the unknown inputs
 * hold, so many cases expect a clear bit.
 */
#include "instruction_cases.h"

#include "compile/vertex_program/program.h"
#include "compile/vertex_program/texture_q.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace nvemu;

// A failed parse is reported but does not stop the test, because a function that returns a value
// cannot use ASSERT_TRUE. The program is then returned as the parser left it.
vp::Program ParseOk(const std::string& text, vp::Kind kind = vp::Kind::Vertex) {
    vp::ParseResult result =
        vp::Parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), kind);
    EXPECT_TRUE(result.ok) << text << " at " << result.errorPosition << ": " << result.errorReason;
    return result.program;
}

// One program parameter, c[index]. Parameters a case does not list are zero, since the test starts
// from a zeroed array.
struct Row {
    int index;
    float value[4];
};

// One vertex attribute, v[index]. Bit k of `known` says that component k, counted x, y, z, w from
// 0, has the same known value at every vertex; a component whose bit is clear must not decide the
// answer.
struct AttributeRow {
    int index;
    std::uint8_t known;
    float value[4];
};

// The body has neither header nor END; the test adds both. Bit n of unitQ stands for o[TEXn], so
// 0xFD means every unit but unit 1.
struct QCase {
    const char* name;
    std::string body;
    std::vector<Row> parameters;
    std::vector<AttributeRow> attributes;
    std::uint8_t unitQ; // results whose q must come out exactly 1
};

const std::string kHpos = "MOV o[HPOS], v[OPOS];\n";

// The demo's program: q of units 1 and 2 is the texture matrix's last row times the position.
const std::string kDemo = "DP4 o[HPOS].x, c[0], v[OPOS];\nDP4 o[HPOS].y, c[1], v[OPOS];\n"
                          "DP4 o[HPOS].z, c[2], v[OPOS];\nDP4 o[HPOS].w, c[3], v[OPOS];\n"
                          "MOV o[COL0], v[COL0];\nMOV o[TEX0], v[TEX0];\n"
                          "DP4 R0.x, c[4], v[OPOS];\nDP4 R0.y, c[5], v[OPOS];\n"
                          "DP4 R0.z, c[6], v[OPOS];\nDP4 R0.w, c[7], v[OPOS];\n"
                          "MOV o[TEX1], R0;\nMOV o[TEX2], R0.zyxw;\n";

constexpr std::uint8_t kW = 8;            // only w is the same at every vertex
constexpr std::uint8_t kAll = 0xF;        // a current value
// A case adds the written units that also qualify: kUnwritten | 1 is 0xF9, units 0 and 3 to 7, and
// kUnwritten | 6 is 0xFE, all but unit 0.
constexpr std::uint8_t kUnwritten = 0xF8; // units 3 to 7 keep their initial q of 1

const AttributeRow kThreeComponentPosition = {0, kW, {0, 0, 0, 1}};
// The mask 0xC marks z and w as known, here 0 and 1, while x and y vary from vertex to vertex.
const AttributeRow kTwoComponentTexcoord0 = {8, 0xC, {0, 0, 0, 1}};

// In the affine demo R0.w is 0*x + 0*y + 0*z + 1*1 = 1, and the swizzle zyxw leaves w in place, so
// units 1 and 2 both qualify. A 0.5 in the z column makes the sum depend on the vertex. Sums must
// hold in any order: 16777216 + 1 rounds back to 16777216 in a float, so adding -16777216 next
// gives 0, while cancelling the large terms first gives 1. Zero times an attribute counts as zero,
// but a reciprocal or a product may be infinite, and zero times infinity is NaN.
const QCase kCases[] = {
    {"nothing written keeps every q at 1", kHpos, {}, {}, 0xFF},
    {"the demo with an affine texture matrix and three component positions",
     kDemo,
     {{7, {0, 0, 0, 1}}},
     {kThreeComponentPosition, kTwoComponentTexcoord0},
     0xFF},
    {"the demo with a projective texture matrix",
     kDemo,
     {{7, {0, 0, 0.5f, 1}}},
     {kThreeComponentPosition, kTwoComponentTexcoord0},
     kUnwritten | 1},
    {"the demo with four component positions",
     kDemo,
     {{7, {0, 0, 0, 1}}},
     {kTwoComponentTexcoord0},
     kUnwritten | 1},
    {"the demo with four component texture coordinates",
     kDemo,
     {{7, {0, 0, 0, 1}}},
     {kThreeComponentPosition},
     kUnwritten | 6},
    {"the demo with a texture matrix that scales q",
     kDemo,
     {{7, {0, 0, 0, 2}}},
     {kThreeComponentPosition, kTwoComponentTexcoord0},
     kUnwritten | 1},
    {"a current value of q 1",
     kHpos + "MOV o[TEX1], v[TEX1];\n",
     {},
     {{9, kAll, {0.25f, 0.5f, 0, 1}}},
     0xFF},
    {"a current value of q one half",
     kHpos + "MOV o[TEX1], v[TEX1];\n",
     {},
     {{9, kAll, {0, 0, 0, 0.5f}}},
     0xFD},
    {"a parameter of 1, negated twice",
     kHpos + "MOV R1, -c[3];\nMOV o[TEX0].w, -R1.x;\n",
     {{3, {1, 0, 0, 0}}},
     {},
     0xFF},
    {"a parameter other than 1", kHpos + "MOV o[TEX0].w, c[3].x;\n", {{3, {2, 0, 0, 0}}}, {}, 0xFE},
    {"a relative read is unknown",
     kHpos + "ARL A0.x, c[0].x;\nMOV o[TEX0], c[A0.x + 1];\n",
     {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}},
     {},
     0xFE},
    {"zero times an attribute is zero",
     kHpos + "MOV R1, c[1];\nMAD o[TEX0].w, v[OPOS].x, c[0].x, R1.w;\n",
     {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}},
     {},
     0xFF},
    {"zero times a reciprocal may be NaN",
     kHpos + "MOV R1, c[1];\nRCP R0.x, v[OPOS].x;\nMAD o[TEX0].w, R0.x, c[0].x, R1.w;\n",
     {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}},
     {},
     0xFE},
    {"zero times a product of attributes may be NaN",
     kHpos + "MOV R1, c[1];\nMUL R0, v[OPOS], v[OPOS];\nMAD o[TEX0].w, R0.x, c[0].x, R1.w;\n",
     {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 1}}},
     {},
     0xFE},
    {"a sum exact in every order",
     kHpos + "MOV R1, c[1];\nDP4 o[TEX0].w, c[0], R1;\n",
     {{0, {0.25f, 0.25f, 0.5f, 0}}, {1, {1, 1, 1, 1}}},
     {},
     0xFF},
    {"a sum whose partial sums round",
     kHpos + "MOV R1, c[1];\nDP4 o[TEX0].w, c[0], R1;\n",
     {{0, {16777216.0f, 1, -16777216.0f, 0}}, {1, {1, 1, 1, 1}}},
     {},
     0xFE},
    {"a product that rounds",
     kHpos + "MUL o[TEX0].w, c[0].x, c[0].y;\n",
     {{0, {3, 1.0f / 3.0f, 0, 0}}},
     {},
     0xFE},
    {"DP3 leaves w out",
     kHpos + "MOV R1, c[1];\nDP3 o[TEX0].w, c[0], R1;\n",
     {{0, {1, 0, 0, 5}}, {1, {1, 0, 0, 7}}},
     {},
     0xFF},
    {"LIT, EXP and LOG write a w of 1",
     kHpos + "LIT o[TEX0], v[COL0];\nEXP o[TEX1], v[COL0].x;\nLOG o[TEX2], v[COL0].y;\n",
     {},
     {},
     0xFF},
    {"DST takes the second source's w",
     kHpos + "DST o[TEX0], v[COL0], c[0];\n",
     {{0, {0, 0, 0, 1}}},
     {},
     0xFF},
    {"the reciprocal of 1 and of 4",
     kHpos + "RCP o[TEX0].w, c[0].x;\nRSQ o[TEX1].w, c[0].y;\n",
     {{0, {1, 4, 0, 0}}},
     {},
     0xFD},
    {"comparisons of parameters and of attributes",
     kHpos + "SGE o[TEX0].w, c[0].x, c[0].y;\nSLT o[TEX1].w, v[COL0].x, c[0].y;\n"
             "MAX o[TEX2].w, c[0].x, c[0].y;\n",
     {{0, {1, 0.5f, 0, 0}}},
     {},
     0xFD},
    {"the last write of w counts",
     kHpos + "MOV o[TEX0], c[0];\nMOV o[TEX0].xyz, c[1];\nMOV o[TEX1], c[0];\n"
             "MOV o[TEX1].w, c[1].w;\n",
     {{0, {0, 0, 0, 1}}, {1, {2, 2, 2, 2}}},
     {},
     0xFD},
    {"temporaries start at zero",
     kHpos + "ADD o[TEX0].w, R5.x, c[0].w;\n",
     {{0, {0, 0, 0, 1}}},
     {},
     0xFF},
    {"an instruction reading its own destination",
     kHpos + "MOV R0, c[0];\nMUL R0, R0.wzyx, R0;\nMOV o[TEX0], R0;\n",
     {{0, {1, 3, 3, 1}}},
     {},
     0xFF},
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const QCase& c, std::ostream* out) {
    *out << c.name;
}

// Test names may hold only letters, digits and underscores, and the case names contain spaces and
// commas, so they go through CaseName first.
std::string Name(const ::testing::TestParamInfo<QCase>& info) {
    return nvemu_test::CaseName(info.param.name);
}

class TextureQCase : public ::testing::TestWithParam<QCase> {};

TEST_P(TextureQCase, FindsTheUnitsWithQExactlyOne) {
    const QCase& c = GetParam();
    const vp::TextureQ q = vp::AnalyseTextureQ(ParseOk("!!VP1.0\n" + c.body + "END"));
    float parameters[vp::kParameters][4] = {};
    for (const Row& row : c.parameters)
        for (int k = 0; k < 4; ++k)
            parameters[row.index][k] = row.value[k];
    vp::QInputs inputs;
    inputs.parameters = parameters;
    // Attributes without a row keep what a new QInputs holds for them, which the cases rely on to
    // mean unknown.
    for (const AttributeRow& row : c.attributes) {
        inputs.attributeKnown[row.index] = row.known;
        for (int k = 0; k < 4; ++k)
            inputs.attribute[row.index][k] = row.value[k];
    }
    EXPECT_EQ(static_cast<int>(vp::ResultsWithUnitQ(q, inputs, 0xFF)), c.unitQ);
    // Only the results asked about are answered.
    EXPECT_EQ(static_cast<int>(vp::ResultsWithUnitQ(q, inputs, 0x05)), c.unitQ & 0x05);
}

INSTANTIATE_TEST_SUITE_P(TextureQ, TextureQCase, ::testing::ValuesIn(kCases), Name);

// Bit n of attributesRead[unit] stands for v[n]. Unit 0 copies v[TEX0], attribute 8; units 1 and 2
// get their w from the same dot product with v[OPOS], attribute 0; unit 3 is not written and so
// reads nothing.
TEST(TextureQ, NamesTheAttributesEachResultReads) {
    const vp::TextureQ q = vp::AnalyseTextureQ(ParseOk("!!VP1.0\n" + kDemo + "END"));
    EXPECT_EQ(q.attributesRead[0], 1u << 8);
    EXPECT_EQ(q.attributesRead[1], 1u << 0);
    EXPECT_EQ(q.attributesRead[2], 1u << 0) << "shared with unit 1's";
    EXPECT_EQ(q.attributesRead[3], 0u);
}

// With c[0] = (-1, 0, 0, 0), ABS gives 1 and SUB gives 0 - (-1) = 1, while RCC of 0 is not 1. DPH
// multiplies the unknown position by zeros and adds c[1].w = 1. Units 0, 1 and 3 make 0x0B.
TEST(TextureQ, VersionOneOneOperations) {
    const vp::TextureQ q =
        vp::AnalyseTextureQ(ParseOk("!!VP1.1\nMOV o[HPOS], v[OPOS];\nABS o[TEX0].w, c[0].x;\n"
                                    "SUB o[TEX1].w, c[0].y, c[0].x;\nRCC o[TEX2].w, c[0].y;\n"
                                    "DPH o[TEX3].w, v[OPOS], c[1];\nEND"));
    // DPH adds the second source's w to a dot product of three.
    float parameters[vp::kParameters][4] = {{-1, 0, 0, 0}, {0, 0, 0, 1}};
    vp::QInputs inputs;
    inputs.parameters = parameters;
    EXPECT_EQ(static_cast<int>(vp::ResultsWithUnitQ(q, inputs, 0x0F)), 0x0B);
}

TEST(TextureQ, StateProgramsAndUnknownParametersGiveNothing) {
    const vp::TextureQ state =
        vp::AnalyseTextureQ(ParseOk("!!VSP1.0\nMOV c[0], v[0];\nEND", vp::Kind::State));
    // Not even the initial q of 1 is claimed for a state program, although it writes no texture
    // result.
    EXPECT_EQ(vp::ResultsWithUnitQ(state, vp::QInputs{}, 0xFF), 0);
    const vp::TextureQ q =
        vp::AnalyseTextureQ(ParseOk("!!VP1.0\n" + kHpos + "MOV o[TEX0], c[0];\nEND"));
    // Without parameter values c[0] is unknown, which clears bit 0 only; units 1 to 7 are not
    // written and need no parameters.
    EXPECT_EQ(static_cast<int>(vp::ResultsWithUnitQ(q, vp::QInputs{}, 0xFF)), 0xFE)
        << "without the parameters";
}

TEST(TextureQ, AnExpressionTooLargeIsUnknown) {
    // Each dot product adds a sum and four products.
    std::string body = kHpos + "MOV R0, c[0];\n";
    // The 120 steps make about 600 nodes in one chain, yet the program has 124 instructions and
    // still parses. The index runs from 1 to 90, which leaves c[0] to the unit 1 result.
    for (int i = 0; i < 120; ++i)
        body += "DP4 R0, R0, c[" + std::to_string(1 + i % 90) + "];\n";
    // Unit 1 is written after the chain has grown too large, and straight from c[0].w = 1. It must
    // still be answered, so that one oversized expression costs only the result that uses it.
    body += "MOV o[TEX0], R0;\nMOV o[TEX1].w, c[0].w;\n";
    const vp::TextureQ q = vp::AnalyseTextureQ(ParseOk("!!VP1.0\n" + body + "END"));
    float parameters[vp::kParameters][4] = {{0, 0, 0, 1}};
    vp::QInputs inputs;
    inputs.parameters = parameters;
    EXPECT_EQ(q.root[0], vp::TextureQ::kUnknown);
    EXPECT_EQ(static_cast<int>(vp::ResultsWithUnitQ(q, inputs, 0x03)), 0x02);
}

} // namespace
