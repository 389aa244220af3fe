/*
 * Produces no code by itself: a table yields something only when it is expanded with a ROW macro,
 * which picks the columns, and an X macro, which turns them into text. Each row hands X to ROW,
 * and ROW calls X with the columns it keeps. Small tables are joined into one per extension and
 * those into NV_EMULATED_TABLE, so a row added to a small table reaches the users of the larger
 * ones too. Parameters and arguments are in parentheses so that their commas do not split the
 * column. Rows have no separators between them, so X has to bring its own semicolon or comma.
 */
#pragma once

// The entry points of the NV extensions, one table per extension: the one list from which the
// layer makes its exported symbols, its glXGetProcAddress tables, its declarations and its
// mechanical wrappers, and from which the demo's framework declares and fetches its pointers.
// Names and types only, so that the Windows build, which has no layer, reads it too; the
// includer brings <GL/gl.h> and <GL/glext.h>.
//
// A table is a macro of (ROW, X): each row is ROW(X, list, ret, name, type, params, args), where
// `type` is the entry point's PFN type in the system's <GL/glext.h> and `list` what a call does
// while a display list is being compiled:
//   NOW       it runs at once (the commands the extensions leave out of lists, and the queries);
//   IN_LISTS  it is compiled into the list with its values;
//   COPIED    it is compiled into the list with copies of the arrays it reads.
// The attribute calls are NOW: they become the host's own attribute calls, which the host's lists
// keep.
//
// NV_WHOLE_ROW gives X the row without the X; NV_TYPE_AND_NAME gives X(type, name).

// The formatter would take the rows' pointer parameters for products.
// clang-format off
#define NV_WHOLE_ROW(X, list, ret, name, type, params, args) X(list, ret, name, type, params, args)
// Swaps the two columns it keeps, since a row has the name before the type. The glBindProgramNV
// row, for example, becomes X(PFNGLBINDPROGRAMNVPROC, glBindProgramNV), ready for a pointer
// declaration or a fetch by name. The list column is dropped, so users of this form need not give
// NOW, IN_LISTS or COPIED a meaning. The columns pass through ordinary macro arguments, so a name
// that is itself defined as a macro at the point of use would be replaced before X sees it.
#define NV_TYPE_AND_NAME(X, list, ret, name, type, params, args) X(type, name)

// GL_NV_register_combiners: the settings.
#define NV_REGISTER_COMBINERS_SETTINGS_TABLE(ROW, X)                                               \
    ROW(X, COPIED, void, glCombinerParameterfvNV, PFNGLCOMBINERPARAMETERFVNVPROC,                  \
        (GLenum pname, const GLfloat* params), (pname, params))                                    \
    ROW(X, COPIED, void, glCombinerParameterivNV, PFNGLCOMBINERPARAMETERIVNVPROC,                  \
        (GLenum pname, const GLint* params), (pname, params))                                      \
    ROW(X, IN_LISTS, void, glCombinerParameterfNV, PFNGLCOMBINERPARAMETERFNVPROC,                  \
        (GLenum pname, GLfloat param), (pname, param))                                             \
    ROW(X, IN_LISTS, void, glCombinerParameteriNV, PFNGLCOMBINERPARAMETERINVPROC,                  \
        (GLenum pname, GLint param), (pname, param))                                               \
    ROW(X, IN_LISTS, void, glCombinerInputNV, PFNGLCOMBINERINPUTNVPROC,                            \
        (GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,              \
         GLenum componentUsage),                                                                   \
        (stage, portion, variable, input, mapping, componentUsage))                                \
    ROW(X, IN_LISTS, void, glCombinerOutputNV, PFNGLCOMBINEROUTPUTNVPROC,                          \
        (GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput,         \
         GLenum scale, GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,                \
         GLboolean muxSum),                                                                        \
        (stage, portion, abOutput, cdOutput, sumOutput, scale, bias, abDotProduct, cdDotProduct,   \
         muxSum))                                                                                  \
    ROW(X, IN_LISTS, void, glFinalCombinerInputNV, PFNGLFINALCOMBINERINPUTNVPROC,                  \
        (GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage),                    \
        (variable, input, mapping, componentUsage))

