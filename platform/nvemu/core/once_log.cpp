#include "once_log.h"

namespace nvemu {

bool OnceLog::Print(std::FILE* out, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!seen_.insert(text).second)
            return false;
    }
    std::fputs(text.c_str(), out);
    return true;
}

} // namespace nvemu
