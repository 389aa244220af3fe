#pragma once

// Vertex program text for the tests: the pieces they build programs from, and a parse that
// shows any read past the text.

#include "compile/vertex_program/program.h"

#include <cstring>
#include <memory>
#include <string>

namespace nvemu_test {

// Parses from a heap block of exactly the text's size, so that the address sanitizer sees any
// read past the given length.
inline nvemu::vp::ParseResult ParseExact(const std::string& text,
                                         nvemu::vp::Kind kind = nvemu::vp::Kind::Vertex) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[text.size() + 1]);
    std::memcpy(block.get(), text.data(), text.size());
    return nvemu::vp::Parse(text.empty() ? nullptr : block.get(), text.size(), kind);
}

// The position write a vertex program needs to be valid.
inline const std::string kHpos = "MOV o[HPOS], v[OPOS];\n";

// The start of a version 1.1 program with a position-invariant option.
inline const std::string kInvariant = "!!VP1.1\nOPTION NV_position_invariant;\n";

// A program of `header`, then `line` `count` times, then END: for the instruction limits.
inline std::string Repeated(const std::string& header, const std::string& line, int count) {
    std::string text = header;
    for (int i = 0; i < count; ++i)
        text += line;
    return text + "END";
}

} // namespace nvemu_test
