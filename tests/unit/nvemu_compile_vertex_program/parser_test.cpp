/*
 * Checks the parser on both rejected and accepted programs. A table of invalid texts is run
 * through one parameterised test, which compares the byte offset and the reason of the error with
 * the ones in the row. Separate tests cover the instruction limit, the handling of the text's
 * length, and the fields of the parsed program: operands, swizzles, masks, attribute names and
 * written parameters. Texts are mostly handed over through ParseExact; calls to Parse itself are
 * used where the length given must differ from the length of the buffer.
 */
#include "program_text.h"

#include "../../support/test_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;
using nvemu::vp::File;
using nvemu::vp::Kind;
using nvemu::vp::Opcode;
using nvemu::vp::Parse;
using nvemu::vp::ParseResult;

using nvemu_test::kHpos;
using nvemu_test::kInvariant;
using nvemu_test::ParseExact;
using nvemu_test::Repeated;

// `text` and `marker` are std::string and not char pointers, so that rows can be joined from
// pieces and can hold a NUL byte.
struct InvalidCase {
    const char* name;
    std::string text;
    // The offending byte: the offset of `marker` in `text`, or the text's length when empty.
    std::string marker;
    // What the result says is wrong there.
    std::string reason;
    // Last, so that only the rows for state programs have to name it.
    Kind kind = Kind::Vertex;
};

// Turns a marker into the offset the parser must report. In "missing semicolon" the marker END
// stands after 8 bytes of header, 17 of instruction and a line break, which makes 26.
std::size_t Expected(const InvalidCase& c) {
    // Tested first because find returns 0 for an empty string, which would point at the start of
    // the text and not its end.
    if (c.marker.empty())
        return c.text.size();
    // Takes the first occurrence, so a marker must be long enough not to match earlier in the
    // text: "o[HPOS];" with its semicolon, for example, or "1]".
    std::size_t at = c.text.find(c.marker);
    // Catches a marker that is mistyped and does not occur in the text at all.
    EXPECT_NE(at, std::string::npos) << c.name;
    return at;
}

class InvalidProgram : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidProgram, IsRejectedAtTheOffendingByte) {
    const InvalidCase& c = GetParam();
    ParseResult result = ParseExact(c.text, c.kind);
    EXPECT_FALSE(result.ok);
    // errorPosition is an int, with -1 kept for success, hence the cast of the offset.
    EXPECT_EQ(result.errorPosition, static_cast<int>(Expected(c)));
    EXPECT_EQ(result.errorReason, c.reason);
    // A rejected text must not hand over the instructions parsed before the error.
    EXPECT_TRUE(result.program.instructions.empty());
}

