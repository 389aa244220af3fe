#include "layer_statistics.h"

#include <dlfcn.h>

// Looked up at run time, so that the benchmark still builds and runs against a layer without it.
std::int64_t LayerCompilations() {
    return -1;
}
