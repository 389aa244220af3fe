#include "log.h"

#include <cstdarg>

LOG errorLog;

namespace {
const char* const logName = "Error Log.txt";
}

bool LOG::Create(const char* fileName) {
    file = std::fopen(fileName, "wb");
    if (!file)
        return false;
    std::fclose(file);
    file = nullptr;
    return true;
}

void LOG::Error(const char* format, ...) {
    file = std::fopen(logName, "a+");
    if (!file)
        return;
    std::va_list args;
    va_start(args, format);
    std::va_list echo;
    va_copy(echo, args);
    std::fputs("<!> ", file);
    std::vfprintf(file, format, args);
    std::fputs("\n", file);
    std::fputs("<!> ", stdout);
    std::vfprintf(stdout, format, echo);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    va_end(echo);
    va_end(args);
    std::fclose(file);
    file = nullptr;
}

void LOG::Info(const char* format, ...) {
    file = std::fopen(logName, "a+");
    if (!file)
        return;
    std::va_list args;
    va_start(args, format);
    std::fputs("<-> ", file);
    std::vfprintf(file, format, args);
    std::fputs("\n", file);
    va_end(args);
    std::fclose(file);
    file = nullptr;
}

void LOG::NewLine() {
    file = std::fopen(logName, "a+");
    if (!file)
        return;
    std::fputs("\n", file);
    std::fclose(file);
    file = nullptr;
}

bool LOG::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    return true;
}
