#include "vertex_program_loader.h"

#include "log.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <new>

namespace {

// These two never reach the log: it is the driver's verdict that the log records.
void Say(const char* message) {
    std::fputs(message, stdout);
    std::fflush(stdout);
}

} // namespace

bool LoadNV_vertex_program(const char* filename, GLuint programId) {
    std::ifstream file(filename, std::ios::in | std::ios::binary);
    if (file.fail()) {
        Say("Unable to open vertex program\n");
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
        Say("Unable to allocate space for vertex program text\n");
        return false;
    }

    file.read(text, size);
    file.close();

    glLoadProgramNV(GL_VERTEX_PROGRAM_NV, programId, static_cast<GLsizei>(size),
                    reinterpret_cast<const GLubyte*>(text));
    delete[] text;

    GLint errorPosition = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_NV, &errorPosition);
    if (errorPosition == -1) {
        errorLog.Info("%s loaded correctly", filename);
        return true;
    }
    errorLog.Error("Program error at position %d in %s\n", errorPosition, filename);
    return false;
}
