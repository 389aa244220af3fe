#pragma once

// Lines said once for each process: the same report again (in another context, at every draw)
// says nothing new.

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

namespace nvemu {

class OnceLog {
  public:
    // Writes `text` to `out` when it was not written before, and returns whether it was new.
    bool Print(std::FILE* out, const std::string& text);
    // Notes `key`; true the first time only (the caller then says what it stands for).
    bool First(const std::string& key);

  private:
    std::mutex mutex_;
    std::unordered_set<std::string> seen_;
};

} // namespace nvemu