// GL_NV_register_combiners: the queries.
#define NV_REGISTER_COMBINERS_QUERIES_TABLE(ROW, X)                                                \
    ROW(X, NOW, void, glGetCombinerInputParameterfvNV, PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC,     \
        (GLenum stage, GLenum portion, GLenum variable, GLenum pname, GLfloat* params),            \
        (stage, portion, variable, pname, params))                                                 \
    ROW(X, NOW, void, glGetCombinerInputParameterivNV, PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC,     \
        (GLenum stage, GLenum portion, GLenum variable, GLenum pname, GLint* params),              \
        (stage, portion, variable, pname, params))                                                 \
    ROW(X, NOW, void, glGetCombinerOutputParameterfvNV, PFNGLGETCOMBINEROUTPUTPARAMETERFVNVPROC,   \
        (GLenum stage, GLenum portion, GLenum pname, GLfloat* params),                             \
        (stage, portion, pname, params))                                                           \
    ROW(X, NOW, void, glGetCombinerOutputParameterivNV, PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC,   \
        (GLenum stage, GLenum portion, GLenum pname, GLint* params),                               \
        (stage, portion, pname, params))                                                           \
    ROW(X, NOW, void, glGetFinalCombinerInputParameterfvNV,                                        \
        PFNGLGETFINALCOMBINERINPUTPARAMETERFVNVPROC,                                               \
        (GLenum variable, GLenum pname, GLfloat* params), (variable, pname, params))               \
    ROW(X, NOW, void, glGetFinalCombinerInputParameterivNV,                                        \
        PFNGLGETFINALCOMBINERINPUTPARAMETERIVNVPROC,                                               \
        (GLenum variable, GLenum pname, GLint* params), (variable, pname, params))

// Expands to 13 rows: the 7 settings, then the 6 queries. The split follows the list column as
// well: each setting is IN_LISTS or COPIED, while the queries are all NOW, so a user who needs
// different handling for the two can expand one half alone. Both halves get the same ROW and X,
// and the last row of one meets the first row of the next with no separator, as between rows of a
// single table.
#define NV_REGISTER_COMBINERS_TABLE(ROW, X)                                                        \
    NV_REGISTER_COMBINERS_SETTINGS_TABLE(ROW, X)                                                   \
    NV_REGISTER_COMBINERS_QUERIES_TABLE(ROW, X)

// GL_NV_register_combiners2.
#define NV_REGISTER_COMBINERS2_TABLE(ROW, X)                                                       \
    ROW(X, COPIED, void, glCombinerStageParameterfvNV, PFNGLCOMBINERSTAGEPARAMETERFVNVPROC,        \
        (GLenum stage, GLenum pname, const GLfloat* params), (stage, pname, params))               \
    ROW(X, NOW, void, glGetCombinerStageParameterfvNV, PFNGLGETCOMBINERSTAGEPARAMETERFVNVPROC,     \
        (GLenum stage, GLenum pname, GLfloat* params), (stage, pname, params))