// Each text should hold one mistake, because only one position and reason are compared. That is
// why many rows add kHpos: without a write to o[HPOS] a vertex program is an error in itself. The
// marker shows where an error is placed: a missing token is reported at the token found instead,
// as with END for a missing semicolon, and a rule about the whole program at the end of the text.
// Rows with an embedded NUL need the s suffix, since a plain literal would be cut off there.
const InvalidCase kInvalid[] = {
    {"empty", "", "", "does not begin with !!VP1.0", Kind::Vertex},
    {"no header", "MOV o[HPOS], v[0];\nEND", "MOV", "does not begin with !!VP1.0"},
    {"wrong header", "!!VP2.0\n" + kHpos + "END", "!!VP2.0", "does not begin with !!VP1.0"},
    {"state header for a vertex program", "!!VSP1.0\nMOV c[0], v[0];\nEND", "!!VSP1.0",
     "does not begin with !!VP1.0"},
    {"header glued to a word", "!!VP1.0MOV o[HPOS], v[0];\nEND", "MOV",
     "header runs into the next word"},
    {"no END", "!!VP1.0\n" + kHpos, "", "no END"},
    {"no instructions", "!!VP1.0\nEND", "END", "no instructions"},
    {"text after END", "!!VP1.0\n" + kHpos + "END\nDP4", "DP4", "text after END"},
    {"unknown opcode", "!!VP1.0\nMOVE o[HPOS], v[0];\nEND", "MOVE", "unknown instruction"},
    {"lower-case opcode", "!!VP1.0\nmov o[HPOS], v[0];\nEND", "mov", "unknown instruction"},
    {"missing semicolon", "!!VP1.0\nMOV o[HPOS], v[0]\nEND", "END", "expected ';'"},
    {"missing comma", "!!VP1.0\nMOV o[HPOS] v[0];\nEND", "v[0]", "expected ','"},
    {"undefined character", "!!VP1.0\nMOV o[HPOS], v[0]; @\nEND", "@", "unknown instruction"},
    {"NUL inside", "!!VP1.0\nMOV o[HPOS],\0 v[0];\nEND"s, "\0"s, "expected a source register"},
    {"attribute 16", "!!VP1.0\nMOV o[HPOS], v[16];\nEND", "16", "unknown attribute register"},
    {"unknown attribute name", "!!VP1.0\nMOV o[HPOS], v[TEX8];\nEND", "TEX8",
     "unknown attribute register"},
    {"parameter 96", "!!VP1.0\nMOV o[HPOS], c[96];\nEND", "96",
     "expected a parameter number below 96"},
    {"temporary 12", "!!VP1.0\nMOV R12, v[0];\n" + kHpos + "END", "R12",
     "unknown destination register"},
    {"unknown result", "!!VP1.0\nMOV o[TEX8], v[0];\n" + kHpos + "END", "TEX8",
     "unknown result register"},
    {"write to an attribute", "!!VP1.0\nMOV v[0], R0;\n" + kHpos + "END", "v[0]",
     "unknown destination register"},
    {"write to a parameter", "!!VP1.0\nMOV c[0], R0;\n" + kHpos + "END", "c[0]",
     "a vertex program writes no parameters"},
    {"read from a result", "!!VP1.0\nMOV R0, o[HPOS];\n" + kHpos + "END", "o[HPOS];",
     "unknown source register"},
    {"mask out of order", "!!VP1.0\nMOV o[HPOS].yx, v[0];\nEND", "yx",
     "mask components out of order or repeated"},
    {"mask repeated", "!!VP1.0\nMOV o[HPOS].xx, v[0];\nEND", "xx",
     "mask components out of order or repeated"},
    {"mask letter", "!!VP1.0\nMOV o[HPOS].xq, v[0];\nEND", "q", "components are x, y, z and w"},
    {"two-component swizzle", "!!VP1.0\nMOV o[HPOS], v[0].xy;\nEND", "xy;",
     "a swizzle has one or four components"},
    {"five-component swizzle", "!!VP1.0\nMOV o[HPOS], v[0].xyzwx;\nEND", "x;",
     "too many components"},
    {"scalar without component", "!!VP1.0\nRCP R0, v[0];\n" + kHpos + "END", ";", "expected '.'"},
    {"scalar with a swizzle", "!!VP1.0\nRCP R0, v[0].xy;\n" + kHpos + "END", "y;",
     "too many components"},
    {"two parameters", "!!VP1.0\nADD R0, c[0], c[1];\n" + kHpos + "END", "c[1]",
     "reads a second program parameter"},
    {"parameter and a relative one",
     "!!VP1.0\nARL A0.x, v[0].x;\nADD R0, c[0], c[A0.x];\n" + kHpos + "END", "c[A0.x]",
     "reads a second program parameter"},
    {"two attributes", "!!VP1.0\nMAD R0, v[0], R1, v[3];\n" + kHpos + "END", "v[3]",
     "reads a second attribute"},
    {"positive offset 64", "!!VP1.0\nARL A0.x, v[0].x;\nMOV R0, c[A0.x + 64];\n" + kHpos + "END",
     "64", "offset outside -64 to 63"},
    {"negative offset 65", "!!VP1.0\nARL A0.x, v[0].x;\nMOV R0, c[A0.x - 65];\n" + kHpos + "END",
     "65", "offset outside -64 to 63"},
    {"address component y", "!!VP1.0\nARL A0.y, v[0].x;\n" + kHpos + "END", "y,",
     "the address register has only x"},
    {"address register as a source", "!!VP1.0\nMOV R0, A0.x;\n" + kHpos + "END", "A0",
     "unknown source register"},
    {"ARL with a vector source", "!!VP1.0\nARL A0.x, v[0];\n" + kHpos + "END", ";", "expected '.'"},
    {"no position written", "!!VP1.0\nMOV o[COL0], v[3];\nEND", "", "o[HPOS] is never written"},
    {"state program writing a result", "!!VSP1.0\nMOV o[HPOS], v[0];\nEND", "o[",
     "a state program writes no results", Kind::State},
    {"state program reading attribute 1", "!!VSP1.0\nMOV c[0], v[1];\nEND", "1]",
     "a state program reads only v[0]", Kind::State},
    {"state program reading v[OPOS]", "!!VSP1.0\nMOV c[0], v[OPOS];\nEND", "OPOS",
     "a state program reads only v[0]", Kind::State},
    {"state program writing no parameter", "!!VSP1.0\nMOV R0, v[0];\nEND", "",
     "no program parameter is written", Kind::State},
    {"state program relative write", "!!VSP1.0\nARL A0.x, v[0].x;\nMOV c[A0.x], v[0];\nEND",
     "A0.x]", "expected a parameter number below 96", Kind::State},
    // Version 1.1: its instructions and options are unknown to 1.0, and the rules it adds.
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
    {"no position written in version 1.1", "!!VP1.1\nMOV o[COL0], v[3];\nEND", "",
     "o[HPOS] is never written"},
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

// Lets gtest show a case by its name. The struct has no stream operator, so its raw bytes would be
// printed otherwise.
void PrintTo(const InvalidCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Parser, InvalidProgram, ::testing::ValuesIn(kInvalid), NamedAsPrinted());

TEST(Parser, TooManyInstructionsFailsAtTheFirstOneOver) {
    // One instruction more than the 128 a program may have.
    std::string text = Repeated("!!VP1.0\n", kHpos, 129);
    ParseResult result = ParseExact(text);
    ASSERT_FALSE(result.ok);
    std::size_t header = std::strlen("!!VP1.0\n");
    // The offset of the 129th instruction, just after the header and 128 whole copies: the error
    // belongs to the first instruction over the limit, not to the end of the text.
    EXPECT_EQ(result.errorPosition, static_cast<int>(header + 128 * kHpos.size()));
    EXPECT_EQ(result.errorReason, "too many instructions");
    // Exactly 128 must still parse, which fixes the limit from both sides.
    EXPECT_TRUE(ParseExact(Repeated("!!VP1.0\n", kHpos, 128)).ok);
}

TEST(Parser, AcceptsAndReportsMinusOne) {
    // The first comment is ended by a carriage return alone. If only a line feed ended it, the MOV
    // would be swallowed as part of the comment. A comment after END is not "text after END".
    ParseResult result = ParseExact("!!VP1.0 # comment\r" + kHpos + "END\n# trailing\n");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.errorPosition, -1);
    EXPECT_EQ(result.errorReason, "");
    // Shows that the instruction after the comment was really read.
    ASSERT_EQ(result.program.instructions.size(), 1u);
}

