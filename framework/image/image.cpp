/*
 * Chooses a reader from the ending of the source's name, and holds the allocation, size check and
 * palette expansion the readers share. Load empties the record before one reader fills it.
 */
#include "image.h"
#include "image_io.h"

#include "log.h"

#include <cstring>
#include <limits>
#include <new>

namespace image_io {

unsigned char* AllocateBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max() / 2)
        return nullptr;
    // Size 0 still gives a non-null pointer, so an empty picture is not taken for a failure.
    return new (std::nothrow) unsigned char[static_cast<std::size_t>(size)];
}

bool WithinContents(std::uint64_t needed, std::uint64_t fillable) {
    const std::uint64_t slack = std::uint64_t(1) << 16;
    if (fillable > (std::numeric_limits<std::uint64_t>::max() - slack) / 2)
        return true;
    // With 100 fillable bytes, up to 200 + 65536 = 65736 pass.
    return needed <= 2 * fillable + slack;
}

void ExpandPalette(const unsigned char* palette, unsigned stride, const unsigned char* indices,
                   std::uint64_t got, std::uint64_t count, unsigned char* pixels) {
    for (std::uint64_t i = 0; i < got; ++i) {
        const unsigned char* entry = palette + stride * indices[i];
        pixels[3 * i] = entry[2];
        pixels[3 * i + 1] = entry[1];
        pixels[3 * i + 2] = entry[0];
    }
    std::memset(pixels + 3 * got, 0, (count - got) * 3);
}

} // namespace image_io

IMAGE::~IMAGE() {
    delete[] pixels;
    pixels = nullptr;
}

bool IMAGE::Load(const ByteSource& source) {
    // Load24bitBMP takes non-null pixels as a successful allocation, so a stale pointer must be
    // cleared first.
    delete[] pixels;
    pixels = nullptr;
    bitsPerPixel = 0;
    width = 0;
    height = 0;
    format = 0;
    rowLength = 0;

    std::size_t length = std::strlen(source.name);
    if (length >= 3) {
        const char* ending = source.name + length - 3;
        // Mixed case such as "Bmp" matches nothing and ends in the error below; the dot is not
        // checked.
        if (std::strcmp(ending, "BMP") == 0 || std::strcmp(ending, "bmp") == 0)
            return LoadBMP(source);
        if (std::strcmp(ending, "PCX") == 0 || std::strcmp(ending, "pcx") == 0)
            return LoadPCX(source);
        if (std::strcmp(ending, "TGA") == 0 || std::strcmp(ending, "tga") == 0)
            return LoadTGA(source);
    }
    errorLog.Error("%s does not end in \".tga\", \".bmp\" or \"pcx\"", source.name);
    return false;
}
