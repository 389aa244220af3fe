/*
 * Checks how version 1.1 vertex programs are parsed, translated to ARB text and interpreted, and
 * how version 1.0 refuses what 1.1 added. Each test builds a program as text and sends it through
 * ParseExact. Rejected programs are compared by error position and reason, while accepted ones are
 * checked in their parsed form or passed on to TranslateToArb or Execute. The interpreter cases
 * come from a table of instructions that carry their own inputs, expected values and tolerance.
 */
#include "instruction11_cases.h"

#include "vertex_program/interpreter.h"
#include "vertex_program/program.h"
#include "vertex_program/translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace nvemu;
using nvemu_test::InstructionCase;

// Hands over the program as a pointer and a length. No terminating zero is written behind the
// text, so the length alone tells the parser where it ends. The copy is freed on return, so the
// result has to stand without it.
vp::ParseResult ParseExact(const std::string& text) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[text.size() + 1]);
    std::memcpy(block.get(), text.data(), text.size());
    return vp::Parse(block.get(), text.size(), vp::Kind::Vertex);
}

// A program without the position-invariant option must write o[HPOS], so most cases add this line
// to keep its absence from being the error found.
const std::string kHpos = "MOV o[HPOS], v[OPOS];\n";
// Programs that start with this must leave out kHpos, because the option forbids writing o[HPOS].
const std::string kInvariant = "!!VP1.1\nOPTION NV_position_invariant;\n";

struct InvalidCase {
    const char* name;
    std::string text;
    std::string marker; // the offending byte; the text's length when empty
    std::string reason; // what the result says is wrong there
};

class InvalidVersion11 : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidVersion11, IsRejectedAtTheOffendingByte) {
    const InvalidCase& c = GetParam();
    vp::ParseResult result = ParseExact(c.text);
    EXPECT_FALSE(result.ok);
    // find returns the first occurrence, so a marker must not appear earlier in the text. That is
    // why the relative read uses "A0.x]": plain "A0.x" would match the ARL line before it. For
    // "DPH in version 1.0" the header and its newline take 8 bytes, so the expected position is 8.
    std::size_t expected = c.marker.empty() ? c.text.size() : c.text.find(c.marker);
    // Catches a marker that does not occur in its own text, which is a mistake in the table and
    // not in the parser.
    ASSERT_NE(expected, std::string::npos) << c.name;
    EXPECT_EQ(result.errorPosition, static_cast<int>(expected));
    EXPECT_EQ(result.errorReason, c.reason);
}

// The header does not count towards `count`; END is added without a newline.
std::string Repeat(const std::string& header, const std::string& line, int count) {
    std::string text = header;
    for (int i = 0; i < count; ++i)
        text += line;
    return text + "END";
}

// These strings are built from kHpos and kInvariant during start-up, in the order of definition,
// so both constants must stay above this table. A missing o[HPOS] is known only once the whole
// program is read, hence the empty marker and an error at the text's length.
const InvalidCase kInvalid[] = {
    {"DPH in version 1.0", "!!VP1.0\nDPH R0, v[0], v[0];\n" + kHpos + "END", "DPH",
     "unknown instruction"},
    {"RCC in version 1.0", "!!VP1.0\nRCC R0, v[0].x;\n" + kHpos + "END", "RCC",
     "unknown instruction"},
    {"SUB in version 1.0", "!!VP1.0\nSUB R0, v[0], v[0];\n" + kHpos + "END", "SUB",
     "unknown instruction"},
    {"ABS in version 1.0", "!!VP1.0\nABS R0, v[0];\n" + kHpos + "END", "ABS",
     "unknown instruction"},
    {"plus sign in version 1.0", "!!VP1.0\nMOV o[HPOS], +v[0];\nEND", "+",
     "expected a source register"},
    {"option in version 1.0", "!!VP1.0\nOPTION NV_position_invariant;\n" + kHpos + "END", "OPTION",
     "unknown instruction"},
    {"unknown option", "!!VP1.1\nOPTION NV_fog_invariant;\n" + kHpos + "END", "NV_fog",
     "unknown option"},
    {"option without semicolon", "!!VP1.1\nOPTION NV_position_invariant\n" + kHpos + "END", "MOV",
     "expected ';'"},
    {"option after an instruction", "!!VP1.1\n" + kHpos + "OPTION NV_position_invariant;\nEND",
     "OPTION", "unknown instruction"},
    {"version 1.1 state program header", "!!VSP1.1\nMOV c[0], v[0];\nEND", "!!VSP1.1",
     "does not begin with !!VP1.0"},
    {"version 1.2", "!!VP1.2\n" + kHpos + "END", "!!VP1.2", "does not begin with !!VP1.0"},
    {"RCC without component", "!!VP1.1\nRCC R0, v[0];\n" + kHpos + "END", ";", "expected '.'"},
    {"ABS with two sources", "!!VP1.1\nABS R0, v[0], v[0];\n" + kHpos + "END", ", v[0];",
     "expected ';'"},
    {"DPH with two parameters", "!!VP1.1\nDPH R0, c[0], c[1];\n" + kHpos + "END", "c[1]",
     "reads a second program parameter"},
    {"double sign", "!!VP1.1\nMOV o[HPOS], +-v[0];\nEND", "-v", "expected a source register"},
    {"no position written", "!!VP1.1\nMOV o[COL0], v[3];\nEND", "", "o[HPOS] is never written"},
    {"position-invariant writing o[HPOS]", kInvariant + kHpos + "END", "HPOS",
     "a position-invariant program cannot write o[HPOS]"},
    {"position-invariant relative read",
     kInvariant + "ARL A0.x, v[0].x;\nMOV o[COL0], c[A0.x];\nEND", "A0.x]",
     "a position-invariant program has no relative addressing"},
    {"position-invariant relative read with an offset",
     kInvariant + "ARL A0.x, v[0].x;\nMOV o[COL0], c[A0.x + 1];\nEND", "A0.x +",
     "a position-invariant program has no relative addressing"},
    {"underscore outside an option", "!!VP1.1\nMOV R_0, v[0];\n" + kHpos + "END", "R_0",
     "unknown destination register"},
};

