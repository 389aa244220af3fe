#pragma once

// Whether `name` is one of the space-separated names of an extension string; false for none.

#include <cstring>

inline bool ExtensionListed(const char* list, const char* name) {
    if (list == nullptr)
        return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}
