#include "rejection_log.h"

namespace nvemu {

std::string RejectionLog::Report(const char* what, int position, const char* message,
                                 const std::string& text) {
    if (message == nullptr)
        message = "";
    const std::string failure = std::to_string(position) + '\n' + message + '\n' + text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!seen_.insert(failure).second)
            return "";
    }
    return std::string("nvemu: the host rejected a generated ") + what + " program at " +
           std::to_string(position) + ": " + message + "\n" + text + "\n";
}

} // namespace nvemu
