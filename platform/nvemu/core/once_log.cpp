#include "once_log.h"

namespace nvemu {

bool OnceLog::First(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_.insert(key).second;
}

bool OnceLog::Print(std::FILE* out, const std::string& text) {
    if (!First(text))
        return false;
    std::fputs(text.c_str(), out);
    return true;
}

} // namespace nvemu
