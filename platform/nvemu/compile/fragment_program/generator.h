#pragma once

// Fragment program text for a key: ARB_fragment_program that fetches each unit's texture (from
// the conventional enables or the texture shader operations), then runs the register combiners
// or the conventional texture environment. No GL calls.

#include "key.h"

#include <string>

namespace nvemu {

// Program local parameters the generated text reads; uploaded by the layer.
constexpr int kLocalConstantColor0 = 0;
constexpr int kLocalConstantColor1 = 1;
// Unit i's constant eye vector is local parameter kLocalConstEye + i.
constexpr int kLocalConstEye = 2;
// General stage s's constant colours k (0, 1) are kLocalStageConstant + 2 s + k.
constexpr int kLocalStageConstant = 10;
// Unit i's offset texture matrix (a1, a2, a3, a4) and its (scale, bias, 0, 0).
constexpr int kLocalOffsetMatrix = 26;
constexpr int kLocalOffsetScale = 34;
// Never uploaded: a new program's local parameters are zero, and the host cannot know it.
constexpr int kLocalHostZero = 42;

std::string GenerateFragmentProgram(const FragmentKey& key);

} // namespace nvemu
