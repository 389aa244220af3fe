#pragma once

// The texture image entry points the NV texture formats change (images.cpp).

#include <GL/gl.h>
#include <GL/glext.h>

namespace nvemu {

struct Context;
struct NvFormat;

// The NV format of the image at `level` of the texture the active unit binds to `target` (a
// cube face for cube maps), null for the host's own formats.
const NvFormat* BoundImageFormat(Context& context, GLenum target, GLint level);

// Whether the layer holds an NV image of the context's share group or of the context's own
// default textures.
bool HasNvImages(Context& context);

// A floating-point texture image has been defined in the share group (its texels may lie beyond
// the combiners' [-1, 1]).
void NoteFloatImage(Context& context);
bool HasFloatImages(Context& context);

namespace hooks {

void glTexImage1D(GLenum target, GLint level, GLint internal, GLsizei width, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels);
void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels);
void glTexImage3D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                  GLsizei depth, GLint border, GLenum format, GLenum type, const GLvoid* pixels);
void glTexSubImage1D(GLenum target, GLint level, GLint x, GLsizei width, GLenum format, GLenum type,
                     const GLvoid* pixels);
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const GLvoid* pixels);
void glTexSubImage3D(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                     GLsizei height, GLsizei depth, GLenum format, GLenum type,
                     const GLvoid* pixels);
void glCopyTexImage1D(GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei width,
                      GLint border);
void glCopyTexImage2D(GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border);
void glCopyTexSubImage1D(GLenum target, GLint level, GLint xoffset, GLint x, GLint y,
                         GLsizei width);
void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height);
void glCopyTexSubImage3D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                         GLint x, GLint y, GLsizei width, GLsizei height);
void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels);
void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params);
void glGetTexLevelParameterfv(GLenum target, GLint level, GLenum pname, GLfloat* params);
void glTexParameteri(GLenum target, GLenum pname, GLint param);
void glTexParameterf(GLenum target, GLenum pname, GLfloat param);
void glTexParameteriv(GLenum target, GLenum pname, const GLint* params);
void glTexParameterfv(GLenum target, GLenum pname, const GLfloat* params);
void glGetTexParameteriv(GLenum target, GLenum pname, GLint* params);
void glGetTexParameterfv(GLenum target, GLenum pname, GLfloat* params);
void glDeleteTextures(GLsizei n, const GLuint* textures);
void glGenerateMipmap(GLenum target);
void glGenerateMipmapEXT(GLenum target);
void glTexStorage1D(GLenum target, GLsizei levels, GLenum internal, GLsizei width);
void glTexStorage2D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height);
void glTexStorage3D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height,
                    GLsizei depth);
// The 3D calls under their extension's names are the same calls. They are handed out by
// glXGetProcAddress only (programs of the time name their own pointers so), see
// kTextureShader2Procs.
void APIENTRY glTexImage3DEXT(GLenum target, GLint level, GLenum internal, GLsizei width,
                              GLsizei height, GLsizei depth, GLint border, GLenum format,
                              GLenum type, const GLvoid* pixels);
void APIENTRY glTexSubImage3DEXT(GLenum target, GLint level, GLint x, GLint y, GLint z,
                                 GLsizei width, GLsizei height, GLsizei depth, GLenum format,
                                 GLenum type, const GLvoid* pixels);
void APIENTRY glCopyTexSubImage3DEXT(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                     GLint zoffset, GLint x, GLint y, GLsizei width,
                                     GLsizei height);
void glPixelTransferf(GLenum pname, GLfloat param);
void glPixelTransferi(GLenum pname, GLint param);

} // namespace hooks
} // namespace nvemu
