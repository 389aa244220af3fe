#include "image.h"
#include "image_io.h"

#include "log.h"

#include <GL/gl.h>

#include <cstring>

using namespace image_io;

namespace {

const std::uint32_t rle8Compression = 1;

struct Headers {
    std::uint32_t offBits;
    std::uint32_t infoSize;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bitCount;
    std::uint32_t compression;
};

// Reads the 14-byte file header and the 40-byte info header; false once the failure has
// been logged.
bool ReadHeaders(Stream& stream, const char* path, Headers* headers) {
    unsigned char bytes[54];
    if (stream.Read(bytes, 14) != 14 || bytes[0] != 'B' || bytes[1] != 'M' ||
        stream.Read(bytes + 14, 40) != 40) {
        errorLog.Error("%s is not a legal .BMP", path);
        return false;
    }
    headers->offBits = Little32(bytes + 10);
    headers->infoSize = Little32(bytes + 14);
    headers->width = Little32(bytes + 18);
    headers->height = Little32(bytes + 22);
    headers->bitCount = Little16(bytes + 28);
    headers->compression = Little32(bytes + 30);
    return true;
}

// A top-down bitmap stores a negative height, and no bitmap has a negative width. Taken as
// unsigned, either claims billions of rows or pixels, so such a header takes the
// allocation-failure path without anything being allocated.
bool NegativeSize(const Headers& headers) {
    return (headers.width & 0x80000000u) != 0 || (headers.height & 0x80000000u) != 0;
}

// Both depths load as 24-bit RGB; false once the failure has been logged.
bool OpenAsRgb(IMAGE& image, const ByteSource& source, const char* reader, Stream& stream,
               Headers* headers) {
    const char* path = source.name;
    errorLog.Info("Loading %s in %s()", path, reader);
    image.bitsPerPixel = 24;
    image.format = GL_RGB;
    if (!stream.Open(source)) {
        errorLog.Error("Unable to open %s", path);
        return false;
    }
    if (!ReadHeaders(stream, path, headers))
        return false;
    image.width = headers->width;
    image.height = headers->height;
    return true;
}

// Run-length encoded 8-bit data into rows of rowLength indices, bottom row first. Pixels the
// file skips (end-of-line, delta, or an early end) keep index 0; runs are clipped at the
// row's end rather than wrapped into the next row.
void DecodeRle8(Stream& stream, unsigned char* indices, std::uint64_t pictureWidth,
                std::uint64_t rowLength, std::uint64_t rows) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    auto put = [&](int value) {
        if (x < pictureWidth && y < rows)
            indices[y * rowLength + x] = static_cast<unsigned char>(value);
        ++x;
    };
    while (y < rows) {
        int count = stream.Get();
        int value = stream.Get();
        if (count == EOF || value == EOF)
            return;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            int dx = stream.Get();
            int dy = stream.Get();
            if (dx == EOF || dy == EOF)
                return;
            x += static_cast<unsigned>(dx);
            y += static_cast<unsigned>(dy);
        } else {
            for (int i = 0; i < value; ++i) {
                int literal = stream.Get();
                if (literal == EOF)
                    return;
                put(literal);
            }
            if (value & 1)
                stream.Get();
        }
    }
}

} // namespace

bool IMAGE::LoadBMP(const ByteSource& source) {
    const char* path = source.name;
    Headers headers;
    {
        Stream stream;
        if (!stream.Open(source)) {
            errorLog.Error("Unable to open %s", path);
            return false;
        }
        if (!ReadHeaders(stream, path, &headers))
            return false;
    }
    if (headers.bitCount == 24)
        return Load24bitBMP(source);
    if (headers.bitCount == 8)
        return Load8bitBMP(source);
    errorLog.Error("%s has an unknown bpp", path);
    return false;
}