// GL_NV_vertex_program: the programs, their parameters and tracked matrices, the attribute
// arrays and queries.
#define NV_VERTEX_PROGRAM_COMMANDS_TABLE(ROW, X)                                                   \
    ROW(X, IN_LISTS, void, glBindProgramNV, PFNGLBINDPROGRAMNVPROC, (GLenum target, GLuint id),    \
        (target, id))                                                                              \
    ROW(X, NOW, void, glDeleteProgramsNV, PFNGLDELETEPROGRAMSNVPROC,                               \
        (GLsizei n, const GLuint* programs), (n, programs))                                        \
    ROW(X, COPIED, void, glExecuteProgramNV, PFNGLEXECUTEPROGRAMNVPROC,                            \
        (GLenum target, GLuint id, const GLfloat* params), (target, id, params))                   \
    ROW(X, NOW, void, glGenProgramsNV, PFNGLGENPROGRAMSNVPROC, (GLsizei n, GLuint* programs),      \
        (n, programs))                                                                             \
    ROW(X, NOW, GLboolean, glAreProgramsResidentNV, PFNGLAREPROGRAMSRESIDENTNVPROC,                \
        (GLsizei n, const GLuint* programs, GLboolean* residences), (n, programs, residences))     \
    ROW(X, COPIED, void, glRequestResidentProgramsNV, PFNGLREQUESTRESIDENTPROGRAMSNVPROC,          \
        (GLsizei n, const GLuint* programs), (n, programs))                                        \
    ROW(X, NOW, void, glGetProgramParameterfvNV, PFNGLGETPROGRAMPARAMETERFVNVPROC,                 \
        (GLenum target, GLuint index, GLenum pname, GLfloat* params),                              \
        (target, index, pname, params))                                                            \
    ROW(X, NOW, void, glGetProgramParameterdvNV, PFNGLGETPROGRAMPARAMETERDVNVPROC,                 \
        (GLenum target, GLuint index, GLenum pname, GLdouble* params),                             \
        (target, index, pname, params))                                                            \
    ROW(X, NOW, void, glGetProgramivNV, PFNGLGETPROGRAMIVNVPROC,                                   \
        (GLuint id, GLenum pname, GLint* params), (id, pname, params))                             \
    ROW(X, NOW, void, glGetProgramStringNV, PFNGLGETPROGRAMSTRINGNVPROC,                           \
        (GLuint id, GLenum pname, GLubyte* program), (id, pname, program))                         \
    ROW(X, NOW, void, glGetTrackMatrixivNV, PFNGLGETTRACKMATRIXIVNVPROC,                           \
        (GLenum target, GLuint address, GLenum pname, GLint* params),                              \
        (target, address, pname, params))                                                          \
    ROW(X, NOW, void, glGetVertexAttribdvNV, PFNGLGETVERTEXATTRIBDVNVPROC,                         \
        (GLuint index, GLenum pname, GLdouble* params), (index, pname, params))                    \
    ROW(X, NOW, void, glGetVertexAttribfvNV, PFNGLGETVERTEXATTRIBFVNVPROC,                         \
        (GLuint index, GLenum pname, GLfloat* params), (index, pname, params))                     \
    ROW(X, NOW, void, glGetVertexAttribivNV, PFNGLGETVERTEXATTRIBIVNVPROC,                         \
        (GLuint index, GLenum pname, GLint* params), (index, pname, params))                       \
    ROW(X, NOW, void, glGetVertexAttribPointervNV, PFNGLGETVERTEXATTRIBPOINTERVNVPROC,             \
        (GLuint index, GLenum pname, void** pointer), (index, pname, pointer))                     \
    ROW(X, NOW, GLboolean, glIsProgramNV, PFNGLISPROGRAMNVPROC, (GLuint id), (id))                 \
    ROW(X, COPIED, void, glLoadProgramNV, PFNGLLOADPROGRAMNVPROC,                                  \
        (GLenum target, GLuint id, GLsizei len, const GLubyte* program),                           \
        (target, id, len, program))                                                                \
    ROW(X, IN_LISTS, void, glProgramParameter4fNV, PFNGLPROGRAMPARAMETER4FNVPROC,                  \
        (GLenum target, GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w),                 \
        (target, index, x, y, z, w))                                                               \
    ROW(X, IN_LISTS, void, glProgramParameter4dNV, PFNGLPROGRAMPARAMETER4DNVPROC,                  \
        (GLenum target, GLuint index, GLdouble x, GLdouble y, GLdouble z, GLdouble w),             \
        (target, index, x, y, z, w))                                                               \
    ROW(X, COPIED, void, glProgramParameter4fvNV, PFNGLPROGRAMPARAMETER4FVNVPROC,                  \
        (GLenum target, GLuint index, const GLfloat* v), (target, index, v))                       \
    ROW(X, COPIED, void, glProgramParameter4dvNV, PFNGLPROGRAMPARAMETER4DVNVPROC,                  \
        (GLenum target, GLuint index, const GLdouble* v), (target, index, v))                      \
    ROW(X, COPIED, void, glProgramParameters4fvNV, PFNGLPROGRAMPARAMETERS4FVNVPROC,                \
        (GLenum target, GLuint index, GLsizei count, const GLfloat* v), (target, index, count, v)) \
    ROW(X, COPIED, void, glProgramParameters4dvNV, PFNGLPROGRAMPARAMETERS4DVNVPROC,                \
        (GLenum target, GLuint index, GLsizei count, const GLdouble* v),                           \
        (target, index, count, v))                                                                 \
    ROW(X, IN_LISTS, void, glTrackMatrixNV, PFNGLTRACKMATRIXNVPROC,                                \
        (GLenum target, GLuint address, GLenum matrix, GLenum transform),                          \
        (target, address, matrix, transform))                                                      \
    ROW(X, NOW, void, glVertexAttribPointerNV, PFNGLVERTEXATTRIBPOINTERNVPROC,                     \
        (GLuint index, GLint fsize, GLenum type, GLsizei stride, const void* pointer),             \
        (index, fsize, type, stride, pointer))

