#pragma once

// Executes a parsed program on the CPU with the instruction formulas of the NV vertex program
// model. Used for vertex state programs, which update program parameters outside any draw.

#include "program.h"

namespace nvemu {
namespace vp {

struct Machine {
    float attributes[kAttributes][4] = {};
    float (*parameters)[4] = nullptr; // kParameters entries, read and (state programs) written
    float temporaries[kTemporaries][4] = {};
    float results[kResultCount][4] = {};
    int address = 0;
};

// Runs `program` once. Temporaries, results and the address register are reset first.
void Execute(const Program& program, Machine& machine);

} // namespace vp
} // namespace nvemu
