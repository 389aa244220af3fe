/*
 * Makes chosen calls fail on demand: ShouldFail counts the calls by name and asks FailureRequested
 * whether the WIN32_FAIL environment variable lists this one.
 */
#include "x11_state.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace win32 {

// The knob is a comma-separated list of call names; "Name" fails every call, "Name#N" only the
// N-th one.
bool FailureRequested(const char* knob, const char* api, unsigned callNumber) {
    if (!knob || !api)
        return false;
    const std::string list(knob);
    const size_t apiLength = std::strlen(api);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(start, end - start);
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        if (item.compare(0, apiLength, api) == 0) {
            // A longer name that merely begins with this one leaves a rest without a leading '#',
            // so it does not match.
            const std::string rest = item.substr(apiLength);
            if (rest.empty())
                return true;
            if (rest[0] == '#' && rest.size() > 1) {
                char* parsedEnd = nullptr;
                // For "Name#3" the rest is "#3" and wanted is 3. Trailing characters stop the
                // parse early, and the item is ignored.
                const unsigned long wanted = std::strtoul(rest.c_str() + 1, &parsedEnd, 10);
                if (*parsedEnd == '\0' && wanted == callNumber)
                    return true;
            }
        }
        start = end + 1;
    }
    return false;
}

bool ShouldFail(const char* api) {
    static std::map<std::string, unsigned> calls;
    // Counted from 1 for each name, even while the variable is unset.
    const unsigned callNumber = ++calls[api];
    return FailureRequested(std::getenv("WIN32_FAIL"), api, callNumber);
}

} // namespace win32
