// Makes the wall picture: a 256 x 256 brick wall that tiles seamlessly, written as an uncompressed
// 24-bit TGA (no image ID, origin 0, 0, rows bottom-up). Bricks are mostly flat with a slow
// shading across them, so the light's falloff shows clearly; deterministic, so the committed
// file can be checked against this program.
//
// Usage: make_decal OUTPUT.tga

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const int size = 256;
const int brickWidth = 64;
const int brickHeight = 32;
const int mortar = 4;

uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// In [0, 1).
double Random(uint32_t a, uint32_t b) {
    return (Hash(a, b) & 0xFFFFFF) / 16777216.0;
}

// Smooth noise with a period that divides the picture, so the wall tiles.
double ValueNoise(double x, double y, int cells, uint32_t seed) {
    double fx = x * cells / size, fy = y * cells / size;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto corner = [&](int cx, int cy) {
        return Random(static_cast<uint32_t>((cx % cells + cells) % cells) + seed,
                      static_cast<uint32_t>((cy % cells + cells) % cells));
    };
    double top = corner(x0, y0) * (1 - tx) + corner(x0 + 1, y0) * tx;
    double bottom = corner(x0, y0 + 1) * (1 - tx) + corner(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

int Clamp(double v) {
    int i = static_cast<int>(std::lround(v));
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

struct Rgb {
    int r, g, b;
};

Rgb Texel(int x, int y) {
    int row = y / brickHeight;
    int shift = (row % 2) * (brickWidth / 2);
    int column = ((x + shift) % size) / brickWidth;
    int inX = (x + shift) % brickWidth;
    int inY = y % brickHeight;

    double grain = ValueNoise(x, y, 32, 7) - 0.5;
    if (inX < mortar || inY < mortar) {
        double m = 168 + 14 * grain;
        return {Clamp(m), Clamp(m - 4), Clamp(m - 12)};
    }

    uint32_t brick = static_cast<uint32_t>(row * 16 + (column % (size / brickWidth)));
    double tone = Random(brick, 1);
    double warm = Random(brick, 2);
    // A slow shading across each brick and a soft darkening at its rim.
    double shade = 0.85 + 0.25 * ValueNoise(x, y, 4, 11);
    double rim = std::fmin(std::fmin(inX - mortar, brickWidth - 1 - inX),
                           std::fmin(inY - mortar, brickHeight - 1 - inY));
    double bevel = rim < 3 ? 0.8 + 0.2 * rim / 3 : 1.0;
    double k = shade * bevel * (1 + 0.06 * grain);
    return {Clamp((150 + 50 * tone) * k), Clamp((58 + 30 * warm + 10 * tone) * k),
            Clamp((40 + 20 * warm) * k)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.tga\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> file = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, size & 0xFF, size >> 8, size & 0xFF, size >> 8, 24, 0};
    // The first row in the file is the bottom row of the picture.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            Rgb c = Texel(x, y);
            file.push_back(static_cast<unsigned char>(c.b));
            file.push_back(static_cast<unsigned char>(c.g));
            file.push_back(static_cast<unsigned char>(c.r));
        }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
