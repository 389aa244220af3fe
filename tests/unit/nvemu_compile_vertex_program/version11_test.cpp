/*
 * Checks what version 1.1 vertex programs add, in three stages: the parser's header, option, plus
 * sign and instruction limits, the translator's handling of position invariance, and the results
 * of the interpreter. The first two work on short programs written in place. The interpreter test
 * takes each instruction from a shared table, runs it on parameters loaded into registers and
 * compares o[TEX0] with the formula stored in the case.
 */
#include "instruction11_cases.h"
#include "program_text.h"

#include "compile/vertex_program/interpreter.h"
#include "compile/vertex_program/program.h"
#include "compile/vertex_program/translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

using namespace nvemu;
using nvemu_test::InstructionCase;

using nvemu_test::kHpos;
using nvemu_test::kInvariant;
using nvemu_test::ParseExact;
using nvemu_test::Repeated;

TEST(Version11Parser, ReadsHeaderOptionsAndThePlusSign) {
    vp::ParseResult plain = ParseExact("!!VP1.1\nMOV o[HPOS], +v[OPOS];\nEND");
    ASSERT_TRUE(plain.ok) << plain.errorPosition;
    EXPECT_TRUE(plain.program.version11);
    EXPECT_FALSE(plain.program.positionInvariant);
    EXPECT_FALSE(plain.program.instructions[0].source[0].negate);

    vp::ParseResult invariant =
        ParseExact("!!VP1.1 # options may repeat\nOPTION NV_position_invariant;\n"
                   "OPTION  NV_position_invariant ;\nARL A0.x, v[0].x;\nMOV o[COL0], c[3];\nEND");
    ASSERT_TRUE(invariant.ok) << invariant.errorPosition;
    EXPECT_TRUE(invariant.program.positionInvariant);
    // Equality, not a bit test: the option must not mark o[HPOS] as written, and ARL writes an
    // address register, not a result.
    EXPECT_EQ(invariant.program.resultsWritten, 1u << vp::kCol0);

    EXPECT_FALSE(ParseExact("!!VP1.0\n" + kHpos + "END").program.version11);
}

// The option lowers the limit from 128 instructions to 124, so each limit is tried at its last
// allowed count and one past it.
TEST(Version11Parser, InstructionLimitsDependOnTheOption) {
    const std::string color = "MOV o[COL0], v[3];\n";
    EXPECT_TRUE(ParseExact(Repeated("!!VP1.1\n", kHpos, 128)).ok);
    EXPECT_FALSE(ParseExact(Repeated("!!VP1.1\n", kHpos, 129)).ok);
    EXPECT_TRUE(ParseExact(Repeated(kInvariant, color, 124)).ok);
    vp::ParseResult over = ParseExact(Repeated(kInvariant, color, 125));
    EXPECT_FALSE(over.ok);
    // The error points at the start of the 125th instruction, just after the header and 124 whole
    // lines, and not at the end of the text.
    EXPECT_EQ(over.errorPosition, static_cast<int>(kInvariant.size() + 124 * color.size()));
}

// The option line must directly follow the header, because ARB programs take options before any
// statement. No result.position may appear, not even as an initial value, since ARB forbids
// writing it under this option.
TEST(Version11Translation, PositionInvarianceBecomesTheArbOption) {
    vp::ParseResult parsed = ParseExact(kInvariant + "MOV o[COL0], v[3];\nEND");
    ASSERT_TRUE(parsed.ok);
    std::string text = vp::TranslateToArb(parsed.program, vp::TranslateOptions{});
    EXPECT_EQ(text.rfind("!!ARBvp1.0\nOPTION ARB_position_invariant;\n", 0), 0u) << text;
    EXPECT_EQ(text.find("result.position"), std::string::npos) << text;
}

// Each case in a vertex program that loads c[1..2] into R1, R2 and writes R0 to o[TEX0].
class Version11Interpreter : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(Version11Interpreter, FollowsTheFormula) {
    const InstructionCase& c = GetParam();
    std::string text = "!!VP1.1\n" + kHpos + "MOV R1, c[1];\nMOV R2, c[2];\n" + c.instruction +
                       "\nMOV o[TEX0], R0;\nEND";
    vp::ParseResult parsed = ParseExact(text);
    // Stops here on a failure, as running a program that did not parse would say nothing about the
    // instruction.
    ASSERT_TRUE(parsed.ok) << c.name << " at " << parsed.errorPosition;
    float parameters[vp::kParameters][4] = {};
    // Copies two rows, in[0] to c[1] and in[1] to c[2], which the program's first MOVs load into
    // R1 and R2. The other parameters stay zero.
    std::memcpy(parameters[1], c.in, 2 * sizeof c.in[0]);
    vp::Machine machine;
    machine.parameters = parameters;
    // The machine reads its parameters from the array set above, so they must be filled in before
    // this call.
    vp::Execute(parsed.program, machine);
    nvemu_test::Vec4 expected = c.expected(c.in);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nvemu_test::Matches(machine.results[vp::kTex0][i], expected.v[i], c.tolerance))
            << c.name << " component " << i << ": " << machine.results[vp::kTex0][i] << " expected "
            << expected.v[i];
}

INSTANTIATE_TEST_SUITE_P(Instructions, Version11Interpreter,
                         ::testing::ValuesIn(nvemu_test::Instruction11Cases()),
                         nvemu_test::NamedByCaseName());

} // namespace
