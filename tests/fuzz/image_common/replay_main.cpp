// Replays fuzz corpora through the same body as the fuzz targets, built with the memory
// sanitizer by scripts/fuzz_images.sh, so that a picture with uninitialised bytes is
// reported. Usage: image_replay KIND DIRECTORY...  (KIND is tga, bmp or pcx)

#include "image_fuzz.h"

#include <dirent.h>

namespace {

const int mostFiles = 20000;
char paths[mostFiles][1024];
std::uint8_t input[1 << 20];

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] != '/') {
            std::fprintf(stderr, "image_replay: %s: give directories as absolute paths\n", argv[i]);
            return 2;
        }
        DIR* directory = opendir(argv[i]);
        if (!directory)
            continue;
        while (dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.' && count < mostFiles)
                std::snprintf(paths[count++], sizeof paths[0], "%s/%s", argv[i], entry->d_name);
        closedir(directory);
    }
    image_fuzz::EnterScratchDirectory();
    int replayed = 0;
    for (int i = 0; i < count; ++i) {
        std::FILE* file = std::fopen(paths[i], "rb");
        if (!file)
            continue;
        std::size_t size = std::fread(input, 1, sizeof input, file);
        std::fclose(file);
        image_fuzz::Run(input, size, argv[1]);
        ++replayed;
    }
    std::fprintf(stderr, "image_replay: %d %s files replayed\n", replayed, argv[1]);
    return 0;
}
