#include "image.h"
#include "image_io.h"

#include "log.h"

#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>

namespace image_io {

unsigned char* AllocateBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max() / 2)
        return nullptr;
    return new (std::nothrow) unsigned char[static_cast<std::size_t>(size)];
}

std::uint64_t BytesLeft(std::FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    long position = std::ftell(file);
    if (position < 0 || static_cast<std::uint64_t>(position) >= std::uint64_t(info.st_size))
        return 0;
    return std::uint64_t(info.st_size) - std::uint64_t(position);
}

bool WithinContents(std::uint64_t needed, std::uint64_t fillable) {
    const std::uint64_t slack = std::uint64_t(1) << 16;
    if (fillable > (std::numeric_limits<std::uint64_t>::max() - slack) / 2)
        return true;
    return needed <= 2 * fillable + slack;
}

std::size_t ReadUpTo(std::FILE* file, unsigned char* buffer, std::uint64_t size) {
    std::size_t total = 0;
    while (total < size) {
        std::size_t got =
            std::fread(buffer + total, 1, static_cast<std::size_t>(size - total), file);
        if (got == 0)
            break;
        total += got;
    }
    return total;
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

bool IMAGE::Load(const char* path) {
    delete[] pixels;
    pixels = nullptr;
    bitsPerPixel = 0;
    width = 0;
    height = 0;
    format = 0;

    std::size_t length = std::strlen(path);
    if (length >= 3) {
        const char* ending = path + length - 3;
        if (std::strcmp(ending, "BMP") == 0 || std::strcmp(ending, "bmp") == 0)
            return LoadBMP(path);
        if (std::strcmp(ending, "PCX") == 0 || std::strcmp(ending, "pcx") == 0)
            return LoadPCX(path);
        if (std::strcmp(ending, "TGA") == 0 || std::strcmp(ending, "tga") == 0)
            return LoadTGA(path);
    }
    errorLog.Error("%s does not end in \".tga\", \".bmp\" or \"pcx\"", path);
    return false;
}
