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

// The attributes the ARB text names after the conventional state they alias, unless
// genericAttributes says otherwise: v[NRML], v[COL0], v[COL1], v[FOGC] and v[TEX0] to v[TEX7]
// (0xFF3C). The position is always vertex.position, v[1], v[6] and v[7] always generic.
constexpr std::uint16_t kConventionallyNamedAttributes =
    (0xFFu << kFirstTextureAttribute) | (0xFu << 2);

// A program that leaves o[FOGC] unwritten writes this local parameter's x as its fog
// coordinate; the layer sets it to one that makes the current fog mode's factor 1.
constexpr int kLocalUnwrittenFog = 0;

// The program reads c[n] as program.env[n]. Registers that NV initialises and ARB leaves
// undefined (temporaries read before written, partly written results) get their NV values.
std::string TranslateToArb(const Program& program, const TranslateOptions& options);

} // namespace vp
} // namespace nvemu
