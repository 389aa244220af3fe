// Every row of the opcode table against what the parser, the translator and the interpreter
// do with that instruction.

#include "compile/vertex_program/interpreter.h"
#include "compile/vertex_program/opcodes.h"
#include "compile/vertex_program/program.h"
#include "compile/vertex_program/translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace nvemu {
namespace vp {
// Has to be in the namespace of OpcodeInfo for gtest to find it by argument-dependent lookup.
void PrintTo(const OpcodeInfo& info, std::ostream* out) {
    *out << info.name;
}
} // namespace vp
} // namespace nvemu

namespace {

using namespace nvemu;
using vp::OpcodeInfo;

vp::ParseResult ParseText(const std::string& text, vp::Kind kind) {
    return vp::Parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), kind);
}

// Bit 0 is x and bit 3 is w, so 0xB gives "xyw". The letters come out in the order the parser
// demands of a mask.
std::string Mask(std::uint8_t bits) {
    std::string mask;
    for (int c = 0; c < 4; ++c)
        if (bits & (1u << c))
            mask += "xyzw"[c];
    return mask;
}

// The instruction reading R1, R2, R3 into R0 (A0.x for ARL); scalar sources name `component`.
std::string InstructionText(const OpcodeInfo& info, const std::string& component = "x") {
    // A three-source row gives "MAD R0, R1, R2, R3;" and a scalar one "RCP R0, R1.x;".
    std::string text = info.name;
    text += info.form == vp::Form::Address ? " A0.x" : " R0";
    for (int i = 0; i < vp::SourceCount(info.form); ++i) {
        text += ", R" + std::to_string(i + 1);
        // Rows that are not scalar ignore `component` and read the whole register.
        if (info.scalar)
            text += "." + component;
    }
    return text + ";\n";
}

// `version` is the bit that is tested against the `versions` of a row.
struct Header {
    const char* text;
    vp::Kind kind;
    std::uint8_t version;
};

// OfferingHeader takes the first match, so the order decides which version a row is tested under.
const Header kHeaders[] = {
    {"!!VP1.0\n", vp::Kind::Vertex, vp::kVersion10},
    {"!!VP1.1\n", vp::Kind::Vertex, vp::kVersion11},
    {"!!VSP1.0\n", vp::Kind::State, vp::kStateProgram},
};

// The closing MOV is there because the parser refuses a vertex program that never writes o[HPOS]
// and a state program that writes no parameter. It also makes R0 the visible result.
std::string ProgramText(const Header& header, const std::string& body) {
    std::string text = header.text + body;
    text += header.kind == vp::Kind::Vertex ? "MOV o[HPOS], R0;\n" : "MOV c[0], R0;\n";
    return text + "END";
}

class OpcodeRow : public ::testing::TestWithParam<OpcodeInfo> {};

TEST_P(OpcodeRow, IsOfferedByItsVersionsAndRefusedBefore) {
    const OpcodeInfo& info = GetParam();
    for (const Header& header : kHeaders) {
        vp::ParseResult result = ParseText(ProgramText(header, InstructionText(info)), header.kind);
        bool offered = (info.versions & header.version) != 0;
        ASSERT_EQ(result.ok, offered) << header.text << result.errorReason;
        if (!offered) {
            // The refusal must be for the instruction's name, not for some operand further on.
            EXPECT_EQ(result.errorReason, "unknown instruction") << header.text;
            continue;
        }
        // The tested instruction comes first; the closing MOV follows it.
        const vp::Instruction& instruction = result.program.instructions[0];
        EXPECT_EQ(instruction.opcode, info.opcode);
        EXPECT_EQ(instruction.sourceCount, vp::SourceCount(info.form));
    }
}

const Header& OfferingHeader(const OpcodeInfo& info) {
    for (const Header& header : kHeaders)
        if (info.versions & header.version)
            return header;
    // Reached only by a row that none of the headers offers.
    return kHeaders[0];
}

TEST_P(OpcodeRow, ScalarSourcesNameOneComponent) {
    const OpcodeInfo& info = GetParam();
    const Header& header = OfferingHeader(info);
    vp::ParseResult four =
        ParseText(ProgramText(header, InstructionText(info, "xyzw")), header.kind);
    vp::ParseResult one = ParseText(ProgramText(header, InstructionText(info, "y")), header.kind);
    // For these rows both texts above are the same, since the component is not used, so it is
    // enough that the program parses.
    if (!info.scalar) {
        EXPECT_TRUE(one.ok) << one.errorReason;
        return;
    }
    EXPECT_FALSE(four.ok);
    ASSERT_TRUE(one.ok) << one.errorReason;
    // A single component is spread over the whole swizzle, so ".y" must be stored as 1, 1, 1, 1.
    for (int i = 0; i < vp::SourceCount(info.form); ++i)
        for (std::uint8_t s : one.program.instructions[0].source[i].swizzle)
            EXPECT_EQ(s, 1) << "source " << i;
    std::string arb = vp::TranslateToArb(one.program, vp::TranslateOptions());
    for (int i = 0; i < vp::SourceCount(info.form); ++i) {
        std::string source = "R" + std::to_string(i + 1) + ".y";
        // The character after the source is checked as well, so that a longer swizzle starting
        // with y, such as ".yyyy", is not taken for a match.
        EXPECT_TRUE(arb.find(source + ";") != std::string::npos ||
                    arb.find(source + ",") != std::string::npos)
            << source << "\n"
            << arb;
    }
}

