#pragma once

#include <cstdio>

// The run's text log. Every message opens, appends to and closes the file, so each line is
// on disk when its call returns and no handle is held between calls.
class LOG {
  public:
    std::FILE* file = nullptr;

    ~LOG() { Close(); }

    bool Create(const char* fileName);
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void NewLine();
    bool Close();
};

extern LOG errorLog;
