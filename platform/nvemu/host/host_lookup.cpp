#include "host_lookup.h"

#include <cstdlib>
#include <cstring>

namespace nvemu {

namespace {

[[noreturn]] void MissingHostFunction() {
    LayerMessage("nvemu: stopping: the program called a GL function the host does not have "
                 "(named above)\n");
    std::abort();
}

bool EndsWith(const char* name, const char* suffix) {
    std::size_t n = std::strlen(name), m = std::strlen(suffix);
    return n >= m && std::strcmp(name + n - m, suffix) == 0;
}

} // namespace

void (*HostProc(const char* name))() {
    if (void (*function)() = ExactHostProc(name))
        return function;
    if (EndsWith(name, "ARB") || EndsWith(name, "EXT"))
        return nullptr;
    for (const char* suffix : {"ARB", "EXT"})
        if (void (*function)() = ExactHostProc((std::string(name) + suffix).c_str()))
            return function;
    return nullptr;
}

void (*MissingHostProc(const char* name))() {
    LayerMessage(std::string("nvemu: the host has no ") + name + ": " + HostProcSearch() + "\n");
    return &MissingHostFunction;
}

void (*HostProcOrTrap(const char* name))() {
    if (void (*function)() = HostProc(name))
        return function;
    return MissingHostProc(name);
}

} // namespace nvemu
