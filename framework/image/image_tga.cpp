#include "image.h"
#include "image_io.h"

#include "log.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

using namespace image_io;

namespace {

const unsigned char uncompressedTemplate[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char compressedTemplate[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char colourMappedTemplate[12] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0};

const char* const trueColourDepthMessage =
    "%s's height or width is less than zero, or the TGA is not 24 or 32 bpp.";
const char* const colourMappedDepthMessage =
    "%s's height or width is less than zero, or the TGA is not 8 bpp.";

// The header steps every TGA reader shares. False once the failure has been logged;
// otherwise the stream is open after the 18-byte header and `descriptor` holds its last byte.
bool ReadHeader(IMAGE& image, const ByteSource& source, const char* reader,
                const unsigned char* expected, bool colourMapped, Stream& stream,
                unsigned char* descriptor) {
    const char* path = source.name;
    errorLog.Info("Loading %s in %s()", path, reader);
    if (!stream.Open(source)) {
        errorLog.Error("%s does not exist.", path);
        return false;
    }
    unsigned char header[18];
    if (stream.Read(header, 12) != 12 || std::memcmp(header, expected, 12) != 0 ||
        stream.Read(header + 12, 6) != 6) {
        stream.Close();
        errorLog.Error("Could not load %s correctly, general failure.", path);
        return false;
    }
    image.width = Little16(header + 12);
    image.height = Little16(header + 14);
    image.bitsPerPixel = header[16];
    *descriptor = header[17];
    bool depthAllowed = colourMapped ? image.bitsPerPixel == 8
                                     : image.bitsPerPixel == 24 || image.bitsPerPixel == 32;
    if (image.width == 0 || image.height == 0 || !depthAllowed) {
        stream.Close();
        errorLog.Error(colourMapped ? colourMappedDepthMessage : trueColourDepthMessage, path);
        return false;
    }
    image.format = image.bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    return true;
}

// Bits 5 and 4 of the descriptor: the file's first row is the top one, and each row runs
// from its right end. The record keeps the bottom row first and rows left to right, so
// such pictures are turned round in place once decoded.
const unsigned char topRowFirst = 0x20;
const unsigned char rightColumnFirst = 0x10;

void TurnToBottomLeft(unsigned char* pixels, std::uint64_t width, std::uint64_t height,
                      unsigned bytesPerPixel, unsigned char descriptor) {
    const std::uint64_t rowLength = width * bytesPerPixel;
    if (descriptor & rightColumnFirst) {
        for (std::uint64_t row = 0; row < height; ++row) {
            unsigned char* left = pixels + row * rowLength;
            unsigned char* right = left + rowLength - bytesPerPixel;
            for (; left < right; left += bytesPerPixel, right -= bytesPerPixel)
                std::swap_ranges(left, left + bytesPerPixel, right);
        }
    }
    if (descriptor & topRowFirst) {
        for (std::uint64_t row = 0; row < height / 2; ++row) {
            unsigned char* low = pixels + row * rowLength;
            std::swap_ranges(low, low + rowLength, pixels + (height - 1 - row) * rowLength);
        }
    }
}

// What every reader does once its pixels are decoded.
bool Loaded(IMAGE& image, const char* path, unsigned bytesPerPixel, unsigned char descriptor) {
    TurnToBottomLeft(image.pixels, image.width, image.height, bytesPerPixel, descriptor);
    image.rowLength = std::uint64_t(image.width) * bytesPerPixel;
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}

enum class Packets { complete, noHeader, shortPixel, tooMany };

// Decodes run-length packets until count pixels have been produced. With a null target the
// packets are only walked, which tells a file that cannot fill its picture how it ends
// without allocating the picture first.
Packets DecodePackets(Stream& stream, unsigned char* target, std::uint64_t count,
                      unsigned bytesPerPixel) {
    std::uint64_t decoded = 0;
    unsigned char scratch[4];
    auto store = [&]() {
        if (target) {
            unsigned char* out = target + decoded * bytesPerPixel;
            out[0] = scratch[2];
            out[1] = scratch[1];
            out[2] = scratch[0];
            if (bytesPerPixel == 4)
                out[3] = scratch[3];
        }
        ++decoded;
    };
    do {
        int header = stream.Get();
        if (header == EOF)
            return Packets::noHeader;
        if (header < 128) {
            for (int i = 0; i <= header; ++i) {
                if (stream.Read(scratch, bytesPerPixel) != bytesPerPixel)
                    return Packets::shortPixel;
                if (decoded == count)
                    return Packets::tooMany;
                store();
            }
        } else {
            if (stream.Read(scratch, bytesPerPixel) != bytesPerPixel)
                return Packets::shortPixel;
            for (int i = 0; i < header - 127; ++i) {
                if (decoded == count)
                    return Packets::tooMany;
                store();
            }
        }
    } while (decoded < count);
    return Packets::complete;
}

} // namespace

bool IMAGE::LoadTGA(const ByteSource& source) {
    const char* path = source.name;
    unsigned char header[12];
    std::size_t got;
    {
        Stream stream;
        if (!stream.Open(source)) {
            errorLog.Error("%s does not exist", path);
            return false;
        }
        got = stream.Read(header, sizeof header);
    }
    if (got == sizeof header) {
        if (std::memcmp(header, uncompressedTemplate, 12) == 0)
            return LoadUncompressedTGA(source);
        if (std::memcmp(header, compressedTemplate, 12) == 0)
            return LoadCompressedTGA(source);
        if (std::memcmp(header, colourMappedTemplate, 12) == 0)
            return LoadUncompressed8BitTGA(source);
    }
    errorLog.Error("%s is not a recognised type of TGA", path);
    return false;
}

bool IMAGE::LoadUncompressedTGA(const ByteSource& source) {
    const char* path = source.name;
    Stream stream;
    unsigned char descriptor;
    if (!ReadHeader(*this, source, "LoadUncompressedTGA", uncompressedTemplate, false, stream,
                    &descriptor))
        return false;
    const unsigned bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t size = std::uint64_t(width) * height * bytesPerPixel;
    // A file too short for its pixels would fail the read below anyway; finding out before
    // allocating keeps a small file from costing the memory its header claims.
    if (size > stream.BytesLeft()) {
        errorLog.Error("Could not read %s image data", path);
        return false;
    }
    pixels = AllocateBytes(size);
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for %s image", path);
        return false;
    }
    if (stream.Read(pixels, size) != size) {
        delete[] pixels;
        pixels = nullptr;
        errorLog.Error("Could not read %s image data", path);
        return false;
    }
    stream.Close();
    for (std::uint64_t i = 0; i < size; i += bytesPerPixel) {
        unsigned char blue = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = blue;
    }
    return Loaded(*this, path, bytesPerPixel, descriptor);
}

