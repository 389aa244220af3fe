#pragma once

// A reader's open view of its ByteSource, one reading context whether the bytes come from a
// file or from memory: the file is opened by Open and closed by Close or the destructor.

#include "byte_source.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace image_io {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

class Stream {
  public:
    File file;
    const unsigned char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;

    // False when the file cannot be opened; memory always opens.
    bool Open(const ByteSource& source);
    void Close();

    // Reads up to count bytes and returns how many arrived.
    std::size_t Read(unsigned char* buffer, std::uint64_t count);
    // The next byte, or EOF at the end.
    int Get();
    // To an offset from the start, which may lie past the end (reads there find nothing), or
    // back from the end, which fails when the stream is shorter than that. False when the
    // stream cannot seek.
    bool Seek(std::uint64_t offset);
    bool SeekFromEnd(std::uint64_t back);
    // Bytes between the position and the end; 0 for a file that has no size (pipes,
    // devices), so that nothing is allocated on the strength of such a stream.
    std::uint64_t BytesLeft() const;
};

} // namespace image_io
