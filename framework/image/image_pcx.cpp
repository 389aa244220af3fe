#include "image.h"
#include "image_io.h"

#include "log.h"

#include <GL/gl.h>

#include <cstring>

using namespace image_io;

namespace {

const int paletteMarker = 12;
const std::uint64_t paletteAndMarker = 769;

// Decodes run-length data into size bytes. The end of the file reads as the byte 255, a
// literal; a run that would pass the end of the buffer is cut there, and decoding stops.
void DecodeRuns(Stream& stream, unsigned char* indices, std::uint64_t size) {
    std::uint64_t position = 0;
    while (position < size) {
        int c = stream.Get();
        if (c == EOF) {
            std::memset(indices + position, 255, size - position);
            return;
        }
        if (c <= 191) {
            indices[position++] = static_cast<unsigned char>(c);
            continue;
        }
        int value = stream.Get();
        std::uint64_t count = static_cast<unsigned>(c) & 0x3F;
        if (count > size - position)
            count = size - position;
        std::memset(indices + position, static_cast<unsigned char>(value & 0xFF), count);
        position += count;
    }
}

} // namespace

bool IMAGE::LoadPCX(const ByteSource& source) {
    const char* path = source.name;
    errorLog.Info("Loading %s in LoadPCX()", path);
    bitsPerPixel = 24;
    format = GL_RGB;
    Stream stream;
    if (!stream.Open(source)) {
        errorLog.Error("Unable to open %s", path);
        return false;
    }
    // Header bytes beyond the end of a short file read as 0.
    unsigned char header[128] = {};
    std::size_t got = stream.Read(header, sizeof header);
    if (got < 2 || header[0] != 10 || header[1] != 5) {
        stream.Close();
        errorLog.Error("%s is not a legal .PCX file", path);
        return false;
    }
    const std::int32_t pictureWidth =
        std::int32_t(Little16(header + 8)) - std::int32_t(Little16(header + 4)) + 1;
    const std::int32_t pictureHeight =
        std::int32_t(Little16(header + 10)) - std::int32_t(Little16(header + 6)) + 1;
    width = static_cast<std::uint32_t>(pictureWidth);
    height = static_cast<std::uint32_t>(pictureHeight);
    const std::int64_t pictureSize = std::int64_t(pictureWidth) * pictureHeight;

    // Encoded lines are bytes-per-line long, which for odd widths includes a pad byte that is
    // not part of the picture. A field smaller than the width cannot be right and is ignored.
    const std::uint32_t bytesPerLine = Little16(header + 66);
    const std::uint64_t lineLength = pictureWidth > 0 && bytesPerLine > std::uint32_t(pictureWidth)
                                         ? bytesPerLine
                                         : std::uint32_t(pictureWidth);
    const std::uint64_t decodedSize =
        pictureHeight > 0 ? lineLength * std::uint32_t(pictureHeight) : 0;

    // A negative window fails here, before decoding. So does a window that the file's bytes
    // could not fill: a run of at most 63 bytes takes two, and reading past the end of the
    // file would otherwise fill any size.
    const bool seekable = stream.Seek(128);
    std::uint64_t encoded = seekable ? stream.BytesLeft() : 0;
    Buffer indices;
    if (pictureWidth >= 0 && pictureHeight >= 0 && WithinContents(decodedSize, encoded * 32))
        indices = AllocateBuffer(decodedSize);
    if (!indices) {
        stream.Close();
        // The size is logged at 64 bits, so that windows beyond the range of int show theirs.
        errorLog.Error("Unable to allocate %lld bytes for the image data of %s",
                       static_cast<long long>(pictureSize), path);
        return false;
    }
    if (pictureSize != 0)
        DecodeRuns(stream, indices.get(), decodedSize);

    // A file too short to hold the marker and palette reports the marker as missing (-1).
    int marker = -1;
    if (stream.SeekFromEnd(paletteAndMarker))
        marker = stream.Get();
    if (marker != paletteMarker) {
        stream.Close();
        errorLog.Error("%s is not a legal .PCX file - the palette data has an illegal header, %d",
                       path, marker);
        return false;
    }
    unsigned char palette[768] = {};
    stream.Read(palette, sizeof palette);
    stream.Close();

    const std::uint64_t columns = std::uint32_t(pictureWidth);
    const std::uint64_t rows = std::uint32_t(pictureHeight);
    pixels = AllocateBytes(std::uint64_t(pictureSize) * 3);
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for the expanded data of %s", path);
        return false;
    }
    if (pictureSize != 0) {
        for (std::uint64_t row = 0; row < rows; ++row) {
            const unsigned char* line = indices.get() + (rows - 1 - row) * lineLength;
            unsigned char* out = pixels + row * columns * 3;
            for (std::uint64_t column = 0; column < columns; ++column, out += 3) {
                const unsigned char* entry = palette + 3 * line[column];
                out[0] = entry[0];
                out[1] = entry[1];
                out[2] = entry[2];
            }
        }
    }
    rowLength = columns * 3;
    errorLog.Info("Loaded %s correctly.", path);
    return true;
}
