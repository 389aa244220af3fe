/*
 * Builds a rejection's report, or an empty string once the same one has been logged.
 */
#include "rejection_log.h"

namespace nvemu {

std::string RejectionLog::Report(const char* what, int position, const char* message,
                                 const std::string& text) {
    if (message == nullptr)
        message = "";
    // The key leaves out `what`: position, message and text decide alone.
    if (!log_.First(std::to_string(position) + '\n' + message + '\n' + text))
        return "";
    return std::string("nvemu: the host rejected a generated ") + what + " program at " +
           std::to_string(position) + ": " + message + "\n" + text + "\n";
}

} // namespace nvemu
