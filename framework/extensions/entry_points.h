#pragma once

// Each extension's entry points as X(prototype type, name), in the order in which they are
// fetched. extensions.h declares a pointer for each, extensions.cpp defines and fetches them.

#define ARB_MULTITEXTURE_ENTRY_POINTS(X)                                                           \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                                               \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)                                   \
    X(PFNGLMULTITEXCOORD1DARBPROC, glMultiTexCoord1dARB)                                           \
    X(PFNGLMULTITEXCOORD1DVARBPROC, glMultiTexCoord1dvARB)                                         \
    X(PFNGLMULTITEXCOORD1FARBPROC, glMultiTexCoord1fARB)                                           \
    X(PFNGLMULTITEXCOORD1FVARBPROC, glMultiTexCoord1fvARB)                                         \
    X(PFNGLMULTITEXCOORD1IARBPROC, glMultiTexCoord1iARB)                                           \
    X(PFNGLMULTITEXCOORD1IVARBPROC, glMultiTexCoord1ivARB)                                         \
    X(PFNGLMULTITEXCOORD1SARBPROC, glMultiTexCoord1sARB)                                           \
    X(PFNGLMULTITEXCOORD1SVARBPROC, glMultiTexCoord1svARB)                                         \
    X(PFNGLMULTITEXCOORD2DARBPROC, glMultiTexCoord2dARB)                                           \
    X(PFNGLMULTITEXCOORD2DVARBPROC, glMultiTexCoord2dvARB)                                         \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)                                           \
    X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB)                                         \
    X(PFNGLMULTITEXCOORD2IARBPROC, glMultiTexCoord2iARB)                                           \
    X(PFNGLMULTITEXCOORD2IVARBPROC, glMultiTexCoord2ivARB)                                         \
    X(PFNGLMULTITEXCOORD2SARBPROC, glMultiTexCoord2sARB)                                           \
    X(PFNGLMULTITEXCOORD2SVARBPROC, glMultiTexCoord2svARB)                                         \
    X(PFNGLMULTITEXCOORD3DARBPROC, glMultiTexCoord3dARB)                                           \
    X(PFNGLMULTITEXCOORD3DVARBPROC, glMultiTexCoord3dvARB)                                         \
    X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB)                                           \
    X(PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB)                                         \
    X(PFNGLMULTITEXCOORD3IARBPROC, glMultiTexCoord3iARB)                                           \
    X(PFNGLMULTITEXCOORD3IVARBPROC, glMultiTexCoord3ivARB)                                         \
    X(PFNGLMULTITEXCOORD3SARBPROC, glMultiTexCoord3sARB)                                           \
    X(PFNGLMULTITEXCOORD3SVARBPROC, glMultiTexCoord3svARB)                                         \
    X(PFNGLMULTITEXCOORD4DARBPROC, glMultiTexCoord4dARB)                                           \
    X(PFNGLMULTITEXCOORD4DVARBPROC, glMultiTexCoord4dvARB)                                         \
    X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB)                                           \
    X(PFNGLMULTITEXCOORD4FVARBPROC, glMultiTexCoord4fvARB)                                         \
    X(PFNGLMULTITEXCOORD4IARBPROC, glMultiTexCoord4iARB)                                           \
    X(PFNGLMULTITEXCOORD4IVARBPROC, glMultiTexCoord4ivARB)                                         \
    X(PFNGLMULTITEXCOORD4SARBPROC, glMultiTexCoord4sARB)                                           \
    X(PFNGLMULTITEXCOORD4SVARBPROC, glMultiTexCoord4svARB)

#define EXT_TEXTURE3D_ENTRY_POINTS(X) X(PFNGLTEXIMAGE3DEXTPROC, glTexImage3DEXT)

