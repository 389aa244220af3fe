#pragma once

#include <cstdint>

// Host program compilations the extension layer has issued so far in this process, read through
// the layer's statistics hook; -1 when the layer offers none.
std::int64_t LayerCompilations();
