// libFuzzer target: any bytes as a vertex program and as a vertex state program, through the
// parser, the ARB translation and the interpreter. The first byte picks translation options.

#include "compile/vertex_program/interpreter.h"
#include "compile/vertex_program/program.h"
#include "compile/vertex_program/translator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace nvemu;

// Parses the same bytes twice, once as each program kind, with translation options taken from the
// first byte. Rejected input must report an error position from 0 to size; accepted input is
// executed, after an ARB translation if it is a vertex program. A broken rule traps, which
// libFuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vp::TranslateOptions options;
    if (size > 0) {
        // The first byte also stays in the parsed text: '!' (33) gives 1 + 33 % 8 = 2 here and
        // 0x2121 below.
        options.textureCoordinates = 1 + data[0] % 8;
        options.genericAttributes = static_cast<std::uint16_t>(data[0] * 0x0101u);
    }
    for (vp::Kind kind : {vp::Kind::Vertex, vp::Kind::State}) {
        vp::ParseResult result = vp::Parse(data, size, kind);
        if (!result.ok) {
            if (result.errorPosition < 0 || static_cast<std::size_t>(result.errorPosition) > size)
                __builtin_trap();
            continue;
        }
        if (result.errorPosition != -1 ||
            result.program.instructions.size() > static_cast<std::size_t>(vp::kMaxInstructions))
            __builtin_trap();
        if (kind == vp::Kind::Vertex) {
            std::string text = vp::TranslateToArb(result.program, options);
            if (text.compare(0, 11, "!!ARBvp1.0\n") != 0 || text.find('\0') != std::string::npos)
                __builtin_trap();
        }
        float parameters[vp::kParameters][4] = {};
        vp::Machine machine;
        machine.parameters = parameters;
        // Raw input bits become one float, so NaN and infinity reach the interpreter too.
        if (size >= 4)
            std::memcpy(&machine.attributes[0][0], data, 4);
        vp::Execute(result.program, machine);
    }
    return 0;
}
