#include "extensions.h"

#include "log.h"

#include <windows.h>

#include <cstring>

bool ARB_multitexture_supported = false;
bool EXT_texture3D_supported = false;
bool EXT_texture_edge_clamp_supported = false;
bool NV_register_combiners_supported = false;
bool NV_texture_shader_supported = false;
bool NV_vertex_program_supported = false;

#define EXTENSIONS_DEFINE_ENTRY_POINT(type, name) EXTENSIONS_OWN type name = nullptr;
ARB_MULTITEXTURE_ENTRY_POINTS(EXTENSIONS_DEFINE_ENTRY_POINT)
EXT_TEXTURE3D_ENTRY_POINTS(EXTENSIONS_DEFINE_ENTRY_POINT)
NV_REGISTER_COMBINERS_ENTRY_POINTS(EXTENSIONS_DEFINE_ENTRY_POINT)
NV_VERTEX_PROGRAM_ENTRY_POINTS(EXTENSIONS_DEFINE_ENTRY_POINT)
#undef EXTENSIONS_DEFINE_ENTRY_POINT

// The addresses are stored as returned; the extension string alone decides support.
#define EXTENSIONS_FETCH_ENTRY_POINT(type, name)                                                   \
    name = reinterpret_cast<type>(reinterpret_cast<void (*)()>(wglGetProcAddress(#name)));

namespace {

// Sets the flag when the name is a whole token of the extension string. A name that merely
// begins another (GL_NV_texture_shader in GL_NV_texture_shader2) must not count, hence the length
// test before the comparison. The string is read anew each time: it belongs to the current context.
void FindExtension(const char* name, bool& flag) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions)
        return;
    const std::size_t nameLength = std::strlen(name);
    const char* end = extensions + std::strlen(extensions);
    for (const char* p = extensions; p < end;) {
        const std::size_t n = std::strcspn(p, " ");
        if (n == nameLength && std::strncmp(p, name, n) == 0)
            flag = true;
        p += n + 1;
    }
}

bool Report(bool supported, const char* extension) {
    if (supported)
        errorLog.Info("%s supported!", extension);
    else
        errorLog.Error("%s unsupported!", extension);
    return supported;
}

// Looks `name` up and logs the result; when the extension is there, `fetch` takes its entry
// points. The log names it without its GL_ prefix.
bool SetUp(const char* name, bool& flag, void (*fetch)() = nullptr) {
    FindExtension(name, flag);
    if (!Report(flag, name + 3))
        return false;
    if (fetch)
        fetch();
    return true;
}

} // namespace

bool SetUpARB_multitexture() {
    return SetUp("GL_ARB_multitexture", ARB_multitexture_supported,
                 [] { ARB_MULTITEXTURE_ENTRY_POINTS(EXTENSIONS_FETCH_ENTRY_POINT) });
}

bool SetUpEXT_texture3D() {
    return SetUp("GL_EXT_texture3D", EXT_texture3D_supported,
                 [] { EXT_TEXTURE3D_ENTRY_POINTS(EXTENSIONS_FETCH_ENTRY_POINT) });
}

bool SetUpEXT_texture_edge_clamp() {
    return SetUp("GL_EXT_texture_edge_clamp", EXT_texture_edge_clamp_supported);
}

bool SetUpNV_register_combiners() {
    return SetUp("GL_NV_register_combiners", NV_register_combiners_supported,
                 [] { NV_REGISTER_COMBINERS_ENTRY_POINTS(EXTENSIONS_FETCH_ENTRY_POINT) });
}

bool SetUpNV_texture_shader() {
    return SetUp("GL_NV_texture_shader", NV_texture_shader_supported);
}

bool SetUpNV_vertex_program() {
    return SetUp("GL_NV_vertex_program", NV_vertex_program_supported,
                 [] { NV_VERTEX_PROGRAM_ENTRY_POINTS(EXTENSIONS_FETCH_ENTRY_POINT) });
}
