#pragma once

// Compiling the layer's generated ARB programs on the host: one way for every stage.

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "state/vertex_program.h"

namespace nvemu {

// Compiles ARB program `text` for `target` (GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB)
// into a new host program object, left bound, and returns its name. When the host rejects it
// the object is deleted (the target's binding is then 0), the host's error is cleared (the fault
// is the layer's, not the application's), the host's error position and string go to stderr
// once for each distinct failure, and the result is 0.
// The program is noted as the layer's in `group`, the share group's program objects.
GLuint CompileHostProgram(ProgramObjects& group, GLenum target, const std::string& text);

// Deletes a program CompileHostProgram made.
void DeleteHostProgram(ProgramObjects& group, GLuint name);

// glDeleteProgramsARB for the application: its names but the layer's own (GL ignores a name that
// is no program of the application's; the host would delete the layer's).
void DeleteApplicationPrograms(ProgramObjects* group, GLsizei n, const GLuint* names);

} // namespace nvemu
