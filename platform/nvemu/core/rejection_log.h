#pragma once

// The host's rejections of the layer's generated programs, each reported once: the same text
// rejected again (in another context, for a reloaded program, at every raster position) says
// nothing new.

#include "once_log.h"

#include <string>

namespace nvemu {

class RejectionLog {
  public:
    // The report of the host's rejection of `text` (a `what` program) at `position` with
    // `message` when it is new; empty when it was reported before.
    std::string Report(const char* what, int position, const char* message,
                       const std::string& text);

  private:
    OnceLog log_;
};

} // namespace nvemu
