// Replays inputs of the API fuzzer (api_calls.h) in an ordinary build, without libFuzzer:
//
//   nvemu_api_replay [--trace] PATH...
//
// Each PATH is an input file or a folder of them. Prints each finding with its file and exits 1
// if there was one; NVEMU_API_FUZZ_TRACE=1 or --trace prints every call.

#include "api_calls.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Inputs(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    if (!S_ISDIR(info.st_mode))
        return {path};
    std::vector<std::string> files;
    if (DIR* folder = opendir(path.c_str())) {
        while (const dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.')
                files.push_back(path + "/" + entry->d_name);
        closedir(folder);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    bool trace = std::getenv("NVEMU_API_FUZZ_TRACE") != nullptr;
    int runs = 0, findings = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0) {
            trace = true;
            continue;
        }
        const std::vector<std::string> files = Inputs(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "nvemu_api_replay: no input at %s\n", argv[i]);
            return 2;
        }
        for (const std::string& file : files) {
            std::ifstream stream(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                                          std::istreambuf_iterator<char>());
            if (trace)
                std::fprintf(stderr, "== %s\n", file.c_str());
            const std::string finding = api_fuzz::RunCalls(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), trace);
            ++runs;
            if (!finding.empty()) {
                std::printf("%s: %s\n", file.c_str(), finding.c_str());
                ++findings;
            }
        }
    }
    std::printf("%d inputs replayed, %d findings\n", runs, findings);
    return findings == 0 && runs > 0 ? 0 : 1;
}
