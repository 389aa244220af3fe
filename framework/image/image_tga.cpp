#include "image.h"
#include "image_io.h"

#include "log.h"

#include <GL/gl.h>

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

// The header steps every TGA reader shares. Returns the open file positioned after the
// 18-byte header, or null once the failure has been logged.
File ReadHeader(IMAGE& image, const char* path, const char* reader, const unsigned char* expected,
                bool colourMapped) {
    errorLog.Info("Loading %s in %s()", path, reader);
    File file = OpenForReading(path);
    if (!file) {
        errorLog.Error("%s does not exist.", path);
        return nullptr;
    }
    unsigned char header[18];
    if (std::fread(header, 1, 12, file.get()) != 12 || std::memcmp(header, expected, 12) != 0 ||
        std::fread(header + 12, 1, 6, file.get()) != 6) {
        file.reset();
        errorLog.Error("Could not load %s correctly, general failure.", path);
        return nullptr;
    }
    image.width = Little16(header + 12);
    image.height = Little16(header + 14);
    image.bitsPerPixel = header[16];
    bool depthAllowed = colourMapped ? image.bitsPerPixel == 8
                                     : image.bitsPerPixel == 24 || image.bitsPerPixel == 32;
    if (image.width == 0 || image.height == 0 || !depthAllowed) {
        file.reset();
        errorLog.Error(colourMapped ? colourMappedDepthMessage : trueColourDepthMessage, path);
        return nullptr;
    }
    image.format = image.bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    return file;
}

enum class Packets { complete, noHeader, shortPixel, tooMany };

// Decodes run-length packets until count pixels have been produced. With a null target the
// packets are only walked, which tells a file that cannot fill its picture how it ends
// without allocating the picture first.
Packets DecodePackets(std::FILE* file, unsigned char* target, std::uint64_t count,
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
        int header = std::fgetc(file);
        if (header == EOF)
            return Packets::noHeader;
        if (header < 128) {
            for (int i = 0; i <= header; ++i) {
                if (std::fread(scratch, 1, bytesPerPixel, file) != bytesPerPixel)
                    return Packets::shortPixel;
                if (decoded == count)
                    return Packets::tooMany;
                store();
            }
        } else {
            if (std::fread(scratch, 1, bytesPerPixel, file) != bytesPerPixel)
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

bool IMAGE::LoadTGA(const char* path) {
    unsigned char header[12];
    std::size_t got;
    {
        File file = OpenForReading(path);
        if (!file) {
            errorLog.Error("%s does not exist", path);
            return false;
        }
        got = std::fread(header, 1, sizeof header, file.get());
    }
    if (got == sizeof header) {
        if (std::memcmp(header, uncompressedTemplate, 12) == 0)
            return LoadUncompressedTGA(path);
        if (std::memcmp(header, compressedTemplate, 12) == 0)
            return LoadCompressedTGA(path);
        if (std::memcmp(header, colourMappedTemplate, 12) == 0)
            return LoadUncompressed8BitTGA(path);
    }
    errorLog.Error("%s is not a recognised type of TGA", path);
    return false;
}

bool IMAGE::LoadUncompressedTGA(const char* path) {
    File file = ReadHeader(*this, path, "LoadUncompressedTGA", uncompressedTemplate, false);
    if (!file)
        return false;
    const unsigned bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t size = std::uint64_t(width) * height * bytesPerPixel;
    // A file too short for its pixels would fail the read below anyway; finding out before
    // allocating keeps a small file from costing the memory its header claims.
    if (size > BytesLeft(file.get())) {
        errorLog.Error("Could not read %s image data", path);
        return false;
    }
    pixels = AllocateBytes(size);
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for %s image", path);
        return false;
    }
    if (ReadUpTo(file.get(), pixels, size) != size) {
        delete[] pixels;
        pixels = nullptr;
        errorLog.Error("Could not read %s image data", path);
        return false;
    }
    file.reset();
    for (std::uint64_t i = 0; i < size; i += bytesPerPixel) {
        unsigned char blue = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = blue;
    }
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}

bool IMAGE::LoadCompressedTGA(const char* path) {
    File file = ReadHeader(*this, path, "LoadCompressedTGA", compressedTemplate, false);
    if (!file)
        return false;
    const unsigned bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t count = std::uint64_t(width) * height;
    // No packet yields more than 128 pixels, and each needs a header byte and one pixel. A
    // file too short to fill its picture is walked without one: it fails just as it would
    // with the picture allocated, and costs no memory.
    const std::uint64_t mostPixels = BytesLeft(file.get()) / (1 + bytesPerPixel) * 128;
    if (count <= mostPixels) {
        pixels = AllocateBytes(count * bytesPerPixel);
        if (!pixels) {
            errorLog.Error("Unable to allocate memory for %s image", path);
            return false;
        }
    }
    Packets result = DecodePackets(file.get(), pixels, count, bytesPerPixel);
    file.reset();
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
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}

bool IMAGE::LoadUncompressed8BitTGA(const char* path) {
    File file = ReadHeader(*this, path, "LoadUncompressed8BitTGA", colourMappedTemplate, true);
    if (!file)
        return false;
    Buffer palette = AllocateBuffer(768);
    if (!palette) {
        errorLog.Error("Unable to allocate memory for palette");
        return false;
    }
    // A file that ends early still loads: colour-map entries it lacks are black, and so are
    // the pixels whose index bytes it lacks.
    std::memset(palette.get(), 0, 768);
    ReadUpTo(file.get(), palette.get(), 768);

    // One that claims far more pixels than it holds is refused as though the index buffer
    // could not be allocated.
    const std::uint64_t count = std::uint64_t(width) * height;
    Buffer indices;
    if (WithinContents(count, BytesLeft(file.get())))
        indices = AllocateBuffer(count);
    if (!indices) {
        errorLog.Error("Unable to allocate memory for indices");
        return false;
    }
    const std::uint64_t got = ReadUpTo(file.get(), indices.get(), count);
    file.reset();

    pixels = AllocateBytes(count * 3);
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for %s", path);
        return false;
    }
    ExpandPalette(palette.get(), 3, indices.get(), got, count, pixels);
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}
