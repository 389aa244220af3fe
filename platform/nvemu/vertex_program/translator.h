#pragma once

// NV vertex program -> ARB_vertex_program text. Pure: no GL calls.

#include "program.h"

#include <cstdint>
#include <string>

namespace nvemu {
namespace vp {

struct TranslateOptions {
    // Texture coordinate sets the host has; o[TEXn] beyond them are dropped, v[TEXn] beyond
    // them are read as generic attributes.
    int textureCoordinates = 8;
    // Bit i set: attribute i comes from its own attribute array (read it as a generic
    // attribute) rather than from the conventional state it aliases.
    std::uint16_t genericAttributes = 0;
};

// The program reads c[n] as program.env[n]. Registers that NV initialises and ARB leaves
// undefined (temporaries read before written, partly written results) get their NV values.
std::string TranslateToArb(const Program& program, const TranslateOptions& options);

} // namespace vp
} // namespace nvemu
