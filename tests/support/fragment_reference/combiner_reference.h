#pragma once

// The register combiner equations evaluated on the CPU, straight from the extension's text, for
// comparing against what the generated program computes.

#include "../../../platform/nvemu/compile/register_combiners/settings.h"

#include <array>

namespace nvemu_test {

using Color = std::array<float, 4>;

struct FragmentInputs {
    Color primary{};
    Color secondary{};
    Color texture[8]{}; // texture unit results; zero where texturing is off
    bool texture0Enabled = false;
    Color fogColor{};
    float fogFactor = 1; // 1 when fog is off
};

// Rounds a value to what the combiners' arithmetic can hold; null for float arithmetic.
using Rounding = float (*)(float);

// fcoc, the final combiner output colour, before the framebuffer's [0, 1] clamp. With a
// rounding, every mapped variable, product, sum, scaled and biased output and final combiner
// value is rounded as it is formed.
Color EvaluateCombiners(const nvemu::CombinerSettings& settings, int textureUnits,
                        const FragmentInputs& inputs, Rounding rounding = nullptr);

// The steps of the first hardware's 9-bit signed fixed point, n / 255 (n in -255..255 within
// the [-1, 1] range the equations' own clamps keep).
float RoundToNineBits(float value);

} // namespace nvemu_test
