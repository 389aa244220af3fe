#pragma once

// Makes a width x height framebuffer object the draw and read target, with an RGBA8 colour
// buffer and, unless `depthFormat` is GL_NONE, a depth buffer of that format, and sets the
// viewport to all of it: readback then depends neither on a window nor on the config of the
// drawable.

#include "gl_proc.h"

#include <GL/gl.h>
#include <GL/glext.h>

inline void BindColourFramebuffer(int width, int height, GLenum depthFormat = GL_NONE) {
    GLuint framebuffer = 0;
    GlProc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);
    GlProc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, framebuffer);
    auto attach = [width, height](GLenum format, GLenum attachment) {
        GLuint renderbuffer = 0;
        GlProc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")(1, &renderbuffer);
        GlProc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(GL_RENDERBUFFER, renderbuffer);
        GlProc<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")(GL_RENDERBUFFER, format,
                                                                      width, height);
        GlProc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer")(
            GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    };
    attach(GL_RGBA8, GL_COLOR_ATTACHMENT0);
    if (depthFormat != GL_NONE)
        attach(depthFormat, GL_DEPTH_ATTACHMENT);
    glViewport(0, 0, width, height);
}
