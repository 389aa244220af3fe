#pragma once

// What the files of the vertex program emulation share.

#include "module.h"

#include "../core/layer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace nvemu {

// The current context with the emulation active, or null (the caller then does nothing).
Context* Active();
// The current context for a call that is not allowed between Begin and End.
Context* OutsideBeginEnd();
// The same for a call taking a count of names: a negative count is GL_INVALID_VALUE.
Context* OutsideBeginEndWithCount(GLsizei n);
VertexProgramState& S(Context& context);

// Program objects (programs.cpp).
using ProgramPointer = std::shared_ptr<const VertexProgramObject>;
ProgramPointer FindProgram(VertexProgramState& s, GLuint id);
bool Named(VertexProgramState& s, const std::unordered_set<GLuint> ProgramObjects::*set, GLuint id);
const ProgramPointer& BoundNvProgram(VertexProgramState& s);
bool BoundArbProgram(VertexProgramState& s);
void Changed(ProgramObjects& objects);
bool BindVertexProgram(Context& context, GLuint id);
void ForgetPrograms(Context& context, GLsizei n, const GLuint* ids);
void LoadProgram(Context& context, GLenum target, GLuint id, GLsizei len, const GLubyte* program);

// Parameters and tracked matrices (parameters.cpp).
void MarkDirty(VertexProgramState& s, int index);
bool Tracked(const VertexProgramState& s, int index);
void RefreshTracked(Context& context);
void UploadChangedParameters(Context& context);

// Draw-time validation (validation.cpp).
GLuint Compile(const std::string& text);
VertexProgramKey KeyFor(const VertexProgramState& s, const VertexProgramObject& object);
GLuint CompileFor(VertexProgramState& s, const VertexProgramObject& object,
                  const VertexProgramKey& key);
void RestoreArrays(VertexProgramState& s);
bool IsClipPlane(const VertexProgramState& s, GLenum cap);
void RestoreApplicationState(Context& context);
void EnsureApplicationBinding(VertexProgramState& s);
bool Validate(Context& context);
void InvalidateHost(Context& context);

// Enables, queries, attribute stacks (enables.cpp).
bool EnableHook(Context& context, GLenum cap, bool enable);
bool IsEnabledHook(Context& context, GLenum cap, GLboolean* result);
bool GetHook(Context& context, GLenum pname, ValueType type, void* params);
void PushAttribHook(Context& context, GLbitfield mask);
void PopAttribHook(Context& context, GLbitfield mask);

// The NV entry points.
GLboolean APIENTRY AreProgramsResidentNV(GLsizei n, const GLuint* ids, GLboolean* residences);
void APIENTRY BindProgramNV(GLenum target, GLuint id);
void APIENTRY DeleteProgramsNV(GLsizei n, const GLuint* ids);
void APIENTRY ExecuteProgramNV(GLenum target, GLuint id, const GLfloat* params);
void APIENTRY GenProgramsNV(GLsizei n, GLuint* ids);
void APIENTRY GetProgramParameterdvNV(GLenum target, GLuint index, GLenum pname, GLdouble* params);
void APIENTRY GetProgramParameterfvNV(GLenum target, GLuint index, GLenum pname, GLfloat* params);
void APIENTRY GetProgramivNV(GLuint id, GLenum pname, GLint* params);
void APIENTRY GetProgramStringNV(GLuint id, GLenum pname, GLubyte* program);
void APIENTRY GetTrackMatrixivNV(GLenum target, GLuint address, GLenum pname, GLint* params);
void APIENTRY GetVertexAttribdvNV(GLuint index, GLenum pname, GLdouble* params);
void APIENTRY GetVertexAttribfvNV(GLuint index, GLenum pname, GLfloat* params);
void APIENTRY GetVertexAttribivNV(GLuint index, GLenum pname, GLint* params);
void APIENTRY GetVertexAttribPointervNV(GLuint index, GLenum pname, GLvoid** pointer);
GLboolean APIENTRY IsProgramNV(GLuint id);
void APIENTRY LoadProgramNV(GLenum target, GLuint id, GLsizei len, const GLubyte* program);
void APIENTRY ProgramParameter4dNV(GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z,
                                   GLdouble w);
void APIENTRY ProgramParameter4dvNV(GLenum target, GLuint index, const GLdouble* v);
void APIENTRY ProgramParameter4fNV(GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z,
                                   GLfloat w);
