#pragma once

#include <cstddef>

// Where a reader takes its bytes from: the file at a path, or a block of memory that the
// caller keeps alive for the call. The name is what the log lines show and, for Load, what
// chooses the reader by its ending; for a file it is also the path that is opened.
class ByteSource {
  public:
    const char* name = nullptr;
    bool inMemory = false;
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    // Implicit, so that every reader still takes a path as it always has.
    ByteSource(const char* path) : name(path) {}
    ByteSource(const char* name, const unsigned char* data, std::size_t size)
        : name(name), inMemory(true), data(data), size(size) {}
};
