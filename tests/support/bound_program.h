#pragma once

// A new program made from `text` and bound to `target`, its name returned, with the entry points
// fetched the way an application fetches them: an ARB vertex or fragment program, or an NV
// vertex or vertex state program. What the text raised is left for glGetError.

#include "gl_proc.h"
#include "nv_procs.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

inline GLuint BindArbProgram(GLenum target, const std::string& text) {
    GLuint id = 0;
    GlProc<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB")(1, &id);
    GlProc<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB")(target, id);
    GlProc<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB")(
        target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
    return id;
}

inline GLuint BindNvProgram(GLenum target, const std::string& text) {
    GLuint id = 0;
    nv::glGenProgramsNV()(1, &id);
    nv::glLoadProgramNV()(target, id, static_cast<GLsizei>(text.size()),
                          reinterpret_cast<const GLubyte*>(text.data()));
    nv::glBindProgramNV()(target, id);
    return id;
}
