/*
 * Parses the host's version string, then uses it to pick the test, if one is needed, that shows
 * whether the context keeps the fixed-function state.
 */
#include "compatibility.h"

#include "../host/host_table.h"

#include <cstdlib>
#include <cstring>

namespace nvemu {

int HostVersion() {
    const char* version = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_VERSION));
    if (version == nullptr)
        return 0;
    const char* dot = std::strchr(version, '.');
    // atoi stops at the first non-digit, so "2.1.3" gives 2 * 10 + 1 = 21; % 10 keeps the minor
    // from spilling into the major.
    return std::atoi(version) * 10 + (dot != nullptr ? std::atoi(dot + 1) % 10 : 0);
}

bool IsCompatibilityContext() {
    const char* version = reinterpret_cast<const char*>(NVEMU_HOST(glGetString)(GL_VERSION));
    if (version == nullptr || std::strncmp(version, "OpenGL ES", 9) == 0)
        return false;
    const int major = HostVersion() / 10, minor = HostVersion() % 10;
    if (major < 3)
        return true;
    auto getIntegerv = NVEMU_HOST(glGetIntegerv);
    if (major == 3 && minor == 0) {
        GLint flags = 0;
        getIntegerv(GL_CONTEXT_FLAGS, &flags);
        return (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) == 0;
    }
    // 3.1 has no profile mask yet, so the extension list has to tell.
    if (major == 3 && minor == 1) {
        auto getStringi = NVEMU_HOST(glGetStringi);
        GLint count = 0;
        getIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (name != nullptr &&
                std::strcmp(reinterpret_cast<const char*>(name), "GL_ARB_compatibility") == 0)
                return true;
        }
        return false;
    }
    // From 3.2 on the profile mask decides; starting at 0, it reads as not compatible if the query
    // writes nothing.
    GLint mask = 0;
    getIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
}

} // namespace nvemu