// Rows keep the file's layout: 3 x width bytes rounded up to a multiple of 4, pad bytes
// included, bottom row first.
bool IMAGE::Load24bitBMP(const ByteSource& source) {
    const char* path = source.name;
    Headers headers;
    Stream stream;
    if (!OpenAsRgb(*this, source, "Load24bitBMP", stream, &headers))
        return false;
    const std::uint64_t rowSize = 3 * std::uint64_t(width) + width % 4;
    const bool positioned = stream.Seek(headers.offBits);
    std::uint64_t size = 0;
    // A bitmap that ends early still loads with its missing bytes black; one claiming far
    // more than it holds is refused as though the allocation had failed.
    if (!NegativeSize(headers) && Multiply(height, rowSize, &size) &&
        WithinContents(size, positioned ? stream.BytesLeft() : 0))
        pixels = AllocateBytes(size);
    if (!pixels) {
        stream.Close();
        errorLog.Error("Unable to allocate memory for %s", path);
        return false;
    }
    const std::uint64_t got = positioned ? stream.Read(pixels, size) : 0;
    stream.Close();
    std::memset(pixels + got, 0, size - got);
    // With width 0 the header may still claim billions of empty rows.
    for (std::uint64_t row = 0; size != 0 && row < height; ++row) {
        unsigned char* pixel = pixels + row * rowSize;
        for (std::uint64_t column = 0; column < width; ++column, pixel += 3) {
            unsigned char blue = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = blue;
        }
    }
    rowLength = rowSize;
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}

// Rows hold one pixel for every index byte of the file's row, pad indices included: 3 x the
// width rounded up to a multiple of 4 bytes, bottom row first.
bool IMAGE::Load8bitBMP(const ByteSource& source) {
    const char* path = source.name;
    Headers headers;
    Stream stream;
    if (!OpenAsRgb(*this, source, "Load8bitBMP", stream, &headers))
        return false;

    Buffer palette = AllocateBuffer(1024);
    if (!palette) {
        stream.Close();
        errorLog.Error("Unable to alllocate memory for palette");
        return false;
    }
    // The palette follows the info header, whatever its size: encoders today mostly write
    // headers longer than 40 bytes. Entries the file lacks are black.
    std::memset(palette.get(), 0, 1024);
    const std::uint64_t paletteOffset =
        headers.infoSize > 40 ? 14 + std::uint64_t(headers.infoSize) : 54;
    if (paletteOffset <= 0xFFFFFFFFu && stream.Seek(paletteOffset))
        stream.Read(palette.get(), 1024);

    const bool positioned = stream.Seek(headers.offBits);
    const std::uint64_t paddedWidth = width % 4 ? std::uint64_t(width) + 4 - width % 4 : width;
    const bool runLength = headers.compression == rle8Compression;
    // Runs of up to 255 pixels take two bytes, so run-length data may fill 128 times its size.
    std::uint64_t fillable = positioned ? stream.BytesLeft() : 0;
    if (runLength)
        fillable = fillable > (UINT64_MAX >> 8) ? UINT64_MAX : fillable * 128;
    std::uint64_t count = 0;
    Buffer indices;
    if (!NegativeSize(headers) && Multiply(height, paddedWidth, &count) &&
        WithinContents(count, fillable))
        indices = AllocateBuffer(count);
    if (!indices) {
        stream.Close();
        errorLog.Error("Unable to allocate memory for indices");
        return false;
    }
    // Uncompressed rows that the file lacks come out black; pixels that run-length data skips
    // take palette entry 0, the background such data assumes.
    std::uint64_t got = count;
    if (runLength) {
        std::memset(indices.get(), 0, count);
        if (positioned)
            DecodeRle8(stream, indices.get(), width, paddedWidth, height);
    } else {
        got = positioned ? stream.Read(indices.get(), count) : 0;
    }
    stream.Close();

    std::uint64_t size = 0;
    if (Multiply(count, 3, &size))
        pixels = AllocateBytes(size);
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for %s", path);
        return false;
    }
    ExpandPalette(palette.get(), 4, indices.get(), got, count, pixels);
    rowLength = 3 * paddedWidth;
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}
