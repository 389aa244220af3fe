#pragma once

#include <cstdint>

// One decoded picture in the shape glTexImage2D takes. Rows come bottom row first; the row
// length depends on the reader that filled the record (see the readers' comments).
class IMAGE {
  public:
    unsigned char* pixels = nullptr;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;

    IMAGE() = default;
    IMAGE(const IMAGE&) = delete;
    IMAGE& operator=(const IMAGE&) = delete;
    ~IMAGE();

    bool Load(const char* path);

    bool LoadTGA(const char* path);
    bool LoadUncompressedTGA(const char* path);
    bool LoadCompressedTGA(const char* path);
    bool LoadUncompressed8BitTGA(const char* path);

    bool LoadBMP(const char* path);
    bool Load24bitBMP(const char* path);
    bool Load8bitBMP(const char* path);

    bool LoadPCX(const char* path);
};
