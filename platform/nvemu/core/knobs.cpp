/*
 * Reads an environment switch, for which even "00" or "no" counts as set.
 */
#include "knobs.h"

#include <cstdlib>
#include <cstring>

namespace nvemu {

bool SwitchedOff(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace nvemu
