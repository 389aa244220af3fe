/*
 * Runs each case of the shared table through the interpreter as a small state program and compares
 * c[0] with the case's formula. A state program is used because it can write parameters, so inputs
 * and result both pass through the test's own parameter array. A separate test checks which
 * register a relative read reaches and that reads outside the parameters give zero.
 */
#include "instruction_cases.h"
#include "program_text.h"

#include "compile/vertex_program/interpreter.h"
#include "compile/vertex_program/program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace nvemu;
using nvemu_test::InstructionCase;

// A state program that loads c[1..3] into R1..R3, runs the case and stores R0 into c[0].
vp::Program StateProgram(const InstructionCase& c) {
    std::string text = std::string("!!VSP1.0\nMOV R1, c[1];\nMOV R2, c[2];\nMOV R3, c[3];\n") +
                       c.instruction + "\nMOV c[0], R0;\nEND";
    vp::ParseResult result = nvemu_test::ParseExact(text, vp::Kind::State);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(result.ok) << c.name << " at " << result.errorPosition;
    return result.program;
}

class Interpreter : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(Interpreter, FollowsTheFormula) {
    const InstructionCase& c = GetParam();
    float parameters[vp::kParameters][4] = {};
    // Fills c[1] to c[3] at once; this relies on `in` and the parameters both being rows of four
    // floats.
    std::memcpy(parameters[1], c.in, sizeof c.in);
    vp::Machine machine;
    machine.parameters = parameters;
    vp::Execute(StateProgram(c), machine);
    nvemu_test::Vec4 expected = c.expected(c.in);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nvemu_test::Matches(parameters[0][i], expected.v[i], c.tolerance))
            << c.name << " component " << i << ": " << parameters[0][i] << " expected "
            << expected.v[i];
}

INSTANTIATE_TEST_SUITE_P(Instructions, Interpreter,
                         ::testing::ValuesIn(nvemu_test::InstructionCases()),
                         nvemu_test::NamedByCaseName());

TEST(InterpreterAddressing, RelativeReadsOutsideTheParametersReadZero) {
    // c[A0.x + 2] for A0.x from ARL of c[10].x.
    const char* text = "!!VSP1.0\nARL A0.x, c[10].x;\nMOV c[11], c[A0.x + 2];\nEND";
    vp::ParseResult result =
        vp::Parse(reinterpret_cast<const unsigned char*>(text), std::strlen(text), vp::Kind::State);
    ASSERT_TRUE(result.ok);
    const struct {
        float address;
        // The address is rounded down: 3.7 gives 3 + 2 = 5, and -2.5 gives -3 + 2 = -1, which is
        // outside, where rounding towards zero would give c[0]. 93 reaches the last register, 95,
        // and 94 is one too far.
        int read; // register read, or -1 for zero
    } kCases[] = {{0.0f, 2},   {3.7f, 5},   {-2.0f, 0},    {-2.5f, -1},
                  {93.0f, 95}, {94.0f, -1}, {-1000.0f, -1}};
    for (const auto& c : kCases) {
        // Filled anew for each address, since the program overwrites c[11]. No value is zero, so a
        // real register cannot pass for an outside read.
        float parameters[vp::kParameters][4];
        for (int i = 0; i < vp::kParameters; ++i)
            for (int j = 0; j < 4; ++j)
                parameters[i][j] = static_cast<float>(i * 10 + j + 1);
        // Breaks the pattern in c[10].x, so no case may expect to read register 10.
        parameters[10][0] = c.address;
        vp::Machine machine;
        machine.parameters = parameters;
        vp::Execute(result.program, machine);
        for (int j = 0; j < 4; ++j) {
            float expected = c.read < 0 ? 0.0f : static_cast<float>(c.read * 10 + j + 1);
            EXPECT_EQ(parameters[11][j], expected) << c.address;
        }
    }
}

} // namespace
