#pragma once

// Uncompressed 24- and 32-bit TGA pictures (the decal, the demo's screenshots) as plain RGB(A).

#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A picture as 8-bit RGB(A) rows, bottom row first, from an uncompressed 24- or 32-bit TGA.
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> bytes; // r, g, b[, a] per pixel

    static Picture ReadTga(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (file.size() < 18 || file[2] != 2)
            throw std::runtime_error("not an uncompressed true-colour TGA: " + path);
        Picture p;
        p.width = file[12] | file[13] << 8;
        p.height = file[14] | file[15] << 8;
        p.channels = file[16] / 8;
        size_t need = 18 + static_cast<size_t>(p.width) * p.height * p.channels;
        if (file.size() < need || (p.channels != 3 && p.channels != 4))
            throw std::runtime_error("short or odd TGA: " + path);
        p.bytes.assign(file.begin() + 18, file.begin() + static_cast<std::ptrdiff_t>(need));
        for (size_t i = 0; i + 2 < p.bytes.size(); i += p.channels)
            std::swap(p.bytes[i], p.bytes[i + 2]); // stored blue first
        return p;
    }

    // Channel c of the pixel at (x, y), y counted from the bottom.
    int At(int x, int y, int c) const {
        return bytes[(static_cast<size_t>(y) * width + x) * channels + c];
    }
};