void PrintTo(const InvalidCase& c, std::ostream* out) {
    *out << c.name;
}

// The table's names contain spaces, dots and brackets, which GoogleTest refuses in test names, so
// they go through the shared helper.
std::string CaseName(const ::testing::TestParamInfo<InvalidCase>& info) {
    return nvemu_test::CaseName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Parser, InvalidVersion11, ::testing::ValuesIn(kInvalid), CaseName);

TEST(Version11Parser, ReadsHeaderOptionsAndThePlusSign) {
    vp::ParseResult plain = ParseExact("!!VP1.1\nMOV o[HPOS], +v[OPOS];\nEND");
    ASSERT_TRUE(plain.ok) << plain.errorPosition;
    EXPECT_TRUE(plain.program.version11);
    EXPECT_FALSE(plain.program.positionInvariant);
    // The plus sign is accepted but changes nothing: the operand must read as if it had no sign.
    EXPECT_FALSE(plain.program.instructions[0].source[0].negate);

    // Also covers a comment right after the header, the option given twice, and extra blanks
    // around its name. ARL itself stays allowed under the option; only c[A0.x] reads are refused.
    vp::ParseResult invariant =
        ParseExact("!!VP1.1 # options may repeat\nOPTION NV_position_invariant;\n"
                   "OPTION  NV_position_invariant ;\nARL A0.x, v[0].x;\nMOV o[COL0], c[3];\nEND");
    ASSERT_TRUE(invariant.ok) << invariant.errorPosition;
    EXPECT_TRUE(invariant.program.positionInvariant);
    // resultsWritten has one bit for each result register. Comparing the whole mask shows that the
    // option does not mark o[HPOS] as written.
    EXPECT_EQ(invariant.program.resultsWritten, 1u << vp::kCol0);

    EXPECT_FALSE(ParseExact("!!VP1.0\n" + kHpos + "END").program.version11);
}

// The limit is 128 instructions, or 124 with the position-invariant option. Both sides of each
// limit are tried.
TEST(Version11Parser, InstructionLimitsDependOnTheOption) {
    const std::string color = "MOV o[COL0], v[3];\n";
    EXPECT_TRUE(ParseExact(Repeat("!!VP1.1\n", kHpos, 128)).ok);
    EXPECT_FALSE(ParseExact(Repeat("!!VP1.1\n", kHpos, 129)).ok);
    EXPECT_TRUE(ParseExact(Repeat(kInvariant, color, 124)).ok);
    vp::ParseResult over = ParseExact(Repeat(kInvariant, color, 125));
    EXPECT_FALSE(over.ok);
    // The error points at the start of the first instruction too many, the 125th: 38 bytes of
    // header and option plus 124 lines of 19 bytes give 2394.
    EXPECT_EQ(over.errorPosition, static_cast<int>(kInvariant.size() + 124 * color.size()));
}

TEST(Version11Translation, PositionInvarianceBecomesTheArbOption) {
    vp::ParseResult parsed = ParseExact(kInvariant + "MOV o[COL0], v[3];\nEND");
    ASSERT_TRUE(parsed.ok);
    std::string text = vp::TranslateToArb(parsed.program, vp::TranslateOptions{});
    EXPECT_EQ(text.rfind("!!ARBvp1.0\nOPTION ARB_position_invariant;\n", 0), 0u) << text;
    // ARB_position_invariant makes the host compute the position, and a program with that option
    // may not write result.position itself.
    EXPECT_EQ(text.find("result.position"), std::string::npos) << text;
}

// Each case in a vertex program that loads c[1..2] into R1, R2 and writes R0 to o[TEX0].
class Version11Interpreter : public ::testing::TestWithParam<InstructionCase> {};

// The tested instruction reads R1 and R2 and leaves its result in R0, which is copied to o[TEX0]
// because results can be read from the machine afterwards. The kHpos line is there only so that
// the program parses; the position is not compared.
TEST_P(Version11Interpreter, FollowsTheFormula) {
    const InstructionCase& c = GetParam();
    std::string text = "!!VP1.1\n" + kHpos + "MOV R1, c[1];\nMOV R2, c[2];\n" + c.instruction +
                       "\nMOV o[TEX0], R0;\nEND";
    vp::ParseResult parsed = ParseExact(text);
    ASSERT_TRUE(parsed.ok) << c.name << " at " << parsed.errorPosition;
    float parameters[vp::kParameters][4] = {};
    // The two input vectors go to c[1] and c[2] in one copy, since rows of the array lie next to
    // each other. The other parameters stay zero.
    std::memcpy(parameters[1], c.in, 2 * sizeof c.in[0]);
    vp::Machine machine;
    machine.parameters = parameters;
    vp::Execute(parsed.program, machine);
    nvemu_test::Vec4 expected = c.expected(c.in);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nvemu_test::Matches(machine.results[vp::kTex0][i], expected.v[i], c.tolerance))
            << c.name << " component " << i << ": " << machine.results[vp::kTex0][i] << " expected "
            << expected.v[i];
}

std::string InstructionName(const ::testing::TestParamInfo<InstructionCase>& info) {
    return nvemu_test::CaseName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Instructions, Version11Interpreter,
                         ::testing::ValuesIn(nvemu_test::Instruction11Cases()), InstructionName);

} // namespace