// GL_NV_vertex_program: one attribute from its components.
#define NV_VERTEX_PROGRAM_ATTRIBUTES_TABLE(ROW, X)                                                 \
    ROW(X, NOW, void, glVertexAttrib1sNV, PFNGLVERTEXATTRIB1SNVPROC, (GLuint index, GLshort x),    \
        (index, x))                                                                                \
    ROW(X, NOW, void, glVertexAttrib1fNV, PFNGLVERTEXATTRIB1FNVPROC, (GLuint index, GLfloat x),    \
        (index, x))                                                                                \
    ROW(X, NOW, void, glVertexAttrib1dNV, PFNGLVERTEXATTRIB1DNVPROC, (GLuint index, GLdouble x),   \
        (index, x))                                                                                \
    ROW(X, NOW, void, glVertexAttrib2sNV, PFNGLVERTEXATTRIB2SNVPROC,                               \
        (GLuint index, GLshort x, GLshort y), (index, x, y))                                       \
    ROW(X, NOW, void, glVertexAttrib2fNV, PFNGLVERTEXATTRIB2FNVPROC,                               \
        (GLuint index, GLfloat x, GLfloat y), (index, x, y))                                       \
    ROW(X, NOW, void, glVertexAttrib2dNV, PFNGLVERTEXATTRIB2DNVPROC,                               \
        (GLuint index, GLdouble x, GLdouble y), (index, x, y))                                     \
    ROW(X, NOW, void, glVertexAttrib3sNV, PFNGLVERTEXATTRIB3SNVPROC,                               \
        (GLuint index, GLshort x, GLshort y, GLshort z), (index, x, y, z))                         \
    ROW(X, NOW, void, glVertexAttrib3fNV, PFNGLVERTEXATTRIB3FNVPROC,                               \
        (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z))                         \
    ROW(X, NOW, void, glVertexAttrib3dNV, PFNGLVERTEXATTRIB3DNVPROC,                               \
        (GLuint index, GLdouble x, GLdouble y, GLdouble z), (index, x, y, z))                      \
    ROW(X, NOW, void, glVertexAttrib4sNV, PFNGLVERTEXATTRIB4SNVPROC,                               \
        (GLuint index, GLshort x, GLshort y, GLshort z, GLshort w), (index, x, y, z, w))           \
    ROW(X, NOW, void, glVertexAttrib4fNV, PFNGLVERTEXATTRIB4FNVPROC,                               \
        (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w))           \
    ROW(X, NOW, void, glVertexAttrib4dNV, PFNGLVERTEXATTRIB4DNVPROC,                               \
        (GLuint index, GLdouble x, GLdouble y, GLdouble z, GLdouble w), (index, x, y, z, w))       \
    ROW(X, NOW, void, glVertexAttrib4ubNV, PFNGLVERTEXATTRIB4UBNVPROC,                             \
        (GLuint index, GLubyte x, GLubyte y, GLubyte z, GLubyte w), (index, x, y, z, w))

