#pragma once

// Compiling the layer's generated ARB programs on the host: one way for every stage.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace nvemu {

// Compiles ARB program `text` for `target` (GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB)
// into a new host program object, left bound, and returns its name. When the host rejects it
// the object is deleted (the target's binding is then 0), the host's error is cleared (the fault
// is the layer's, not the application's), the host's error position and string go to stderr
// once for each distinct failure, and the result is 0.
GLuint CompileHostProgram(GLenum target, const std::string& text);

} // namespace nvemu
