/*
 * Prints a rejected program once per log, using a mutex-guarded set of failures already seen to
 * drop repeats.
 */
#include "rejection_log.h"

namespace nvemu {

bool RejectionLog::Report(std::FILE* out, const char* what, int position, const char* message,
                          const std::string& text) {
    if (message == nullptr)
        message = "";
    const std::string failure = std::to_string(position) + '\n' + message + '\n' + text;
    {
        // Test and insertion share one lock, so two threads cannot both report it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!seen_.insert(failure).second)
            return false;
    }
    std::fprintf(out, "nvemu: the host rejected a generated %s program at %d: %s\n%s\n", what,
                 position, message, text.c_str());
    return true;
}

} // namespace nvemu