// GL_NV_vertex_program: one attribute from an array of its components.
#define NV_VERTEX_PROGRAM_ATTRIBUTE_VECTORS_TABLE(ROW, X)                                          \
    ROW(X, NOW, void, glVertexAttrib1svNV, PFNGLVERTEXATTRIB1SVNVPROC,                             \
        (GLuint index, const GLshort* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib1fvNV, PFNGLVERTEXATTRIB1FVNVPROC,                             \
        (GLuint index, const GLfloat* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib1dvNV, PFNGLVERTEXATTRIB1DVNVPROC,                             \
        (GLuint index, const GLdouble* v), (index, v))                                             \
    ROW(X, NOW, void, glVertexAttrib2svNV, PFNGLVERTEXATTRIB2SVNVPROC,                             \
        (GLuint index, const GLshort* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib2fvNV, PFNGLVERTEXATTRIB2FVNVPROC,                             \
        (GLuint index, const GLfloat* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib2dvNV, PFNGLVERTEXATTRIB2DVNVPROC,                             \
        (GLuint index, const GLdouble* v), (index, v))                                             \
    ROW(X, NOW, void, glVertexAttrib3svNV, PFNGLVERTEXATTRIB3SVNVPROC,                             \
        (GLuint index, const GLshort* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib3fvNV, PFNGLVERTEXATTRIB3FVNVPROC,                             \
        (GLuint index, const GLfloat* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib3dvNV, PFNGLVERTEXATTRIB3DVNVPROC,                             \
        (GLuint index, const GLdouble* v), (index, v))                                             \
    ROW(X, NOW, void, glVertexAttrib4svNV, PFNGLVERTEXATTRIB4SVNVPROC,                             \
        (GLuint index, const GLshort* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib4fvNV, PFNGLVERTEXATTRIB4FVNVPROC,                             \
        (GLuint index, const GLfloat* v), (index, v))                                              \
    ROW(X, NOW, void, glVertexAttrib4dvNV, PFNGLVERTEXATTRIB4DVNVPROC,                             \
        (GLuint index, const GLdouble* v), (index, v))                                             \
    ROW(X, NOW, void, glVertexAttrib4ubvNV, PFNGLVERTEXATTRIB4UBVNVPROC,                           \
        (GLuint index, const GLubyte* v), (index, v))

// GL_NV_vertex_program: consecutive attributes from an array.
#define NV_VERTEX_PROGRAM_ATTRIBUTE_RUNS_TABLE(ROW, X)                                             \
    ROW(X, NOW, void, glVertexAttribs1svNV, PFNGLVERTEXATTRIBS1SVNVPROC,                           \
        (GLuint index, GLsizei count, const GLshort* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs1fvNV, PFNGLVERTEXATTRIBS1FVNVPROC,                           \
        (GLuint index, GLsizei count, const GLfloat* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs1dvNV, PFNGLVERTEXATTRIBS1DVNVPROC,                           \
        (GLuint index, GLsizei count, const GLdouble* v), (index, count, v))                       \
    ROW(X, NOW, void, glVertexAttribs2svNV, PFNGLVERTEXATTRIBS2SVNVPROC,                           \
        (GLuint index, GLsizei count, const GLshort* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs2fvNV, PFNGLVERTEXATTRIBS2FVNVPROC,                           \
        (GLuint index, GLsizei count, const GLfloat* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs2dvNV, PFNGLVERTEXATTRIBS2DVNVPROC,                           \
        (GLuint index, GLsizei count, const GLdouble* v), (index, count, v))                       \
    ROW(X, NOW, void, glVertexAttribs3svNV, PFNGLVERTEXATTRIBS3SVNVPROC,                           \
        (GLuint index, GLsizei count, const GLshort* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs3fvNV, PFNGLVERTEXATTRIBS3FVNVPROC,                           \
        (GLuint index, GLsizei count, const GLfloat* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs3dvNV, PFNGLVERTEXATTRIBS3DVNVPROC,                           \
        (GLuint index, GLsizei count, const GLdouble* v), (index, count, v))                       \
    ROW(X, NOW, void, glVertexAttribs4svNV, PFNGLVERTEXATTRIBS4SVNVPROC,                           \
        (GLuint index, GLsizei count, const GLshort* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs4fvNV, PFNGLVERTEXATTRIBS4FVNVPROC,                           \
        (GLuint index, GLsizei count, const GLfloat* v), (index, count, v))                        \
    ROW(X, NOW, void, glVertexAttribs4dvNV, PFNGLVERTEXATTRIBS4DVNVPROC,                           \
        (GLuint index, GLsizei count, const GLdouble* v), (index, count, v))                       \
    ROW(X, NOW, void, glVertexAttribs4ubvNV, PFNGLVERTEXATTRIBS4UBVNVPROC,                         \
        (GLuint index, GLsizei count, const GLubyte* v), (index, count, v))

// Expands to 64 rows: 25 commands, then three groups of 13 attribute calls that take single
// components, an array for one attribute, and an array for several. The three attribute groups are
// NOW throughout; IN_LISTS and COPIED occur only among the commands. So do the only two rows that
// return a value, glAreProgramsResidentNV and glIsProgramNV, both GLboolean, so an X that
// generates function bodies has to pass a result on for them. With the 13 rows of the first
// combiners table and the 2 of the second, NV_EMULATED_TABLE comes to 79.
#define NV_VERTEX_PROGRAM_TABLE(ROW, X)                                                            \
    NV_VERTEX_PROGRAM_COMMANDS_TABLE(ROW, X)                                                       \
    NV_VERTEX_PROGRAM_ATTRIBUTES_TABLE(ROW, X)                                                     \
    NV_VERTEX_PROGRAM_ATTRIBUTE_VECTORS_TABLE(ROW, X)                                              \
    NV_VERTEX_PROGRAM_ATTRIBUTE_RUNS_TABLE(ROW, X)

// Every entry point the layer emulates.
#define NV_EMULATED_TABLE(ROW, X)                                                                  \
    NV_REGISTER_COMBINERS_TABLE(ROW, X)                                                            \
    NV_REGISTER_COMBINERS2_TABLE(ROW, X)                                                           \
    NV_VERTEX_PROGRAM_TABLE(ROW, X)
// clang-format on
