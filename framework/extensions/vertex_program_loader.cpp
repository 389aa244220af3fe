#include "vertex_program_loader.h"

#include "log.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace {

// Where a byte offset falls in the text, for a reader: line and column from 1, and that line
// without its line end, control characters shown as '?' (a text may hold any bytes).
struct Place {
    long line = 1;
    long column = 1;
    std::string text;
};

Place PlaceOf(const char* text, std::size_t size, std::size_t offset) {
    Place place;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < size; ++i) {
        if (text[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    place.column = static_cast<long>(offset - lineStart) + 1;
    for (std::size_t i = lineStart; i < size && text[i] != '\n'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && (i + 1 == size || text[i + 1] == '\n'))
            break;
        place.text += c < 0x20 && c != '\t' ? '?' : static_cast<char>(c);
    }
    return place;
}

} // namespace

bool LoadNV_vertex_program(const char* filename, GLuint programId) {
    std::ifstream file(filename, std::ios::in | std::ios::binary);
    if (file.fail()) {
        // The message as it always read, then its cause on a line of its own.
        const int cause = errno;
        errorLog.Error("Unable to open vertex program");
        errorLog.Error("%s: %s", filename, std::strerror(cause));
        return false;
    }

    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);

    // A position of -1 (a stream that cannot seek) or one beyond what GLsizei holds cannot size
    // the buffer; both are reported as a buffer that could not be had.
    char* text = nullptr;
    if (size >= 0 && size <= std::numeric_limits<GLsizei>::max())
        text = new (std::nothrow) char[static_cast<std::size_t>(size)];
    if (!text) {
        errorLog.Error("Unable to allocate space for vertex program text");
        return false;
    }

    file.read(text, size);
    file.close();

    glLoadProgramNV(GL_VERTEX_PROGRAM_NV, programId, static_cast<GLsizei>(size),
                    reinterpret_cast<const GLubyte*>(text));

    GLint errorPosition = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &errorPosition);
    if (errorPosition == -1) {
        delete[] text;
        errorLog.Info("%s loaded correctly", filename);
        return true;
    }
    errorLog.Error("Program error at position %d in %s\n", errorPosition, filename);
    // A position beyond the text is the driver's own; only one inside it (or at its end) has a
    // line to show.
    const std::size_t length = static_cast<std::size_t>(size);
    if (errorPosition >= 0 && static_cast<std::size_t>(errorPosition) <= length) {
        const Place place = PlaceOf(text, length, static_cast<std::size_t>(errorPosition));
        if (place.text.empty())
            errorLog.Error("Program error at line %ld, column %ld in %s", place.line, place.column,
                           filename);
        else
            errorLog.Error("Program error at line %ld, column %ld in %s: %s", place.line,
                           place.column, filename, place.text.c_str());
    }
    delete[] text;
    return false;
}
