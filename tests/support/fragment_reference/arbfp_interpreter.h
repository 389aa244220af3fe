#pragma once

// A small interpreter for the subset of ARB_fragment_program the layer generates, strict about
// declarations and syntax, so generated text can be run on the CPU without a display.

#include "combiner_reference.h"

#include <functional>
#include <map>
#include <string>

namespace nvemu_test {

struct ProgramInputs {
    Color primary{};
    Color secondary{};
    Color texcoord[8]{};
    float fogcoord = 0;
    Color fogColor{};
    Color fogParams{}; // density, start, end, 1 / (end - start)
    Color texenvColor[8]{};
    Color local[48]{};
    Color depthRange{0, 1, 1, 1}; // near, far, far - near, 1
    // Returns the texel for unit, target ("1D", "2D", "3D", "CUBE", "RECT") and coordinates
    // (already divided by q for TXP).
    std::function<Color(int, const std::string&, const Color&)> sample;
};

struct ProgramResult {
    bool ok = false;   // false: the text is not a well-formed program of the subset
    std::string error; // what was wrong, with the line
    bool killed = false;
    Color color{};
    bool depthWritten = false;
    float depth = 0;
};

ProgramResult RunProgram(const std::string& text, const ProgramInputs& inputs);

} // namespace nvemu_test
