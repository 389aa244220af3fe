// The host on Linux: GL and GLX functions from the libraries after the layer in the search order
// (or the host's own by name), messages on standard error.

#include "host_lookup.h"

#include <dlfcn.h>

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>

namespace nvemu {

namespace {

// The host libraries to take functions from when nothing after the layer in the search order
// has them: a program that loads libGL itself with RTLD_LOCAL leaves it out of the global scope.
const char* const kHostLibraries[] = {"libGL.so.1", "libOpenGL.so.0", "libGLX.so.0"};

bool InLayer(const void* symbol) {
    Dl_info found{}, self{};
    return dladdr(symbol, &found) != 0 && dladdr(reinterpret_cast<void*>(&InLayer), &self) != 0 &&
           found.dli_fbase == self.dli_fbase;
}

void* FromLibrary(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    // A handle whose search starts with the layer (our launcher's libGL.so.1) gives our own.
    void* symbol = dlsym(handle, name);
    return symbol != nullptr && !InLayer(symbol) ? symbol : nullptr;
}

// NVEMU_HOST_GL names the host's library in place of the usual names.
void* FromHostLibraries(const char* name) {
    if (const char* library = std::getenv("NVEMU_HOST_GL"))
        return FromLibrary(library, name);
    for (const char* library : kHostLibraries)
        if (void* symbol = FromLibrary(library, name))
            return symbol;
    return nullptr;
}

void* HostSymbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    return symbol != nullptr ? symbol : FromHostLibraries(name);
}

} // namespace

void (*ExactHostProc(const char* name))() {
    if (void* symbol = HostSymbol(name))
        return reinterpret_cast<void (*)()>(symbol);
    using GetProc = __GLXextFuncPtr (*)(const GLubyte*);
    static const GetProc hostGetProc =
        reinterpret_cast<GetProc>(HostSymbol("glXGetProcAddressARB"));
    if (hostGetProc == nullptr)
        return nullptr;
    return hostGetProc(reinterpret_cast<const GLubyte*>(name));
}

std::string HostProcSearch() {
    const char* library = std::getenv("NVEMU_HOST_GL");
    std::string tried = library != nullptr ? library : "libGL.so.1, libOpenGL.so.0, libGLX.so.0";
    return "not after the layer in the search order, not in " + tried +
           ", not through the host's glXGetProcAddressARB";
}

void LayerMessage(const std::string& text) {
    std::fputs(text.c_str(), stderr);
}

} // namespace nvemu
