#include "window.h"

#include "log.h"

#include <GL/gl.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace {
const int screenshotCount = 1000;

// The uncompressed true-colour TGA template; a screenshot reads back through the TGA loader.
const unsigned char tgaHeaderStart[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

enum class Creation { Created, AllTaken, Failed };

// A new file for writing, or null with errno EEXIST when the name is taken. The C runtime of
// Windows (msvcrt) ignores fopen's "x" and would truncate what is there, so it gets the same from
// _open with _O_EXCL.
std::FILE* CreateNewFile(const char* name) {
#ifdef _WIN32
    const int descriptor =
        _open(name, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file)
        _close(descriptor);
    return file;
#else
    return std::fopen(name, "wbx");
#endif
}

// Takes the first free number by creating its file exclusively: a name that exists in any form
// (a file we may not read, a directory, a dangling link) is never opened for writing, so no
// screenshot can truncate or write through something that was already there.
Creation CreateScreenshotFile(char (&name)[16], std::FILE** file) {
    for (int n = 0; n < screenshotCount; ++n) {
        std::snprintf(name, sizeof(name), "screen%03d.tga", n);
        errno = 0;
        *file = CreateNewFile(name);
        if (*file)
            return Creation::Created;
        if (errno != EEXIST)
            return Creation::Failed;
    }
    return Creation::AllTaken;
}

bool ScreenBytes(int width, int height, std::size_t* bytes) {
    if (width < 0 || height < 0)
        return false;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    if (h != 0 && w > SIZE_MAX / 4 / h)
        return false;
    *bytes = w * h * 4;
    return true;
}

struct GLErrorText {
    GLenum error;
    const char* name;
    const char* meaning;
};

// An error not listed here is reported by the first line alone.
const GLErrorText glErrorTexts[] = {
    {GL_INVALID_ENUM, "GL_INVALID_ENUM", "GLenum Argument out of range."},
    {GL_INVALID_VALUE, "GL_INVALID_VALUE", "Numeric Argument out of range."},
    {GL_INVALID_OPERATION, "GL_INVALID_OPERATION", "Invalid Operation in current state."},
    {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW", "Stack Overflow."},
    {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW", "Stack Underflow."},
    {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY", "Out of memory."},
};

const GLErrorText* FindErrorText(GLenum error) {
    for (const GLErrorText& text : glErrorTexts)
        if (text.error == error)
            return &text;
    return nullptr;
}
} // namespace

void WINDOW::SaveScreenshot() {
    char name[16];
    std::FILE* file = nullptr;
    switch (CreateScreenshotFile(name, &file)) {
    case Creation::Created:
        break;
    case Creation::AllTaken:
        errorLog.Error("No space to save screenshot - 0-999 exist");
        return;
    case Creation::Failed:
        // Nowhere to write (a read-only directory, no space left): nothing has been read or
        // allocated yet.
        errorLog.Error("Unable to save screenshot %s: %s", name, std::strerror(errno));
        return;
    }

    errorLog.Info("Saving %s", name);

    std::size_t bytes = 0;
    unsigned char* pixels = nullptr;
    if (ScreenBytes(width, height, &bytes))
        pixels = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (!pixels) {
        errorLog.Error("Unable to allocate memory for screen data");
        // The file was created empty a moment ago by this call; remove it so a failed screenshot
        // leaves nothing behind.
        std::fclose(file);
        std::remove(name);
        return;
    }

    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (std::size_t i = 0; i < bytes; i += 4) {
        const unsigned char red = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = red;
    }

    const unsigned char headerEnd[6] = {static_cast<unsigned char>(width & 0xFF),
                                        static_cast<unsigned char>((width >> 8) & 0xFF),
                                        static_cast<unsigned char>(height & 0xFF),
                                        static_cast<unsigned char>((height >> 8) & 0xFF),
                                        32,
                                        0};
    std::fwrite(tgaHeaderStart, 1, sizeof(tgaHeaderStart), file);
    std::fwrite(headerEnd, 1, sizeof(headerEnd), file);
    std::fwrite(pixels, 1, bytes, file);
    std::fclose(file);

    errorLog.Info("Saved Screenshot: %s", name);
    std::free(pixels);
}

// A frame that keeps failing the same way (a vertex program that did not load) would add three
// lines a frame until the disk is full: the error is logged once, then its count at 10, 100,
// 1000, ... repeats, and once more when another error comes or the window shuts down.
void WINDOW::CheckGLError() {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;

    if (error == lastGLError) {
        ++glErrorRepeats;
        unsigned long power = 10;
        while (power < glErrorRepeats && power <= ULONG_MAX / 10)
            power *= 10;
        if (glErrorRepeats == power)
            LogGLErrorRepeats();
        return;
    }
    LogGLErrorRepeats();
    lastGLError = error;
    glErrorRepeats = 0;
    glErrorRepeatsLogged = 0;

    errorLog.Error("OpenGL Error:");
    if (const GLErrorText* text = FindErrorText(error)) {
        errorLog.Error("\t%s", text->name);
        errorLog.Error("\t%s", text->meaning);
    }
}

void WINDOW::LogGLErrorRepeats() {
    if (glErrorRepeats == glErrorRepeatsLogged)
        return;
    const GLErrorText* text = FindErrorText(lastGLError);
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04X", lastGLError);
    errorLog.Error("OpenGL Error: %s repeated %lu time%s", text ? text->name : code, glErrorRepeats,
                   glErrorRepeats == 1 ? "" : "s");
    glErrorRepeatsLogged = glErrorRepeats;
}