TEST(Parser, NeverReadsPastTheGivenLength) {
    // A valid program followed by bytes that would make it invalid.
    std::string valid = "!!VP1.0\n" + kHpos + "END";
    // The bytes after END are in the same buffer, so a parser that ignored the length would find
    // them and reject the program.
    std::string text = valid + " garbage MOV";
    EXPECT_TRUE(
        Parse(reinterpret_cast<const unsigned char*>(text.data()), valid.size(), Kind::Vertex).ok);
    // Cut inside the END token: incomplete.
    ParseResult cut =
        Parse(reinterpret_cast<const unsigned char*>(text.data()), valid.size() - 1, Kind::Vertex);
    // One byte less leaves "EN", which must not pass for END even though the missing D is the next
    // byte in the buffer.
    EXPECT_FALSE(cut.ok);
    // The error stands at the E, where the incomplete word begins, which is three bytes before the
    // end of the whole program.
    EXPECT_EQ(cut.errorPosition, static_cast<int>(valid.size() - 3));
    // Every prefix of a longer program is handled without a read past its end.
    std::string longer = "!!VP1.0\nARL A0.x, v[WGHT].x;\nMAD R1.xyw, -c[A0.x - 3].wzyx, v[3], "
                         "R0.z;\nDP4 o[HPOS].x, c[95], v[OPOS];\nEND";
    // Cuts the program at each length from 0 up, so the text ends in the middle of names, numbers,
    // brackets and swizzles. Only the full length has a complete END and may parse.
    for (std::size_t n = 0; n <= longer.size(); ++n)
        EXPECT_EQ(ParseExact(longer.substr(0, n)).ok, n == longer.size()) << n;
}

