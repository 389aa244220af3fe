#include "writer.h"

#include <cstdarg>
#include <cstdio>

namespace nvemu {

void LineWriter::Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const size_t start = text_.size();
        // vsnprintf writes the terminator too; it lands in the string's own spare byte.
        text_.resize(start + static_cast<size_t>(length));
        std::vsnprintf(&text_[start], static_cast<size_t>(length) + 1, format, again);
    }
    va_end(again);
    text_ += '\n';
}

} // namespace nvemu
