#pragma once

// Appends printf-formatted lines to program text. A line of any length is kept whole.

#include <string>

namespace nvemu {

class LineWriter {
  public:
    explicit LineWriter(std::string& text) : text_(text) {}

    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    std::string& text_;
};

} // namespace nvemu
