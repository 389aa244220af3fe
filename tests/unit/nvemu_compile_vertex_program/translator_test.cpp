/*
 * Translates NV vertex programs into ARB vertex program text and checks that text by searching it.
 * Each table case gives a program body, the host's options, strings that must appear and strings
 * that must not. The body is parsed, passed to TranslateToArb and searched, so the text is never
 * compiled or run here. Order is checked only inside a string that spans several lines.
 */
#include "instruction_cases.h"
#include "program_text.h"

#include "compile/vertex_program/program.h"
#include "compile/vertex_program/translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace nvemu;

// Wraps the body in the version 1.0 header and END. A parse failure is reported without ending the
// test, so the translator then gets whatever program the parser returned.
vp::Program ParseOk(const std::string& body) {
    vp::ParseResult result = nvemu_test::ParseExact("!!VP1.0\n" + body + "END");
    EXPECT_TRUE(result.ok) << body << " at " << result.errorPosition;
    return result.program;
}

// `present` and `absent` hold plain substrings, so punctuation matters: "vertex.color;" with its
// semicolon does not match "vertex.color.secondary".
struct TranslationCase {
    const char* name;
    std::string body;
    vp::TranslateOptions options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// `units` is the number of texture coordinate sets the host has, and bit n of `generic` makes v[n]
// read vertex.attrib[n] in place of its conventional attribute. With bits 3 and 8 set, v[3] and
// v[TEX0] become vertex.attrib[3] and vertex.attrib[8].
vp::TranslateOptions Options(int units, std::uint16_t generic) {
    vp::TranslateOptions options;
    options.textureCoordinates = units;
    options.genericAttributes = generic;
    return options;
}

using nvemu_test::kHpos;

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, ProducesTheArbReading) {
    const TranslationCase& c = GetParam();
    std::string text = vp::TranslateToArb(ParseOk(c.body), c.options);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("!!ARBvp1.0\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "END\n") << text;
    // For example, a program that writes only R1.x and then reads R1.y must contain "MOV R1,
    // {0,0,0,0};", as NV temporaries start at zero and ARB ones are undefined.
    for (const std::string& s : c.present)
        EXPECT_NE(text.find(s), std::string::npos) << c.name << ": missing " << s << "\n" << text;
    // These catch text that should have been left out. With four texture sets the write to o[TEX5]
    // goes as a whole, so its source vertex.texcoord[1] must not appear either, while v[TEX6],
    // attribute 14, is still readable as vertex.attrib[14].
    for (const std::string& s : c.absent)
        EXPECT_EQ(text.find(s), std::string::npos) << c.name << ": unexpected " << s << "\n"
                                                   << text;
}

// Relative addressing puts a zero row before and after the 96 parameters, so parameter n sits at
// c[n + 1]: c[7] becomes c[8], and the offsets -64 and +63 become -63 and 64. The index is clamped
// to 0 to 97, and both ends read zero. The clamp needs arithmetic that an ARB address register
// does not allow, so the floored address is kept in the temporary nvA0 and ARL loads the clamped
// sum just before the read. A program without relative reads keeps the plain 96 rows and declares
// no address register.
const TranslationCase kCases[] = {
    {"conventional attributes",
     kHpos + "MOV R0, v[NRML];\nADD R0, R0, v[COL0];\nADD R0, R0, v[COL1];\nADD R0, R0, "
             "v[FOGC];\nADD R0, R0, v[TEX2];\nADD R0, R0, v[WGHT];\nADD R0, R0, v[6];\n"
             "MOV o[COL0], R0;\n",
     Options(8, 0),
     {"vertex.position", "vertex.normal", "vertex.color;", "vertex.color.secondary",
      "vertex.fogcoord", "vertex.texcoord[2]", "vertex.attrib[1]", "vertex.attrib[6]"},
     {"vertex.attrib[2]", "vertex.attrib[3]"}},
    {"attributes from their own arrays",
     kHpos + "MOV R0, v[3];\nADD o[COL0], R0, v[TEX0];\n",
     Options(8, (1u << 3) | (1u << 8)),
     {"vertex.attrib[3]", "vertex.attrib[8]"},
     {"vertex.color", "vertex.texcoord"}},
    {"texture sets the host lacks",
     kHpos + "MOV o[TEX5], v[TEX1];\nMOV o[TEX1], v[TEX6];\nMOV o[TEX2], v[TEX2];\n",
     Options(4, 0),
     {"vertex.attrib[14]", "result.texcoord[1]", "vertex.texcoord[2]"},
     {"result.texcoord[5]", "result.texcoord[4]", "vertex.texcoord[1]"}},
    {"results and masks",
     "MOV o[HPOS].xy, v[0];\nMOV o[COL1], v[0];\nMOV o[BFC0].w, v[0];\nMOV o[BFC1], "
     "v[0];\nMOV o[FOGC].x, v[0];\nMOV o[PSIZ].x, v[0];\nMOV o[TEX7].xz, v[0];\n",
     Options(8, 0),
     {"MOV result.position.xy, vertex.position;", "result.color.front.secondary",
      "MOV result.color.back.primary.w, vertex.position;", "result.color.back.secondary",
      "result.fogcoord.x", "result.pointsize.x", "result.texcoord[7].xz",
      // Registers NV starts at (0,0,0,1) and ARB leaves undefined.
      "MOV result.color.back.primary.xyz, {0,0,0,1};", "MOV result.texcoord[7].yw, {0,0,0,1};",
      "MOV result.color.front.primary, {0,0,0,1};", "MOV result.texcoord[3], {0,0,0,1};",
      "MOV result.fogcoord.yzw, {0,0,0,1};"},
     {"MOV result.color.front.secondary, {", "MOV result.color.back.secondary, {"}},
    {"unwritten fog coordinate and point size",
     kHpos,
     Options(8, 0),
     {"MOV result.fogcoord.x, program.local[0].x;", "MOV result.pointsize.x, state.point.size.x;"},
     {}},
    {"temporaries read before written start at zero",
     kHpos + "MOV R1.x, v[0];\nADD R2, R1.x, v[0];\nADD R3, R1.y, v[0];\nMOV o[TEX0], R3;\n",
     Options(8, 0),
     {"MOV R1, {0,0,0,0};", "TEMP R1;", "TEMP R3;"},
     {"MOV R2, {0,0,0,0};", "MOV R3, {0,0,0,0};", "TEMP R4;"}},
    {"scalar operands and swizzles",
     kHpos + "RCP R0, -v[0].w;\nMOV o[TEX0], -R0.wzyx;\nMOV o[TEX1], R0.y;\n",
     Options(8, 0),
     {"RCP R0, -vertex.position.w;", "MOV result.texcoord[0], -R0.wzyx;",
      "MOV result.texcoord[1], R0.yyyy;"},
     {}},
    {"absolute parameters",
     kHpos + "DP4 o[TEX0], c[95], v[0];\n",
     Options(8, 0),
     {"PARAM c[96] = { program.env[0..95] };", "c[95]"},
     {"ADDRESS"}},
    {"relative addressing reads zero outside the parameters",
     "ARL A0.x, v[0].y;\nMOV o[HPOS], c[A0.x - 64];\nMOV o[TEX0], c[A0.x + 63];\nMOV o[TEX1], "
     "c[7];\n",
     Options(8, 0),
     {"PARAM c[98] = { {0,0,0,0}, program.env[0..95], {0,0,0,0} };", "ADDRESS A0;",
      "FLR nvA0.x, vertex.position.y;", "{-63,0,0,0}", "{64,0,0,0}", "c[8]", "c[A0.x]",
      "MIN nvAi.x, nvAi.x, {97,0,0,0}.x;"},
     {"MOV nvA0, {0,0,0,0};"}},
    {"the longest lines are written whole",
     kHpos +
         "ARL A0.x, v[0].y;\nMAD o[BFC1].xyz, -v[COL1].wzyx, -c[A0.x - 64].wzyx, -v[COL1].wzyx;\n",
     Options(8, 0),
     {"ADD nvAi.x, nvA0.x, {-63,0,0,0}.x;\nMAX nvAi.x, nvAi.x, {0,0,0,0}.x;\nMIN nvAi.x, "
      "nvAi.x, {97,0,0,0}.x;\nARL A0.x, nvAi.x;\n",
      "MAD result.color.back.secondary.xyz, -vertex.color.secondary.wzyx, -c[A0.x].wzyx, "
      "-vertex.color.secondary.wzyx;\n"},
     {}},
    {"relative read before any ARL uses address zero",
     "MOV o[HPOS], c[A0.x + 1];\n",
     Options(8, 0),
     {"MOV nvA0, {0,0,0,0};"},
     {}},
};

// Makes GoogleTest show the case's name in failures instead of a dump of the struct.
void PrintTo(const TranslationCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Translator, Translation, ::testing::ValuesIn(kCases),
                         nvemu_test::NamedByCaseName());

} // namespace
