#pragma once

// Helpers shared by the readers: the stream they read, allocation that reports failure,
// overflow-checked sizes and the bound that keeps a short file from claiming an enormous
// picture.

#include "stream.h"

#include <cstdint>
#include <memory>

namespace image_io {

using Buffer = std::unique_ptr<unsigned char[]>;

// Null when the size does not fit the address space or the allocator refuses it.
unsigned char* AllocateBytes(std::uint64_t size);

inline Buffer AllocateBuffer(std::uint64_t size) {
    return Buffer(AllocateBytes(size));
}

// False when a * b does not fit 64 bits.
inline bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t* product) {
    return !__builtin_mul_overflow(a, b, product);
}

// Readers that load a file cut short (and fill in what is missing) still refuse a file whose
// header claims far more than its remaining bytes could ever fill: at most half of the
// picture may be missing, plus 64 KiB of slack for tiny files.
bool WithinContents(std::uint64_t needed, std::uint64_t fillable);

// Palettes store blue first, `stride` bytes an entry. Pixels whose index bytes the file
// lacks (from `got` up to `count`) are black.
void ExpandPalette(const unsigned char* palette, unsigned stride, const unsigned char* indices,
                   std::uint64_t got, std::uint64_t count, unsigned char* pixels);

inline std::uint32_t Little16(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

inline std::uint32_t Little32(const unsigned char* bytes) {
    return Little16(bytes) | Little16(bytes + 2) << 16;
}

} // namespace image_io
