#pragma once

// Which texture units' q is exactly 1 at every fragment of the draw being validated, so that
// their fetches need not divide by it: known only for draws that take their vertices from the
// arrays, through an NV vertex program or fixed function.

#include <cstdint>

namespace nvemu {

struct Context;

// Bit i for unit i, among `units`. Asks the host for the arrays only then, and only about the
// attributes those units' q reads (fixed function: their texture matrices and q texgen too).
std::uint8_t UnitsWithUnitQ(Context& context, std::uint8_t units);

} // namespace nvemu
