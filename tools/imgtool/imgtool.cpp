// imgtool: inspects a picture through the demo's own image readers, or turns it into the
// uncompressed 32-bit TGA that the demo reads as a decal.

#include "image.h"
#include "png.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char* const usage =
    "usage: imgtool info FILE\n"
    "       imgtool totga IN OUT\n"
    "       imgtool topng IN OUT\n"
    "\n"
    "Reads a picture with the demo's image readers, which are chosen by the last three\n"
    "characters of the name: tga, bmp or pcx, all upper or all lower case.\n"
    "\n"
    "  info   prints the record the readers filled: width, height, bits per pixel, format\n"
    "         and the size of the pixel data in bytes.\n"
    "  totga  writes the picture to OUT as an uncompressed 32-bit TGA, bottom row first, each\n"
    "         pixel blue, green, red, alpha: the layout of the demo's screenshots, which the\n"
    "         demo reads as decal.tga. RGB pictures get alpha 255; the pad bytes and pad\n"
    "         pixels that BMP rows carry are dropped, so OUT is exactly width x height.\n"
    "  topng  writes the picture's colours to OUT as a PNG, top row first, without alpha: the\n"
    "         way to look at a screenshot, whose rows are stored bottom-up and whose alpha\n"
    "         the frame leaves at 0 (a viewer that honours both shows it upside down and\n"
    "         transparent). The data is stored uncompressed, byte for byte the same for the\n"
    "         same picture.\n"
    "\n"
    "The readers append to \"Error Log.txt\" in the working directory. imgtool runs them in\n"
    "a temporary directory of its own (under $TMPDIR, else /tmp; on Windows the user's\n"
    "temporary folder) and removes it afterwards, so no log is left behind; a relative path is\n"
    "made absolute first, so the readers' error lines, which still appear on standard output,\n"
    "name the file by its absolute path.\n"
    "\n"
    "Exit status: 0 on success, 1 when the picture cannot be read or OUT cannot be written,\n"
    "2 on a usage error.\n";

// Runs Load with the working directory moved to a private temporary directory, so the log
// the readers write goes there and is removed with it.
bool LoadAside(IMAGE& image, const char* path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path home = fs::current_path(error);
    // Resolved before the directory changes, since a relative path would afterwards be looked up
    // in the scratch directory.
    const std::string absolute = error ? std::string(path) : fs::absolute(path, error).string();
    fs::path scratch;
    // Without a known home there would be no way back, so no scratch directory is made and the
    // load runs in place.
    if (!home.empty()) {
        const fs::path base = fs::temp_directory_path(error);
        // A name nobody holds yet: create_directory is false for one that exists already.
        std::random_device seed;
        // A name already taken gives false without an error and leads to another try. A real
        // error, such as a base that cannot be written, ends the loop at once, and so do 100 taken
        // names.
        for (int attempt = 0; !error && scratch.empty() && attempt < 100; ++attempt) {
            fs::path candidate = base / ("imgtool." + std::to_string(seed()));
            if (fs::create_directory(candidate, error))
                scratch = candidate;
        }
    }
    // The comma runs the directory change first and then tests the error it left. On either
    // failure the working directory is still the caller's, so the path can be used below as it was
    // given.
    if (scratch.empty() || (fs::current_path(scratch, error), error)) {
        std::fprintf(stderr, "imgtool: no temporary directory, the log goes to the working "
                             "directory\n");
        if (!scratch.empty())
            fs::remove(scratch, error);
        return image.Load(path);
    }
    bool loaded = image.Load(absolute.c_str());
    // Going back comes before the removal because Windows refuses to remove a process's current
    // directory. It also matters to the callers, which open OUT by its given, possibly relative,
    // name after this returns.
    fs::current_path(home, error);
    if (error)
        std::fprintf(stderr, "imgtool: cannot return to the working directory\n");
    // The log goes first, as fs::remove deletes a directory only when it is empty. Errors here are
    // dropped: the result tells only whether the picture loaded.
    fs::remove(scratch / "Error Log.txt", error);
    fs::remove(scratch, error);
    return loaded;
}

const char* FormatName(std::uint32_t format) {
    if (format == GL_RGB)
        return "GL_RGB";
    if (format == GL_RGBA)
        return "GL_RGBA";
    return "none";
}

// Calls LoadAside directly, not LoadPicture, so a picture with no pixels is still described
// instead of refused. The byte count is rowLength times height and so includes any padding in the
// rows.
int Info(const char* path) {
    IMAGE image;
    if (!LoadAside(image, path))
        return 1;
    std::printf("width: %u\nheight: %u\nbits per pixel: %u\nformat: %s (%u)\nbytes: %llu\n",
                image.width, image.height, image.bitsPerPixel, FormatName(image.format),
                image.format, static_cast<unsigned long long>(image.rowLength * image.height));
    return 0;
}

