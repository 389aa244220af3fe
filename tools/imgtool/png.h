#pragma once

// A PNG of an 8-bit RGB picture, rows top first, compressed by nothing: zlib's stored blocks,
// which every reader takes, so no library is needed on either build.

#include <cstdint>
#include <vector>

std::vector<unsigned char> PngOfRgb(std::uint32_t width, std::uint32_t height,
                                    const unsigned char* rgbTopRowFirst);
