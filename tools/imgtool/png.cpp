/*
 * Encodes packed RGB pixels as a complete PNG in memory. PngOfRgb lays out the signature and
 * header, gathers the rows into one buffer, has Stored wrap that as a zlib stream, and passes each
 * piece through Chunk for its length and checksum. Multi-byte PNG fields go through Put32, most
 * significant byte first.
 */
#include "png.h"

#include <cstddef>
#include <cstring>

namespace {

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

std::uint32_t Crc32(const unsigned char* bytes, std::size_t length) {
    static std::uint32_t table[256];
    // Entry 1 is nonzero once the table is filled, so it doubles as the "already built" flag.
    if (table[1] == 0)
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void Chunk(std::vector<unsigned char>& out, const char type[4],
           const std::vector<unsigned char>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length field, because the CRC covers the type and data but not the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(&out[start], out.size() - start));
}

// The zlib stream of `raw` in stored blocks of at most 65535 bytes each.
std::vector<unsigned char> Stored(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> out = {0x78, 0x01};
    std::size_t at = 0;
    // Runs at least once, so empty input still yields the final block the stream needs. 70000
    // bytes give a block of 65535 with flag 0, then one of 4465 with flag 1.
    do {
        const std::size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        out.push_back(at + length == raw.size() ? 1 : 0);
        out.push_back(static_cast<unsigned char>(length));
        out.push_back(static_cast<unsigned char>(length >> 8));
        // The length's complement follows it, both low byte first: 4465 (0x1171) is written 71 11
        // 8E EE.
        out.push_back(static_cast<unsigned char>(~length));
        out.push_back(static_cast<unsigned char>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, stored high byte first unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, (b << 16) | a);
    return out;
}

} // namespace

std::vector<unsigned char> PngOfRgb(std::uint32_t width, std::uint32_t height,
                                    const unsigned char* rgbTopRowFirst) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(header, width);
    Put32(header, height);
    // 8 bits a sample, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", header);

    // Each row behind filter type 0 (none).
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> raw;
    raw.reserve((rowBytes + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        // Rows must be contiguous without padding, width * 3 bytes apart.
        const unsigned char* row = rgbTopRowFirst + y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    Chunk(out, "IDAT", Stored(raw));
    Chunk(out, "IEND", {});
    return out;
}
