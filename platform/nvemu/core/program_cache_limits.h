#pragma once

// The bounds of each program cache (one per stage and context), from the environment:
//   NVEMU_PROGRAM_CACHE_PROGRAMS  programs held at most (default 256)
//   NVEMU_PROGRAM_CACHE_MB        estimated host memory held at most, in MB (default 160)
// 0 turns that bound off; empty is unset. A value that is not a whole number leaves the default,
// with a warning.

#include "program_cache.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace nvemu {

constexpr std::size_t kDefaultCachePrograms = 256;
constexpr std::size_t kDefaultCacheMegabytes = 160;

namespace detail {

// `text` as a whole number of at most `largest`, or false.
inline bool ParseCount(const char* text, std::size_t largest, std::size_t* value) {
    if (text[0] < '0' || text[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed > largest)
        return false;
    *value = static_cast<std::size_t>(parsed);
    return true;
}

} // namespace detail

// The limits the two variables' values give (null when unset); what was wrong with them, if
// anything, is appended to `warnings`, one line each.
inline ProgramCacheLimits ParseProgramCacheLimits(const char* programs, const char* megabytes,
                                                  std::string* warnings) {
    ProgramCacheLimits limits;
    limits.programs = kDefaultCachePrograms;
    limits.bytes = kDefaultCacheMegabytes << 20;
    if (programs != nullptr && *programs != '\0' &&
        !detail::ParseCount(programs, INT_MAX, &limits.programs)) {
        limits.programs = kDefaultCachePrograms;
        *warnings += "nvemu: NVEMU_PROGRAM_CACHE_PROGRAMS=" + std::string(programs) +
                     " is not a number of programs; " + std::to_string(kDefaultCachePrograms) +
                     " kept\n";
    }
    std::size_t mb = 0;
    if (megabytes != nullptr && *megabytes != '\0') {
        if (detail::ParseCount(megabytes, SIZE_MAX >> 20, &mb))
            limits.bytes = mb << 20;
        else
            *warnings += "nvemu: NVEMU_PROGRAM_CACHE_MB=" + std::string(megabytes) +
                         " is not a number of megabytes; " +
                         std::to_string(kDefaultCacheMegabytes) + " kept\n";
    }
    return limits;
}

// The limits for a new context's caches; a warning goes to stderr once per process.
inline ProgramCacheLimits ProgramCacheLimitsFromEnvironment() {
    std::string warnings;
    const ProgramCacheLimits limits =
        ParseProgramCacheLimits(std::getenv("NVEMU_PROGRAM_CACHE_PROGRAMS"),
                                std::getenv("NVEMU_PROGRAM_CACHE_MB"), &warnings);
    static std::atomic<bool> warned{false};
    if (!warnings.empty() && !warned.exchange(true))
        std::fputs(warnings.c_str(), stderr);
    return limits;
}

} // namespace nvemu
