/*
 * Serves reads, seeks and size queries from either a stdio file or a block of memory. Open picks
 * the source, and the reading methods then branch on whether file is set. The data, size and
 * position fields matter only while file is null, since an open file keeps its offset in the FILE
 * itself.
 */
#include "stream.h"

#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace image_io {

bool Stream::Open(const ByteSource& source) {
    if (source.inMemory) {
        data = source.data;
        // Null data counts as empty, so Read and Get never dereference it.
        size = source.data ? source.size : 0;
        position = 0;
        return true;
    }
    file.reset(std::fopen(source.name, "rb"));
    return file != nullptr;
}

void Stream::Close() {
    file.reset();
    data = nullptr;
    size = 0;
    position = 0;
}

std::size_t Stream::Read(unsigned char* buffer, std::uint64_t count) {
    if (!file) {
        // A position past the end gives 0 instead of a wrapped difference. With size 10, position
        // 8 and count 5, got is 2.
        const std::uint64_t available = position < size ? size - position : 0;
        const std::size_t got = static_cast<std::size_t>(count < available ? count : available);
        if (got)
            std::memcpy(buffer, data + position, got);
        position += got;
        return got;
    }
    std::size_t total = 0;
    // fread may deliver less than asked, so repeat until a call brings nothing.
    while (total < count) {
        std::size_t got =
            std::fread(buffer + total, 1, static_cast<std::size_t>(count - total), file.get());
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

int Stream::Get() {
    if (file)
        return std::fgetc(file.get());
    return position < size ? data[position++] : EOF;
}

bool Stream::Seek(std::uint64_t offset) {
    // fseek takes a long, so larger offsets are refused, not narrowed.
    if (file)
        return offset <= LONG_MAX &&
               std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) == 0;
    position = offset;
    return true;
}

bool Stream::SeekFromEnd(std::uint64_t back) {
    if (file)
        return back <= LONG_MAX && std::fseek(file.get(), -static_cast<long>(back), SEEK_END) == 0;
    if (back > size)
        return false;
    position = size - back;
    return true;
}

std::uint64_t Stream::BytesLeft() const {
    if (!file)
        return position < size ? size - position : 0;
    struct stat info;
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    long at = std::ftell(file.get());
    // Returning here at or past the end keeps the unsigned subtraction from wrapping.
    if (at < 0 || static_cast<std::uint64_t>(at) >= std::uint64_t(info.st_size))
        return 0;
    return std::uint64_t(info.st_size) - std::uint64_t(at);
}

} // namespace image_io
