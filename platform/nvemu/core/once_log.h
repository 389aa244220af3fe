#pragma once

// Lines said once for each process: the same report again (in another context, at every draw)
// says nothing new.

#include <mutex>
#include <string>
#include <unordered_set>

namespace nvemu {

class OnceLog {
  public:
    // Whether `text` is new: false when it was asked about before.
    bool First(const std::string& text);

  private:
    std::mutex mutex_;
    std::unordered_set<std::string> seen_;
};

} // namespace nvemu