#define NV_REGISTER_COMBINERS_ENTRY_POINTS(X)                                                      \
    X(PFNGLCOMBINERPARAMETERFVNVPROC, glCombinerParameterfvNV)                                     \
    X(PFNGLCOMBINERPARAMETERIVNVPROC, glCombinerParameterivNV)                                     \
    X(PFNGLCOMBINERPARAMETERFNVPROC, glCombinerParameterfNV)                                       \
    X(PFNGLCOMBINERPARAMETERINVPROC, glCombinerParameteriNV)                                       \
    X(PFNGLCOMBINERINPUTNVPROC, glCombinerInputNV)                                                 \
    X(PFNGLCOMBINEROUTPUTNVPROC, glCombinerOutputNV)                                               \
    X(PFNGLFINALCOMBINERINPUTNVPROC, glFinalCombinerInputNV)                                       \
    X(PFNGLGETCOMBINERINPUTPARAMETERFVNVPROC, glGetCombinerInputParameterfvNV)                     \
    X(PFNGLGETCOMBINERINPUTPARAMETERIVNVPROC, glGetCombinerInputParameterivNV)                     \
    X(PFNGLGETCOMBINEROUTPUTPARAMETERFVNVPROC, glGetCombinerOutputParameterfvNV)                   \
    X(PFNGLGETCOMBINEROUTPUTPARAMETERIVNVPROC, glGetCombinerOutputParameterivNV)                   \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERFVNVPROC, glGetFinalCombinerInputParameterfvNV)           \
    X(PFNGLGETFINALCOMBINERINPUTPARAMETERIVNVPROC, glGetFinalCombinerInputParameterivNV)

