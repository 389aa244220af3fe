#pragma once

// The program's view of OpenGL: include this instead of <GL/gl.h> and <GL/glext.h>. It declares
// one flag per extension the demo can use, one pointer per entry point of those extensions, and the
// set-ups that fill them in once a context is current.

#include "gl_headers.h"

#include "entry_points.h"

extern bool ARB_multitexture_supported;
extern bool EXT_texture3D_supported;
extern bool EXT_texture_edge_clamp_supported;
extern bool NV_register_combiners_supported;
extern bool NV_texture_shader_supported;
extern bool NV_vertex_program_supported;

// The pointers are the program's own. The extension layer exports functions of the same names, and
// a pointer seen outside the executable would take their place for every library that looks one up.
#ifdef _WIN32
#define EXTENSIONS_OWN
#else
#define EXTENSIONS_OWN __attribute__((visibility("hidden")))
#endif

#define EXTENSIONS_DECLARE_ENTRY_POINT(type, name) extern EXTENSIONS_OWN type name;
ARB_MULTITEXTURE_ENTRY_POINTS(EXTENSIONS_DECLARE_ENTRY_POINT)
EXT_TEXTURE3D_ENTRY_POINTS(EXTENSIONS_DECLARE_ENTRY_POINT)
NV_REGISTER_COMBINERS_ENTRY_POINTS(EXTENSIONS_DECLARE_ENTRY_POINT)
NV_VERTEX_PROGRAM_ENTRY_POINTS(EXTENSIONS_DECLARE_ENTRY_POINT)
#undef EXTENSIONS_DECLARE_ENTRY_POINT

// Each returns true and fetches the entry points when the extension's name is a whole token of the
// extension string; each logs one line either way. A context must be current.
bool SetUpARB_multitexture();
bool SetUpEXT_texture3D();
bool SetUpEXT_texture_edge_clamp();
bool SetUpNV_register_combiners();
bool SetUpNV_texture_shader();
bool SetUpNV_vertex_program();
