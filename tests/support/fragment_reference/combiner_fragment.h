#pragma once

// One fragment for both sides of a combiner comparison: the inputs of the CPU equations, and
// what the generated program reads for the same fragment.

#include "arbfp_interpreter.h"
#include "combiner_reference.h"

namespace nvemu_test {

// Random primary, secondary and texture colours for `units` texture units, texture 0 enabled;
// `random` gives colours through NextColor().
template <typename Random> FragmentInputs RandomFragment(Random& random, int units) {
    FragmentInputs in;
    in.primary = random.NextColor();
    in.secondary = random.NextColor();
    for (int i = 0; i < units; ++i) {
        in.texture[i] = random.NextColor();
    }
    in.texture0Enabled = true;
    return in;
}

// The program's inputs for `in`: its colours, the combiners' constant colours in
// program.local[0..1], and its texture colours as every unit's sample. Reads `in` when sampled.
inline ProgramInputs CombinerProgramInputs(const FragmentInputs& in,
                                           const nvemu::CombinerSettings& settings) {
    ProgramInputs program;
    program.primary = in.primary;
    program.secondary = in.secondary;
    program.fogColor = in.fogColor;
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k) {
            program.local[i][k] = settings.constantColor[i][k];
        }
    }
    program.sample = [&in](int unit, const std::string&, const Color&) { return in.texture[unit]; };
    return program;
}

} // namespace nvemu_test
