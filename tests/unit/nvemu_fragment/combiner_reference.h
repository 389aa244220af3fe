#pragma once

// The register combiner equations evaluated on the CPU, straight from the extension's text, for
// comparing against what the generated program computes.

#include "../../../platform/nvemu/register_combiners/state.h"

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

// fcoc, the final combiner output colour, before the framebuffer's [0, 1] clamp.
Color EvaluateCombiners(const nvemu::CombinerSettings& settings, int textureUnits,
                        const FragmentInputs& inputs);

} // namespace nvemu_test
