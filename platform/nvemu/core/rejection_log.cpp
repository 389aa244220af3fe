#include "rejection_log.h"

namespace nvemu {

bool RejectionLog::Report(std::FILE* out, const char* what, int position, const char* message,
                          const std::string& text) {
    return log_.Print(out, std::string("nvemu: the host rejected a generated ") + what +
                               " program at " + std::to_string(position) + ": " +
                               (message != nullptr ? message : "") + "\n" + text + "\n");
}

} // namespace nvemu
