#pragma once

// A pass over generated ARB_fragment_program text that leaves what a person writing the program
// by hand would: reads of temporaries that only copy another value are replaced by that value
// (copy propagation), and instructions or components whose results nothing reads are dropped
// (dead code). Every value the program computes for its results stays bit for bit the same.
// Text it does not fully understand is returned unchanged.

#include <string>

namespace nvemu {

// Where the text declares it, a parameter at zero that the host cannot see through; see the pass
// that reads it.
constexpr const char* kHostZero = "HZ";

std::string OptimiseFragmentProgram(const std::string& text);

} // namespace nvemu
