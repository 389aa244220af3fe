// A host seam for the rejection tests: linked after the layer and ahead of libGL, its
// glProgramStringARB is the one the layer finds as the host's. Programs that read c[95], and the
// layer's raster position program, reach the real host as text it rejects; every other program
// passes unchanged.

#include <dlfcn.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) void
glProgramStringARB(GLenum target, GLenum format, GLsizei len, const void* text) {
    static const auto host =
        reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(dlsym(RTLD_NEXT, "glProgramStringARB"));
    const std::string program(static_cast<const char*>(text), len > 0 ? len : 0);
    const bool rejected = program.find("c[95]") != std::string::npos ||
                          program.find("{2, 2, 2, 1}") != std::string::npos;
    const std::string broken = program.substr(0, program.find('\n') + 1) + "NOT AN INSTRUCTION;\n";
    const std::string& sent = rejected ? broken : program;
    host(target, format, static_cast<GLsizei>(sent.size()), sent.data());
}