bool IMAGE::LoadCompressedTGA(const ByteSource& source) {
    const char* path = source.name;
    Stream stream;
    unsigned char descriptor;
    if (!ReadHeader(*this, source, "LoadCompressedTGA", compressedTemplate, false, stream,
                    &descriptor))
        return false;
    const unsigned bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t count = std::uint64_t(width) * height;
    // No packet yields more than 128 pixels, and each needs a header byte and one pixel. A
    // file too short to fill its picture is walked without one: it fails just as it would
    // with the picture allocated, and costs no memory.
    const std::uint64_t mostPixels = stream.BytesLeft() / (1 + bytesPerPixel) * 128;
    if (count <= mostPixels) {
        pixels = AllocateBytes(count * bytesPerPixel);
        if (!pixels) {
            errorLog.Error("Unable to allocate memory for %s image", path);
            return false;
        }
    }
    Packets result = DecodePackets(stream, pixels, count, bytesPerPixel);
    stream.Close();
    if (result != Packets::complete) {
        delete[] pixels;
        pixels = nullptr;
        if (result == Packets::noHeader)
            errorLog.Error("Could not read RLE chunk header");
        else if (result == Packets::shortPixel)
            errorLog.Error("Unable to read %s image data", path);
        else
            errorLog.Error("Too many pixels read");
        return false;
    }
    return Loaded(*this, path, bytesPerPixel, descriptor);
}

bool IMAGE::LoadUncompressed8BitTGA(const ByteSource& source) {
    const char* path = source.name;
    Stream stream;
    unsigned char descriptor;
    if (!ReadHeader(*this, source, "LoadUncompressed8BitTGA", colourMappedTemplate, true, stream,
                    &descriptor))
        return false;
    Buffer palette = AllocateBuffer(768);
    if (!palette) {
        errorLog.Error("Unable to allocate memory for palette");
        return false;
    }
    // A file that ends early still loads: colour-map entries it lacks are black, and so are
    // the pixels whose index bytes it lacks.
    std::memset(palette.get(), 0, 768);
    stream.Read(palette.get(), 768);

    // One that claims far more pixels than it holds is refused as though the index buffer
    // could not be allocated.
    const std::uint64_t count = std::uint64_t(width) * height;
    Buffer indices;
    if (WithinContents(count, stream.BytesLeft()))
        indices = AllocateBuffer(count);
    if (!indices) {
        errorLog.Error("Unable to allocate memory for indices");
        return false;
    }
    const std::uint64_t got = stream.Read(indices.get(), count);
    stream.Close();

    pixels = AllocateBytes(count * 3);
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for %s", path);
        return false;
    }
    ExpandPalette(palette.get(), 3, indices.get(), got, count, pixels);
    return Loaded(*this, path, 3, descriptor);
}
