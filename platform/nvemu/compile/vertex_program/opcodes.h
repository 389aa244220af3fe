#pragma once

// What each vertex program instruction is: its name, the shape of its operands, whether it
// replicates one component, the components it reads and the program versions that offer it.
// The parser, the translator and the interpreter all read this one table.

#include "program.h"

#include <cstddef>
#include <cstdint>

namespace nvemu {
namespace vp {

enum class Form : std::uint8_t {
    Address, // ARL A0.x, s.c
    Unary,   // op dst, s
    Binary,  // op dst, s, s
    Ternary  // op dst, s, s, s
};

// Bit per program header that offers an instruction.
enum Version : std::uint8_t {
    kVersion10 = 1 << 0,    // "!!VP1.0"
    kVersion11 = 1 << 1,    // "!!VP1.1"
    kStateProgram = 1 << 2, // "!!VSP1.0"
    kEveryVersion = kVersion10 | kVersion11 | kStateProgram
};

struct OpcodeInfo {
    const char* name;
    Opcode opcode;
    Form form;
    bool scalar;          // reads one component of its source and writes it to every component
    std::uint8_t read[3]; // components read from each source, bit per swizzled position
    std::uint8_t versions;
};

// In the order of Opcode.
inline constexpr OpcodeInfo kOpcodes[] = {
    {"ARL", Opcode::ARL, Form::Address, true, {0x1}, kEveryVersion},
    {"MOV", Opcode::MOV, Form::Unary, false, {0xF}, kEveryVersion},
    {"MUL", Opcode::MUL, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"ADD", Opcode::ADD, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"MAD", Opcode::MAD, Form::Ternary, false, {0xF, 0xF, 0xF}, kEveryVersion},
    {"RCP", Opcode::RCP, Form::Unary, true, {0x1}, kEveryVersion},
    {"RSQ", Opcode::RSQ, Form::Unary, true, {0x1}, kEveryVersion},
    {"DP3", Opcode::DP3, Form::Binary, false, {0x7, 0x7}, kEveryVersion},
    {"DP4", Opcode::DP4, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"DST", Opcode::DST, Form::Binary, false, {0x6, 0xA}, kEveryVersion},
    {"MIN", Opcode::MIN, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"MAX", Opcode::MAX, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"SLT", Opcode::SLT, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"SGE", Opcode::SGE, Form::Binary, false, {0xF, 0xF}, kEveryVersion},
    {"EXP", Opcode::EXP, Form::Unary, true, {0x1}, kEveryVersion},
    {"LOG", Opcode::LOG, Form::Unary, true, {0x1}, kEveryVersion},
    {"LIT", Opcode::LIT, Form::Unary, false, {0xB}, kEveryVersion},
    {"DPH", Opcode::DPH, Form::Binary, false, {0x7, 0xF}, kVersion11},
    {"RCC", Opcode::RCC, Form::Unary, true, {0x1}, kVersion11},
    {"SUB", Opcode::SUB, Form::Binary, false, {0xF, 0xF}, kVersion11},
    {"ABS", Opcode::ABS, Form::Unary, false, {0xF}, kVersion11},
};

inline constexpr std::size_t kOpcodeCount = sizeof kOpcodes / sizeof kOpcodes[0];

constexpr bool OpcodesInOrder() {
    for (std::size_t i = 0; i < kOpcodeCount; ++i)
        if (static_cast<std::size_t>(kOpcodes[i].opcode) != i)
            return false;
    return true;
}
static_assert(OpcodesInOrder(), "kOpcodes must follow the order of Opcode");

constexpr const OpcodeInfo& Info(Opcode opcode) {
    return kOpcodes[static_cast<std::size_t>(opcode)];
}

constexpr int SourceCount(Form form) {
    return form == Form::Ternary ? 3 : form == Form::Binary ? 2 : 1;
}

} // namespace vp
} // namespace nvemu