TEST(Parser, ReadsOperandsSwizzlesMasksAndAliases) {
    // The spaces inside brackets and between the letters of a swizzle are deliberate: tokens may
    // be separated there. Each instruction reads at most one attribute and one parameter register,
    // as the rules demand.
    ParseResult result =
        ParseExact("!!VP1.0\nARL A0.x, -v[WGHT].y;\nMAD R1.xyw, -c[A0.x - 3].wzyx, v[TEX7], "
                   "R0.z;\nDP4 o[HPOS].x, c[ A0.x + 63 ], v[ 3 ];\nMOV o[TEX0], R1 . x y z w;\n"
                   "RSQ o[PSIZ], c[95].w;\nEND");
    ASSERT_TRUE(result.ok) << result.errorPosition;
    const auto& in = result.program.instructions;
    ASSERT_EQ(in.size(), 5u);

    EXPECT_EQ(in[0].opcode, Opcode::ARL);
    EXPECT_EQ(in[0].source[0].file, File::Attribute);
    // WGHT is another name for attribute 1.
    EXPECT_EQ(in[0].source[0].index, 1);
    EXPECT_TRUE(in[0].source[0].negate);
    // A swizzle entry is the index of the component read, so .y is 1.
    EXPECT_EQ(in[0].source[0].swizzle[0], 1);

    EXPECT_EQ(in[1].opcode, Opcode::MAD);
    EXPECT_EQ(in[1].destination.file, File::Temporary);
    EXPECT_EQ(in[1].destination.index, 1);
    // Bit 0 is x, so xyw is 1 + 2 + 8 = 0xB.
    EXPECT_EQ(in[1].destination.mask, 0xB);
    const auto& relative = in[1].source[0];
    EXPECT_TRUE(relative.relative);
    EXPECT_TRUE(relative.negate);
    // The minus sign of "A0.x - 3" goes into the offset; the one before c[ sets `negate` instead.
    EXPECT_EQ(relative.offset, -3);
    const std::uint8_t wzyx[4] = {3, 2, 1, 0};
    EXPECT_EQ(std::memcmp(relative.swizzle, wzyx, 4), 0);
    // TEX0 is attribute 8, which makes TEX7 attribute 15.
    EXPECT_EQ(in[1].source[1].index, 15);
    // A single letter is repeated for all four components.
    const std::uint8_t zzzz[4] = {2, 2, 2, 2};
    EXPECT_EQ(std::memcmp(in[1].source[2].swizzle, zzzz, 4), 0);

    EXPECT_EQ(in[2].destination.file, File::Result);
    EXPECT_EQ(in[2].destination.mask, 0x1);
    // 63 is the largest offset allowed; 64 is one of the invalid cases.
    EXPECT_EQ(in[2].source[0].offset, 63);
    EXPECT_EQ(in[2].source[1].index, 3);

    // Written out in full with spaces, it must equal the plain order.
    const std::uint8_t xyzw[4] = {0, 1, 2, 3};
    EXPECT_EQ(std::memcmp(in[3].source[0].swizzle, xyzw, 4), 0);
    // 95 is the last parameter register.
    EXPECT_EQ(in[4].source[0].index, 95);

    EXPECT_TRUE(result.program.relativeAddressing);
    // One bit per attribute register, for v[WGHT], v[TEX7] and v[3]: 0x800A in all. Names and
    // plain numbers must set the same kind of bit.
    EXPECT_EQ(result.program.attributesRead, (1u << 1) | (1u << 15) | (1u << 3));
}

TEST(Parser, EveryAttributeAliasNamesItsRegister) {
    // The TEX names start at 8, so TEX3 is 11. The last entry is a plain number, which goes
    // through the same brackets.
    const struct {
        const char* name;
        int index;
    } kAliases[] = {{"OPOS", 0}, {"WGHT", 1}, {"NRML", 2},  {"COL0", 3},  {"COL1", 4},
                    {"FOGC", 5}, {"TEX0", 8}, {"TEX3", 11}, {"TEX7", 15}, {"7", 7}};
    for (const auto& alias : kAliases) {
        ParseResult result =
            ParseExact(std::string("!!VP1.0\nMOV o[HPOS], v[") + alias.name + "];\nEND");
        // Fatal, because the next line indexes the first instruction, and a rejected program has
        // none.
        ASSERT_TRUE(result.ok) << alias.name;
        EXPECT_EQ(result.program.instructions[0].source[0].index, alias.index) << alias.name;
    }
}

TEST(Parser, StateProgramRecordsWrittenParameters) {
    ParseResult result =
        ParseExact("!!VSP1.0\nMOV c[3], v[0];\nMUL c[70].xy, c[3], v[0];\nEND", Kind::State);
    ASSERT_TRUE(result.ok) << result.errorPosition;
    // The written parameters are a bit set in 64-bit words, so c[3] is bit 3 of the first word.
    // Reading c[3] in the MUL adds nothing.
    EXPECT_EQ(result.program.parametersWritten[0], 1ull << 3);
    // c[70] falls in the second word, at bit 70 - 64 = 6. Writing only .xy is enough for the
    // register to count as written.
    EXPECT_EQ(result.program.parametersWritten[1], 1ull << 6);
}

} // namespace
