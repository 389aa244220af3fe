#pragma once

// The process's resident set, as the kernel counts it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

// VmRSS in whole megabytes; -1 where /proc cannot say.
inline long ResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kilobytes = std::atol(line + 6);
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}