#define NV_VERTEX_PROGRAM_ENTRY_POINTS(X)                                                          \
    X(PFNGLBINDPROGRAMNVPROC, glBindProgramNV)                                                     \
    X(PFNGLDELETEPROGRAMSNVPROC, glDeleteProgramsNV)                                               \
    X(PFNGLEXECUTEPROGRAMNVPROC, glExecuteProgramNV)                                               \
    X(PFNGLGENPROGRAMSNVPROC, glGenProgramsNV)                                                     \
    X(PFNGLAREPROGRAMSRESIDENTNVPROC, glAreProgramsResidentNV)                                     \
    X(PFNGLREQUESTRESIDENTPROGRAMSNVPROC, glRequestResidentProgramsNV)                             \
    X(PFNGLGETPROGRAMPARAMETERFVNVPROC, glGetProgramParameterfvNV)                                 \
    X(PFNGLGETPROGRAMPARAMETERDVNVPROC, glGetProgramParameterdvNV)                                 \
    X(PFNGLGETPROGRAMIVNVPROC, glGetProgramivNV)                                                   \
    X(PFNGLGETPROGRAMSTRINGNVPROC, glGetProgramStringNV)                                           \
    X(PFNGLGETTRACKMATRIXIVNVPROC, glGetTrackMatrixivNV)                                           \
    X(PFNGLGETVERTEXATTRIBDVNVPROC, glGetVertexAttribdvNV)                                         \
    X(PFNGLGETVERTEXATTRIBFVNVPROC, glGetVertexAttribfvNV)                                         \
    X(PFNGLGETVERTEXATTRIBIVNVPROC, glGetVertexAttribivNV)                                         \
    X(PFNGLGETVERTEXATTRIBPOINTERVNVPROC, glGetVertexAttribPointervNV)                             \
    X(PFNGLISPROGRAMNVPROC, glIsProgramNV)                                                         \
    X(PFNGLLOADPROGRAMNVPROC, glLoadProgramNV)                                                     \
    X(PFNGLPROGRAMPARAMETER4FNVPROC, glProgramParameter4fNV)                                       \
    X(PFNGLPROGRAMPARAMETER4DNVPROC, glProgramParameter4dNV)                                       \
    X(PFNGLPROGRAMPARAMETER4FVNVPROC, glProgramParameter4fvNV)                                     \
    X(PFNGLPROGRAMPARAMETER4DVNVPROC, glProgramParameter4dvNV)                                     \
    X(PFNGLPROGRAMPARAMETERS4FVNVPROC, glProgramParameters4fvNV)                                   \
    X(PFNGLPROGRAMPARAMETERS4DVNVPROC, glProgramParameters4dvNV)                                   \
    X(PFNGLTRACKMATRIXNVPROC, glTrackMatrixNV)                                                     \
    X(PFNGLVERTEXATTRIBPOINTERNVPROC, glVertexAttribPointerNV)                                     \
    X(PFNGLVERTEXATTRIB1SNVPROC, glVertexAttrib1sNV)                                               \
    X(PFNGLVERTEXATTRIB1FNVPROC, glVertexAttrib1fNV)                                               \
    X(PFNGLVERTEXATTRIB1DNVPROC, glVertexAttrib1dNV)                                               \
    X(PFNGLVERTEXATTRIB2SNVPROC, glVertexAttrib2sNV)                                               \
    X(PFNGLVERTEXATTRIB2FNVPROC, glVertexAttrib2fNV)                                               \
    X(PFNGLVERTEXATTRIB2DNVPROC, glVertexAttrib2dNV)                                               \
    X(PFNGLVERTEXATTRIB3SNVPROC, glVertexAttrib3sNV)                                               \
    X(PFNGLVERTEXATTRIB3FNVPROC, glVertexAttrib3fNV)                                               \
    X(PFNGLVERTEXATTRIB3DNVPROC, glVertexAttrib3dNV)                                               \
    X(PFNGLVERTEXATTRIB4SNVPROC, glVertexAttrib4sNV)                                               \
    X(PFNGLVERTEXATTRIB4FNVPROC, glVertexAttrib4fNV)                                               \
    X(PFNGLVERTEXATTRIB4DNVPROC, glVertexAttrib4dNV)                                               \
    X(PFNGLVERTEXATTRIB4UBNVPROC, glVertexAttrib4ubNV)                                             \
    X(PFNGLVERTEXATTRIB1SVNVPROC, glVertexAttrib1svNV)                                             \
    X(PFNGLVERTEXATTRIB1FVNVPROC, glVertexAttrib1fvNV)                                             \
    X(PFNGLVERTEXATTRIB1DVNVPROC, glVertexAttrib1dvNV)                                             \
    X(PFNGLVERTEXATTRIB2SVNVPROC, glVertexAttrib2svNV)                                             \
    X(PFNGLVERTEXATTRIB2FVNVPROC, glVertexAttrib2fvNV)                                             \
    X(PFNGLVERTEXATTRIB2DVNVPROC, glVertexAttrib2dvNV)                                             \
    X(PFNGLVERTEXATTRIB3SVNVPROC, glVertexAttrib3svNV)                                             \
    X(PFNGLVERTEXATTRIB3FVNVPROC, glVertexAttrib3fvNV)                                             \
    X(PFNGLVERTEXATTRIB3DVNVPROC, glVertexAttrib3dvNV)                                             \
    X(PFNGLVERTEXATTRIB4SVNVPROC, glVertexAttrib4svNV)                                             \
    X(PFNGLVERTEXATTRIB4FVNVPROC, glVertexAttrib4fvNV)                                             \
    X(PFNGLVERTEXATTRIB4DVNVPROC, glVertexAttrib4dvNV)                                             \
    X(PFNGLVERTEXATTRIB4UBVNVPROC, glVertexAttrib4ubvNV)                                           \
    X(PFNGLVERTEXATTRIBS1SVNVPROC, glVertexAttribs1svNV)                                           \
    X(PFNGLVERTEXATTRIBS1FVNVPROC, glVertexAttribs1fvNV)                                           \
    X(PFNGLVERTEXATTRIBS1DVNVPROC, glVertexAttribs1dvNV)                                           \
    X(PFNGLVERTEXATTRIBS2SVNVPROC, glVertexAttribs2svNV)                                           \
    X(PFNGLVERTEXATTRIBS2FVNVPROC, glVertexAttribs2fvNV)                                           \
    X(PFNGLVERTEXATTRIBS2DVNVPROC, glVertexAttribs2dvNV)                                           \
    X(PFNGLVERTEXATTRIBS3SVNVPROC, glVertexAttribs3svNV)                                           \
    X(PFNGLVERTEXATTRIBS3FVNVPROC, glVertexAttribs3fvNV)                                           \
    X(PFNGLVERTEXATTRIBS3DVNVPROC, glVertexAttribs3dvNV)                                           \
    X(PFNGLVERTEXATTRIBS4SVNVPROC, glVertexAttribs4svNV)                                           \
    X(PFNGLVERTEXATTRIBS4FVNVPROC, glVertexAttribs4fvNV)                                           \
    X(PFNGLVERTEXATTRIBS4DVNVPROC, glVertexAttribs4dvNV)                                           \
    X(PFNGLVERTEXATTRIBS4UBVNVPROC, glVertexAttribs4ubvNV)