void APIENTRY ProgramParameter4fvNV(GLenum target, GLuint index, const GLfloat* v);
void APIENTRY ProgramParameters4dvNV(GLenum target, GLuint index, GLsizei num, const GLdouble* v);
void APIENTRY ProgramParameters4fvNV(GLenum target, GLuint index, GLsizei num, const GLfloat* v);
void APIENTRY RequestResidentProgramsNV(GLsizei n, const GLuint* ids);
void APIENTRY TrackMatrixNV(GLenum target, GLuint address, GLenum matrix, GLenum transform);
void APIENTRY VertexAttribPointerNV(GLuint index, GLint size, GLenum type, GLsizei stride,
                                    const GLvoid* pointer);
void APIENTRY VertexAttrib1sNV(GLuint index, GLshort x);
void APIENTRY VertexAttrib1fNV(GLuint index, GLfloat x);
void APIENTRY VertexAttrib1dNV(GLuint index, GLdouble x);
void APIENTRY VertexAttrib2sNV(GLuint index, GLshort x, GLshort y);
void APIENTRY VertexAttrib2fNV(GLuint index, GLfloat x, GLfloat y);
void APIENTRY VertexAttrib2dNV(GLuint index, GLdouble x, GLdouble y);
void APIENTRY VertexAttrib3sNV(GLuint index, GLshort x, GLshort y, GLshort z);
void APIENTRY VertexAttrib3fNV(GLuint index, GLfloat x, GLfloat y, GLfloat z);
void APIENTRY VertexAttrib3dNV(GLuint index, GLdouble x, GLdouble y, GLdouble z);
void APIENTRY VertexAttrib4sNV(GLuint index, GLshort x, GLshort y, GLshort z, GLshort w);
void APIENTRY VertexAttrib4fNV(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void APIENTRY VertexAttrib4dNV(GLuint index, GLdouble x, GLdouble y, GLdouble z, GLdouble w);
void APIENTRY VertexAttrib4ubNV(GLuint index, GLubyte x, GLubyte y, GLubyte z, GLubyte w);
void APIENTRY VertexAttrib1svNV(GLuint index, const GLshort* v);
void APIENTRY VertexAttrib1fvNV(GLuint index, const GLfloat* v);
void APIENTRY VertexAttrib1dvNV(GLuint index, const GLdouble* v);
void APIENTRY VertexAttrib2svNV(GLuint index, const GLshort* v);
void APIENTRY VertexAttrib2fvNV(GLuint index, const GLfloat* v);
void APIENTRY VertexAttrib2dvNV(GLuint index, const GLdouble* v);
void APIENTRY VertexAttrib3svNV(GLuint index, const GLshort* v);
void APIENTRY VertexAttrib3fvNV(GLuint index, const GLfloat* v);
void APIENTRY VertexAttrib3dvNV(GLuint index, const GLdouble* v);
void APIENTRY VertexAttrib4svNV(GLuint index, const GLshort* v);
void APIENTRY VertexAttrib4fvNV(GLuint index, const GLfloat* v);
void APIENTRY VertexAttrib4dvNV(GLuint index, const GLdouble* v);
void APIENTRY VertexAttrib4ubvNV(GLuint index, const GLubyte* v);
void APIENTRY VertexAttribs1svNV(GLuint index, GLsizei n, const GLshort* v);
void APIENTRY VertexAttribs1fvNV(GLuint index, GLsizei n, const GLfloat* v);
void APIENTRY VertexAttribs1dvNV(GLuint index, GLsizei n, const GLdouble* v);
void APIENTRY VertexAttribs2svNV(GLuint index, GLsizei n, const GLshort* v);
void APIENTRY VertexAttribs2fvNV(GLuint index, GLsizei n, const GLfloat* v);
void APIENTRY VertexAttribs2dvNV(GLuint index, GLsizei n, const GLdouble* v);
void APIENTRY VertexAttribs3svNV(GLuint index, GLsizei n, const GLshort* v);
void APIENTRY VertexAttribs3fvNV(GLuint index, GLsizei n, const GLfloat* v);
void APIENTRY VertexAttribs3dvNV(GLuint index, GLsizei n, const GLdouble* v);
void APIENTRY VertexAttribs4svNV(GLuint index, GLsizei n, const GLshort* v);
void APIENTRY VertexAttribs4fvNV(GLuint index, GLsizei n, const GLfloat* v);
void APIENTRY VertexAttribs4dvNV(GLuint index, GLsizei n, const GLdouble* v);
void APIENTRY VertexAttribs4ubvNV(GLuint index, GLsizei n, const GLubyte* v);

} // namespace nvemu