// Sources written first in exactly the components the row says are read: none needs the
// translator's zero start; leave one of those components out and that source does.
TEST_P(OpcodeRow, TranslatorStartsAtZeroWhatIsReadUnwritten) {
    const OpcodeInfo& info = GetParam();
    const Header& header = OfferingHeader(info);
    const int sources = vp::SourceCount(info.form);
    // Translates the row's program with each source written beforehand in the components it reads.
    // `dropped` is the source that loses one of them, or -1 for none.
    auto Translate = [&](int dropped) {
        std::string body;
        for (int i = 0; i < sources; ++i) {
            std::uint8_t bits = info.read[i];
            // Subtracting 1 and masking clears the lowest set bit: 0xF becomes 0xE, which is
            // "yzw", and 0x1 becomes 0.
            if (i == dropped)
                bits &= static_cast<std::uint8_t>(bits - 1); // its lowest component unwritten
            // With no bits left the MOV is omitted, as a mask needs at least one letter.
            if (bits != 0)
                body += "MOV R" + std::to_string(i + 1) + "." + Mask(bits) + ", c[0];\n";
        }
        vp::ParseResult result =
            ParseText(ProgramText(header, body + InstructionText(info)), header.kind);
        EXPECT_TRUE(result.ok) << result.errorReason;
        return vp::TranslateToArb(result.program, vp::TranslateOptions());
    };
    std::string written = Translate(-1);
    for (int i = 0; i < sources; ++i) {
        // The search names only the row's own sources, so a zero start for R0, which ARL does not
        // write, has no effect on the test.
        std::string zero = "MOV R" + std::to_string(i + 1) + ", {0,0,0,0};";
        EXPECT_EQ(written.find(zero), std::string::npos) << written;
        std::string unwritten = Translate(i);
        EXPECT_NE(unwritten.find(zero), std::string::npos) << unwritten;
    }
}

// Changing a component the row says is not read leaves the result alone.
TEST_P(OpcodeRow, InterpreterIgnoresComponentsNotRead) {
    const OpcodeInfo& info = GetParam();
    const int sources = vp::SourceCount(info.form);
    std::string body;
    // One MOV per source, because a single instruction may read only one attribute register.
    for (int i = 0; i < sources; ++i)
        body += "MOV R" + std::to_string(i + 1) + ", v[" + std::to_string(i + 1) + "];\n";
    // Uses version 1.1 for each row instead of OfferingHeader, so a row that 1.1 does not offer
    // would fail at the ASSERT below.
    std::string text =
        std::string("!!VP1.1\n") + body + InstructionText(info) + "MOV o[HPOS], R0;\nEND";
    vp::ParseResult parsed = ParseText(text, vp::Kind::Vertex);
    ASSERT_TRUE(parsed.ok) << parsed.errorReason;

    float parameters[vp::kParameters][4] = {};
    // Executes the program on a fresh machine, with one component of one source replaced by
    // `value`. A source of -1 leaves the base inputs as they are.
    auto Run = [&](int source, int component, float value) {
        vp::Machine machine;
        machine.parameters = parameters;
        const float base[3][4] = {
            {0.5f, 2.0f, 3.0f, 4.0f}, {1.5f, 0.25f, -2.0f, 5.0f}, {-0.75f, 3.5f, 1.25f, 2.0f}};
        // Fills v[1] to v[3], which the MOVs copy to R1 to R3.
        std::memcpy(machine.attributes[1], base, sizeof base);
        if (source >= 0)
            machine.attributes[1 + source][component] = value;
        vp::Execute(parsed.program, machine);
        // The address register is part of the result because ARL writes A0.x and leaves R0 alone.
        // Comparing text lets a NaN equal a NaN, but differences below the six decimals of
        // to_string go unseen.
        std::string out = std::to_string(machine.address);
        for (float f : machine.results[vp::kHpos])
            out += " " + std::to_string(f);
        return out;
    };
    const std::string reference = Run(-1, 0, 0);
    for (int i = 0; i < sources; ++i) {
        for (int c = 0; c < 4; ++c) {
            // Only components the row marks as unread are changed. 77 is none of the base values,
            // so each run really alters an input.
            if (info.read[i] & (1u << c))
                continue;
            EXPECT_EQ(Run(i, c, 77.0f), reference) << "source " << i << " component " << c;
        }
    }
}

std::string RowName(const ::testing::TestParamInfo<OpcodeInfo>& row) {
    return row.param.name;
}

// The suite is made from the table itself, so a new row is tested without a change here. Its name
// must be unique and valid for gtest.
INSTANTIATE_TEST_SUITE_P(Opcodes, OpcodeRow, ::testing::ValuesIn(vp::kOpcodes), RowName);

} // namespace
