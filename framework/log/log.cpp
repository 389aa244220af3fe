#include "log.h"

#include <cstdarg>

LOG errorLog;

namespace {
const char* const logName = "Error Log.txt";

// Opens the log for appending, lets `write` add to it and closes it again; nothing is written
// anywhere when it cannot be opened.
template <typename Write> void Append(std::FILE*& file, Write write) {
    file = std::fopen(logName, "a+");
    if (!file)
        return;
    write(file);
    std::fclose(file);
    file = nullptr;
}

void __attribute__((format(printf, 3, 0)))
Line(std::FILE* out, const char* mark, const char* format, std::va_list args) {
    std::fputs(mark, out);
    std::vfprintf(out, format, args);
    std::fputs("\n", out);
}
} // namespace

bool LOG::Create(const char* fileName) {
    file = std::fopen(fileName, "wb");
    if (!file)
        return false;
    std::fclose(file);
    file = nullptr;
    return true;
}

// Errors are echoed on standard output as well.
void LOG::Error(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Append(file, [&](std::FILE* out) {
        std::va_list echo;
        va_copy(echo, args);
        Line(out, "<!> ", format, args);
        Line(stdout, "<!> ", format, echo);
        std::fflush(stdout);
        va_end(echo);
    });
    va_end(args);
}

void LOG::Info(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Append(file, [&](std::FILE* out) { Line(out, "<-> ", format, args); });
    va_end(args);
}

void LOG::NewLine() {
    Append(file, [](std::FILE* out) { std::fputs("\n", out); });
}

bool LOG::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    return true;
}
