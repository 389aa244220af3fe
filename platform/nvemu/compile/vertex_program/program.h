#pragma once

// A parsed vertex program or vertex state program: what the parser produces and what the
// translator and the interpreter consume. Plain data, no GL calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nvemu {
namespace vp {

enum class Opcode : std::uint8_t {
    ARL,
    MOV,
    MUL,
    ADD,
    MAD,
    RCP,
    RSQ,
    DP3,
    DP4,
    DST,
    MIN,
    MAX,
    SLT,
    SGE,
    EXP,
    LOG,
    LIT,
    // Version 1.1 only.
    DPH,
    RCC,
    SUB,
    ABS
};

enum class File : std::uint8_t { None, Attribute, Parameter, Temporary, Result, Address };

enum ResultRegister : std::uint8_t {
    kHpos,
    kCol0,
    kCol1,
    kBfc0,
    kBfc1,
    kFogc,
    kPsiz,
    kTex0,
    kResultCount = kTex0 + 8
};

constexpr int kAttributes = 16;
constexpr int kParameters = 96;
// c[A0.x + offset]
constexpr int kMinRelativeOffset = -64;
constexpr int kMaxRelativeOffset = 63;
// v[TEX0] .. v[TEX7]
constexpr int kFirstTextureAttribute = 8;
constexpr int kTemporaries = 12;
constexpr int kMaxInstructions = 128;
// Position-invariant programs leave room for the conventional transformation.
constexpr int kMaxPositionInvariantInstructions = 124;

struct Source {
    File file = File::None;
    std::uint8_t index = 0; // absolute register number, or the base of a relative read
    bool relative = false;  // c[A0.x + offset]
    std::int8_t offset = 0; // kMinRelativeOffset..kMaxRelativeOffset
    bool negate = false;
    std::uint8_t swizzle[4] = {0, 1, 2, 3};
};

struct Destination {
    File file = File::None;
    std::uint8_t index = 0;
    std::uint8_t mask = 0xF; // bit 0 = x ... bit 3 = w
};

struct Instruction {
    Opcode opcode = Opcode::MOV;
    Destination destination;
    Source source[3];
    std::uint8_t sourceCount = 0;
};

enum class Kind : std::uint8_t { Vertex, State };

struct Program {
    Kind kind = Kind::Vertex;
    std::vector<Instruction> instructions;
    std::uint32_t resultsWritten = 0; // bit per ResultRegister
    std::uint8_t resultMasks[kResultCount] = {};
    std::uint16_t temporariesUsed = 0;           // bit per R register
    std::uint32_t attributesRead = 0;            // bit per v register
    std::uint64_t parametersWritten[2] = {0, 0}; // vertex state programs: bit per c register
    bool relativeAddressing = false;
    bool version11 = false;         // "!!VP1.1"
    bool positionInvariant = false; // OPTION NV_position_invariant: o[HPOS] is conventional
};

struct ParseResult {
    bool ok = false;
    // Byte offset of the first error, or -1 on success.
    int errorPosition = -1;
    // What is wrong there, in a few words; empty on success.
    std::string errorReason;
    Program program;
};

// Parses `length` bytes of `text` (which need not be NUL-terminated and are never read past
// `length`) as a vertex program (Kind::Vertex, "!!VP1.0" or "!!VP1.1") or vertex state program
// (Kind::State, "!!VSP1.0"). Whether version 1.1 is offered is the caller's to decide.
ParseResult Parse(const unsigned char* text, std::size_t length, Kind kind);

} // namespace vp
} // namespace nvemu