// IN through the readers; false, said on standard error, when there is no picture to write.
bool LoadPicture(IMAGE& image, const char* in, const char* container) {
    if (!LoadAside(image, in))
        return false;
    // The writers take the address of the first pixel in their output buffers, an element that a
    // picture without width or height would not have.
    if (image.width == 0 || image.height == 0 || !image.pixels) {
        std::fprintf(stderr, "imgtool: %s holds an empty picture, which %s cannot hold\n", in,
                     container);
        return false;
    }
    return true;
}

// Returns the exit status that main passes on. The file is closed even after a short write, and
// the close counts as well: buffered bytes may reach the disk only then, so a full disk can first
// show there.
int WriteAll(const char* out, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(out, "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::fprintf(stderr, "imgtool: cannot write %s: %s\n", out, std::strerror(errno));
        return 1;
    }
    return 0;
}

int ToTga(const char* in, const char* out) {
    IMAGE image;
    if (!LoadPicture(image, in, "a TGA"))
        return 1;
    // The header keeps each dimension in two bytes, low byte first, so 65535 is the most it can
    // say. A width of 640 is stored as 128 and 2, since 2 * 256 + 128 = 640.
    if (image.width > 65535 || image.height > 65535) {
        std::fprintf(stderr, "imgtool: %s is %u x %u, larger than a TGA can hold\n", in,
                     image.width, image.height);
        return 1;
    }
    const unsigned bytesPerPixel = image.format == GL_RGBA ? 4 : 3;
    // The cast makes the product a size_t before it can overflow 32 bits: 40000 x 40000 pixels
    // need 6.4 billion bytes. The vector starts zeroed, so header bytes not set below stay 0: no
    // identification text, no colour map, and an origin at the bottom left.
    std::vector<unsigned char> tga(18 + std::size_t(image.width) * image.height * 4);
    tga[2] = 2;
    tga[12] = image.width & 0xFF;
    tga[13] = image.width >> 8;
    tga[14] = image.height & 0xFF;
    tga[15] = image.height >> 8;
    tga[16] = 32;
    unsigned char* pixel = &tga[18];
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Each row starts from rowLength, not from where the last one ended, which skips the
        // padding. With 3 RGB pixels in a 12-byte row, 9 bytes are read and 3 passed over. The
        // rows keep their order, as both sides run bottom-up.
        const unsigned char* source = image.pixels + y * image.rowLength;
        for (std::uint32_t x = 0; x < image.width; ++x, source += bytesPerPixel, pixel += 4) {
            pixel[0] = source[2];
            pixel[1] = source[1];
            pixel[2] = source[0];
            pixel[3] = bytesPerPixel == 4 ? source[3] : 255;
        }
    }
    return WriteAll(out, tga);
}

int ToPng(const char* in, const char* out) {
    IMAGE image;
    if (!LoadPicture(image, in, "a PNG"))
        return 1;
    const unsigned bytesPerPixel = image.format == GL_RGBA ? 4 : 3;
    std::vector<unsigned char> rgb(std::size_t(image.width) * image.height * 3);
    // Row y of the PNG comes from row height - 1 - y of the record: at a height of 480, row 0
    // reads row 479 and row 479 reads row 0.
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // The record's rows run bottom-up.
        const unsigned char* source =
            image.pixels + std::size_t(image.height - 1 - y) * image.rowLength;
        unsigned char* target = &rgb[std::size_t(y) * image.width * 3];
        // Three bytes are copied per pixel while source moves by three or four, so an RGBA
        // picture's alpha is stepped over. The target rows are packed without padding.
        for (std::uint32_t x = 0; x < image.width; ++x, source += bytesPerPixel, target += 3)
            std::memcpy(target, source, 3);
    }
    return WriteAll(out, PngOfRgb(image.width, image.height, rgb.data()));
}

} // namespace

// Each command needs its exact argument count, and anything else falls through to the usage text.
// Help counts only as the sole argument: "imgtool --help" prints to standard output and returns 0,
// while "imgtool info" without a file prints to standard error and returns 2.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0)
        return Info(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "totga") == 0)
        return ToTga(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "topng") == 0)
        return ToPng(argv[2], argv[3]);
    std::fputs(usage,
               argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)
                   ? stdout
                   : stderr);
    return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)
               ? 0
               : 2;
}
