/*
 * Holds the lists of extension functions as macros that take another macro, X, and apply it to one
 * type and name pair after another. The declarations, the null-initialised definitions and the
 * fetches all expand from the same lists, so a function added here gets all three at once. Nothing
 * separates the entries, so the macro passed as X must end its own statement. Each name serves as
 * the pointer's identifier and, turned into a string, as the argument of wglGetProcAddress, so its
 * spelling must match the driver's. A new ARB_multitexture entry that the host's gl.h also
 * declares needs its rename and #undef in gl_headers.h too.
 */
#pragma once

#include "nv_entry_points.h"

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

// A list of one, kept in the same form so that the shared declare, define and fetch macros work on
// it unchanged: the fetch becomes glTexImage3DEXT = ... wglGetProcAddress("glTexImage3DEXT"). The
// pointer stays null when the extension is not found, so test EXT_texture3D_supported before
// calling through it.
#define EXT_TEXTURE3D_ENTRY_POINTS(X) X(PFNGLTEXIMAGE3DEXTPROC, glTexImage3DEXT)

// The NV extensions' tables are the ones the extension layer is built from; the framework takes
// each entry point's type and name.
#define NV_REGISTER_COMBINERS_ENTRY_POINTS(X) NV_REGISTER_COMBINERS_TABLE(NV_TYPE_AND_NAME, X)
// X is not applied here but handed on by name, with NV_TYPE_AND_NAME as the adapter between the
// table's rows and X's two arguments. Both macros are expanded only where this list is used, so
// they must still be defined there. The pointers stay null until SetUpNV_vertex_program has found
// the extension, which is why a program can be loaded only after it succeeds.
#define NV_VERTEX_PROGRAM_ENTRY_POINTS(X) NV_VERTEX_PROGRAM_TABLE(NV_TYPE_AND_NAME, X)
