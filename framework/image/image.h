#pragma once

#include "byte_source.h"

#include <cstdint>

// One decoded picture in the shape glTexImage2D takes. Rows come bottom row first, each
// rowLength bytes long: what that is depends on the reader that filled the record (see the
// readers' comments).
class IMAGE {
  public:
    unsigned char* pixels = nullptr;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint64_t rowLength = 0; // set with pixels; 0 when the record holds no picture

    IMAGE() = default;
    IMAGE(const IMAGE&) = delete;
    IMAGE& operator=(const IMAGE&) = delete;
    ~IMAGE();

    // Each reader takes a path, or bytes in memory under a name that its log lines show.
    bool Load(const ByteSource& source);

    bool LoadTGA(const ByteSource& source);
    bool LoadUncompressedTGA(const ByteSource& source);
    bool LoadCompressedTGA(const ByteSource& source);
    bool LoadUncompressed8BitTGA(const ByteSource& source);

    bool LoadBMP(const ByteSource& source);
    bool Load24bitBMP(const ByteSource& source);
    bool Load8bitBMP(const ByteSource& source);

    bool LoadPCX(const ByteSource& source);
};
