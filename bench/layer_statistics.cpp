#include "layer_statistics.h"

#include <dlfcn.h>

// Looked up at run time, so that the benchmark still builds and runs against a layer without it.
std::int64_t LayerCompilations() {
    using Stats = unsigned long (*)(const char*);
    static Stats stats = reinterpret_cast<Stats>(dlsym(RTLD_DEFAULT, "nvemu_stats"));
    if (stats == nullptr)
        return -1;
    return static_cast<std::int64_t>(stats("compilations"));
}
