#pragma once

// The layer's settings: environment variables read when a context is first made current (and
// by glXGetProcAddress before any is). A value the layer does not understand is ignored, and
// said so in `problems`, one line each, for the caller to print once.

#include "program_cache.h"

#include <string>
#include <string_view>
#include <vector>

namespace nvemu {

struct Settings {
    // NVEMU_HIDE_EXTENSIONS: names as given (with or without GL_, any case); "all" sets
    // hideEmulated instead.
    std::vector<std::string> hidden;
    bool hideEmulated = false;
    // NVEMU_MAX_TEXTURE_UNITS: the most texture units reported, 0 for the host's count.
    int maxTextureUnits = 0;
    // NVEMU_NO_LIST_REBASE turns the glCallLists re-expression off.
    bool listRebase = true;
    // NVEMU_NO_TEXT_BATCH turns off drawing a string of glyph lists as one batch.
    bool textBatch = true;
    // NVEMU_VERBOSE (nvemu-run -v): each context's extensions and why, on stderr.
    bool verbose = false;
    // NVEMU_PROGRAM_CACHE_PROGRAMS and NVEMU_PROGRAM_CACHE_MB: each stage's cache bounds (0 none).
    ProgramCacheLimits programCache{256, std::size_t{160} << 20};
    std::vector<std::string> problems;
};

// The settings from `lookup` (std::getenv, or a test's table).
Settings ReadSettings(const char* (*lookup)(const char* name));

// Whether `extension` (as the extension string spells it) is one of the names in `hidden`: the
// GL_ prefix is optional and case does not matter (no two extensions differ only there).
bool NamedIn(const std::vector<std::string>& hidden, std::string_view extension);

// The names of NVEMU_HIDE_EXTENSIONS that name no extension of `host` (the host's
// space-separated string) nor one of `emulated` (those the layer can emulate): a mistyped name
// hides nothing.
std::vector<std::string> UnknownNames(const Settings& settings, std::string_view host,
                                      const std::vector<const char*>& emulated);

// Whether NVEMU_HIDE_EXTENSIONS hides `extension`; `emulated` says whether the layer emulates it,
// which "all" hides.
bool Hides(const Settings& settings, std::string_view extension, bool emulated);

} // namespace nvemu
