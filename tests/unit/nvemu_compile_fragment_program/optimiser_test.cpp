// The pass over generated fragment programs: what it leaves for each shape of program, and that
// the result computes the same colour as the text it was given.

#include "compile/fragment_program/optimiser.h"

#include "../../support/fragment_reference/arbfp_interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using namespace nvemu_test;

// Every case and its expected text start with these same declarations, so a pass that dropped or
// rewrote one, even for a temporary left without uses, would fail the text comparison. K supplies
// the literals the table relies on: K.x is 0, K.y is 1, K.z is 2 and K.w is 0.5.
const char* const kHeader = "!!ARBfp1.0\n"
                            "PARAM K = {0, 1, 2, 0.5};\n"
                            "PARAM CC0 = program.local[0];\n"
                            "PARAM HZ = program.local[42];\n"
                            "TEMP A, B, C, D;\n";

// One row of the table. Both instruction lists leave out the declarations and END, which Program()
// adds, and each instruction ends in a newline.
struct Case {
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* body;     // instructions of the program given
    // Compared as exact text: spacing, operand order and the choice of temporary all count, not
    // just the meaning.
    const char* expected; // instructions of the program left
};

// Cases that fold are paired with near misses that must not. Clamping to -1..1 before a saturate
// changes nothing: 5 becomes 1 and -3 becomes -1, then 0, just as the saturate alone gives.
// Clamping to K.w does matter, since 0.8 becomes 0.5. Likewise a copy can't be read through once
// its source is overwritten: with primary 0.5, B keeps 1.5 while A becomes 3, so the product is
// 4.5, where reading A twice would give 9.
const Case kCases[] = {
    {"CopiesAreReadThrough", "MOV A, fragment.color.primary;\nMOV B, A;\nMUL result.color, B, A;\n",
     "MUL result.color, fragment.color.primary, fragment.color.primary;\n"},
    {"PartCopiesOfDifferentValuesStayUntilAMaskNarrows",
     "MOV A, K.x;\nMOV A.w, fragment.color.primary.w;\nMOV B, A;\n"
     "MUL result.color.xyz, B, fragment.texcoord[0];\nMOV result.color.w, B;\n",
     "MUL result.color.xyz, K.x, fragment.texcoord[0];\n"
     "MOV result.color.w, fragment.color.primary.w;\n"},
    {"ACopyReadsTheOriginalThoughTheMiddleChanges",
     "MOV A, fragment.color.primary;\nMOV B, A;\nADD A, A, K.y;\nMUL result.color, B, A;\n",
     "ADD A, fragment.color.primary, K.y;\nMUL result.color, fragment.color.primary, A;\n"},
    {"ACopyOfAValueChangedLaterIsNotReadThrough",
     "ADD A, fragment.color.primary, K.y;\nMOV B, A;\nMUL A, A, K.z;\nMUL result.color, B, A;\n",
     "ADD A, fragment.color.primary, K.y;\nMOV B, A;\nMUL A, A, K.z;\nMUL result.color, B, A;\n"},
    {"UnreadResultsAndComponentsAreDropped",
     "MUL A, fragment.texcoord[0], K.z;\nADD B, fragment.texcoord[1], K.y;\n"
     "MOV result.color.xy, A;\nMOV result.color.zw, K.y;\n",
     "MUL result.color.xy, fragment.texcoord[0], K.z;\nMOV result.color.zw, K.y;\n"},
    {"ARepeatedComputationIsReused",
     "MAD A.xyz, fragment.texcoord[0], K.z, -K.y;\nMAD B.xyz, fragment.texcoord[0], K.z, -K.y;\n"
     "DP3 result.color, A, B;\n",
     "MAD A.xyz, fragment.texcoord[0], K.z, -K.y;\nDP3 result.color, A, A;\n"},
    {"ASaturateFoldsIntoWhatComputedItsValue",
     "ADD A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMOV_SAT A.xyz, A;\n"
     "SUB result.color, K.y, A;\n",
     "ADD_SAT A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nSUB result.color, K.y, A;\n"},
    {"ASaturateDoesNotFoldPastAReadOfTheUnsaturatedValue",
     "ADD A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMOV B.xyz, A;\n"
     "MOV_SAT C.xyz, A;\nMUL result.color.xyz, B, C;\n",
     "ADD A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMOV_SAT C.xyz, A;\n"
     "MUL result.color.xyz, A, C;\n"},
    {"ClampsToPlusMinusOneBeforeASaturateGo",
     "DP3 A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMAX A.xyz, A, -K.y;\n"
     "MIN A.xyz, A, K.y;\nMOV_SAT B.xyz, A;\nMOV result.color, B;\n",
     "DP3_SAT B.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMOV result.color, B;\n"},
    {"ANarrowerClampBeforeASaturateStays",
     "ADD A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMIN A.xyz, A, K.w;\n"
     "MOV_SAT B.xyz, A;\nMOV result.color.xyz, B;\n",
     "ADD A.xyz, fragment.texcoord[0], fragment.texcoord[1];\nMIN_SAT result.color.xyz, A, "
     "K.w;\n"},
    // A copy removed in one round (its readers read K.w) must not be taken, in a later round,
    // for what its destination holds: the reused 1 - primary is A's earlier value.
    {"ARemovedCopyNoLongerHoldsItsDestination",
     "SUB A.xyz, K.y, fragment.color.primary;\nMUL D.xyz, A, fragment.texcoord[1];\n"
     "MOV A.xyz, K.w;\nMUL B.xyz, A, fragment.texcoord[0];\nMOV C.xyz, fragment.color.primary;\n"
     "SUB C.xyz, K.y, C;\nADD B.xyz, B, C;\nMUL result.color.xyz, B, D;\n"
     "MOV result.color.w, K.y;\n",
     "SUB A.xyz, K.y, fragment.color.primary;\nMUL D.xyz, A, fragment.texcoord[1];\n"
     "MUL B.xyz, K.w, fragment.texcoord[0];\nADD B.xyz, B, A;\nMUL result.color.xyz, B, D;\n"
     "MOV result.color.w, K.y;\n"},
    // Only literals that give the other operand back bit for bit: x + 0 would turn -0 into +0.
    {"MultiplyingByOneAndAddingMinusZeroCopy",
     "MUL A.xyz, K.y, fragment.color.primary;\nADD B.xyz, A, -K.x;\nSUB C.xyz, B, K.x;\n"
     "MUL_SAT result.color.xyz, C, K.y;\nMOV result.color.w, K.y;\n",
     "MOV_SAT result.color.xyz, fragment.color.primary;\nMOV result.color.w, K.y;\n"},
    {"AMultiplyByOneThenAddIsAnAdd",
     "MAD_SAT result.color, fragment.texcoord[0], K.y, fragment.color.primary;\n",
     "ADD_SAT result.color, fragment.texcoord[0], fragment.color.primary;\n"},
    {"AddingZeroOrSubtractingFromZeroStays",
     "ADD A, fragment.texcoord[0], K.x;\nSUB B, K.x, A;\nMAD result.color, B, K.x, A;\n",
     "ADD A, fragment.texcoord[0], K.x;\nSUB B, K.x, A;\nMAD result.color, B, K.x, A;\n"},
    // The host cannot see that HZ is zero, so such a colour is computed rather than copied.
    {"AColourCopiedFromAParameterAddsTheHostsZero",
     "MOV A, CC0;\nMOV result.color.xyz, A;\nMOV_SAT result.color.w, -program.local[3].x;\n",
     "ADD result.color.xyz, CC0, HZ.x;\nADD_SAT result.color.w, -program.local[3].x, HZ.x;\n"},
    {"AColourCopiedFromALiteralOrAFragmentStays",
     "MOV A, CC0;\nMUL B, A, fragment.color.primary;\nMOV result.color.xyz, B;\n"
     "MOV result.color.w, K.y;\n",
     "MUL result.color.xyz, CC0, fragment.color.primary;\nMOV result.color.w, K.y;\n"},
    {"ATextureFetchKeepsItsCoordinates",
     "MOV A, fragment.texcoord[1];\nTXP B, A, texture[0], 2D;\nMOV result.color, B;\n",
     "MOV A, fragment.texcoord[1];\nTXP B, A, texture[0], 2D;\nMOV result.color, B;\n"},
};

// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct. It must stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state; it only ties the parameter type to the test below, so cases can't affect one
// another.
class Optimiser : public testing::TestWithParam<Case> {};

// Wraps instructions into a whole program. The same wrapper serves the input and the expected
// text, so the two differ only in their bodies.
std::string Program(const char* body) {
    // The conversion to std::string has to come first, because two plain character pointers can't
    // be added.
    return std::string(kHeader) + body + "END\n";
}

// Checks two things independently: the exact text left, and that both texts compute equal colours
// on random inputs. The text check doesn't stop the test, so a mismatch still goes on to show
// whether the different program also computes something different.
TEST_P(Optimiser, LeavesWhatAPersonWouldWriteAndComputesTheSame) {
    const Case& c = GetParam();
    const std::string given = Program(c.body);
    const std::string left = nvemu::OptimiseFragmentProgram(given);
    EXPECT_EQ(left, Program(c.expected));
    // The fixed seed gives each case the same inputs on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int trial = 0; trial < 50; ++trial) {
        ProgramInputs inputs;
        // Scales -2..2 to 0..1, the range of a primary colour; -2 gives 0 and 2 gives 1. Texture
        // coordinates and parameters keep the wider range, so saturates have values to clip at
        // both ends.
        for (float& v : inputs.primary)
            v = value(random) * 0.25f + 0.5f;
        // These are the parameters the table reads as CC0 and program.local[3]. Local 42, declared
        // as HZ, is deliberately not filled: random values there would make the added HZ.x change
        // the colour.
        for (int index : {0, 3})
            for (float& v : inputs.local[index])
                v = value(random);
        for (Color& coord : inputs.texcoord)
            for (float& v : coord)
                v = value(random);
        // The texel depends on the coordinates and the unit, so a fetch whose coordinates or unit
        // were altered would show up in the colour.
        inputs.sample = [](int unit, const std::string&, const Color& at) {
            return Color{at[0] * 0.5f, at[1] + static_cast<float>(unit), 0.25f, 1.0f};
        };
        const ProgramResult before = RunProgram(given, inputs);
        const ProgramResult after = RunProgram(left, inputs);
        // Stops here if either program fails to run, since its colour would mean nothing. The
        // second check also catches a result the interpreter can't accept.
        ASSERT_TRUE(before.ok) << before.error;
        ASSERT_TRUE(after.ok) << after.error << "\n" << left;
        for (int k = 0; k < 4; ++k) {
            // Components never written stay undefined (NaN here) in both.
            if (!std::isnan(before.color[k]) || !std::isnan(after.color[k])) {
                // Exact equality, because the pass may not change rounding. If only one side is
                // NaN this fails, as NaN equals nothing, so a lost or an added write is caught. It
                // can't tell -0 from +0, which compare equal; for that the cases rely on the text
                // comparison.
                EXPECT_EQ(after.color[k], before.color[k]) << k << "\n" << left;
            }
        }
    }
}

// Runs the test once for each row, so adding a row to the table is enough to add a test.
INSTANTIATE_TEST_SUITE_P(Programs, Optimiser, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// Each body uses one form the pass doesn't handle: the SWZ instruction, a literal vector as an
// operand, or an rgb mask. Each also copies through A, which the pass would shorten in a form it
// knows, so unchanged text shows that it gives up on the whole program rather than editing the
// rest.
TEST(OptimiserInput, TextItDoesNotKnowIsLeftAsItIs) {
    for (const char* body : {"SWZ A, fragment.color.primary, x, y, 0, 1;\nMOV result.color, A;\n",
                             "MOV A, {1, 2, 3, 4};\nMOV result.color, A;\n",
                             "MOV A.rgb, fragment.color.primary;\nMOV result.color, A;\n"}) {
        const std::string given = Program(body);
        EXPECT_EQ(nvemu::OptimiseFragmentProgram(given), given);
    }
}

} // namespace
