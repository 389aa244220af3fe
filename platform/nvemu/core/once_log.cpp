/*
 * One locked insertion both tests and records, so racing callers get a single true.
 */
#include "once_log.h"

namespace nvemu {

bool OnceLog::First(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.insert(text).second;
}

} // namespace nvemu
