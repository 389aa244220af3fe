#pragma once

// The host's <GL/gl.h> declares the ARB_multitexture entry points as functions, but the program
// reaches every extension entry point through a global pointer of the same name (extensions.h).
// Both cannot share one name, so the header's prototypes are renamed while it is read and the
// names are free again afterwards. Include this (through extensions.h) before anything that pulls
// in <GL/gl.h>, such as <GL/glu.h> or <GL/glx.h>.

#ifdef __gl_h_
#error "<GL/gl.h> was included before extensions.h; include extensions.h first"
#endif

// As on Windows, <windows.h> comes first: it settles APIENTRY for the GL headers.
#include <windows.h>

#define glActiveTextureARB glActiveTextureARB_hostPrototype
#define glClientActiveTextureARB glClientActiveTextureARB_hostPrototype
#define glMultiTexCoord1dARB glMultiTexCoord1dARB_hostPrototype
#define glMultiTexCoord1dvARB glMultiTexCoord1dvARB_hostPrototype
#define glMultiTexCoord1fARB glMultiTexCoord1fARB_hostPrototype
#define glMultiTexCoord1fvARB glMultiTexCoord1fvARB_hostPrototype
#define glMultiTexCoord1iARB glMultiTexCoord1iARB_hostPrototype
#define glMultiTexCoord1ivARB glMultiTexCoord1ivARB_hostPrototype
#define glMultiTexCoord1sARB glMultiTexCoord1sARB_hostPrototype
#define glMultiTexCoord1svARB glMultiTexCoord1svARB_hostPrototype
#define glMultiTexCoord2dARB glMultiTexCoord2dARB_hostPrototype
#define glMultiTexCoord2dvARB glMultiTexCoord2dvARB_hostPrototype
#define glMultiTexCoord2fARB glMultiTexCoord2fARB_hostPrototype
#define glMultiTexCoord2fvARB glMultiTexCoord2fvARB_hostPrototype
#define glMultiTexCoord2iARB glMultiTexCoord2iARB_hostPrototype
#define glMultiTexCoord2ivARB glMultiTexCoord2ivARB_hostPrototype
#define glMultiTexCoord2sARB glMultiTexCoord2sARB_hostPrototype
#define glMultiTexCoord2svARB glMultiTexCoord2svARB_hostPrototype
#define glMultiTexCoord3dARB glMultiTexCoord3dARB_hostPrototype
#define glMultiTexCoord3dvARB glMultiTexCoord3dvARB_hostPrototype
#define glMultiTexCoord3fARB glMultiTexCoord3fARB_hostPrototype
#define glMultiTexCoord3fvARB glMultiTexCoord3fvARB_hostPrototype
#define glMultiTexCoord3iARB glMultiTexCoord3iARB_hostPrototype
#define glMultiTexCoord3ivARB glMultiTexCoord3ivARB_hostPrototype
#define glMultiTexCoord3sARB glMultiTexCoord3sARB_hostPrototype
#define glMultiTexCoord3svARB glMultiTexCoord3svARB_hostPrototype
#define glMultiTexCoord4dARB glMultiTexCoord4dARB_hostPrototype
#define glMultiTexCoord4dvARB glMultiTexCoord4dvARB_hostPrototype
#define glMultiTexCoord4fARB glMultiTexCoord4fARB_hostPrototype
#define glMultiTexCoord4fvARB glMultiTexCoord4fvARB_hostPrototype
#define glMultiTexCoord4iARB glMultiTexCoord4iARB_hostPrototype
#define glMultiTexCoord4ivARB glMultiTexCoord4ivARB_hostPrototype
#define glMultiTexCoord4sARB glMultiTexCoord4sARB_hostPrototype
#define glMultiTexCoord4svARB glMultiTexCoord4svARB_hostPrototype

#include <GL/gl.h>
#include <GL/glext.h>

#undef glActiveTextureARB
#undef glClientActiveTextureARB
#undef glMultiTexCoord1dARB
#undef glMultiTexCoord1dvARB
#undef glMultiTexCoord1fARB
#undef glMultiTexCoord1fvARB
#undef glMultiTexCoord1iARB
#undef glMultiTexCoord1ivARB
#undef glMultiTexCoord1sARB
#undef glMultiTexCoord1svARB
#undef glMultiTexCoord2dARB
#undef glMultiTexCoord2dvARB
#undef glMultiTexCoord2fARB
#undef glMultiTexCoord2fvARB
#undef glMultiTexCoord2iARB
#undef glMultiTexCoord2ivARB
#undef glMultiTexCoord2sARB
#undef glMultiTexCoord2svARB
#undef glMultiTexCoord3dARB
#undef glMultiTexCoord3dvARB
#undef glMultiTexCoord3fARB
#undef glMultiTexCoord3fvARB
#undef glMultiTexCoord3iARB
#undef glMultiTexCoord3ivARB
#undef glMultiTexCoord3sARB
#undef glMultiTexCoord3svARB
#undef glMultiTexCoord4dARB
#undef glMultiTexCoord4dvARB
#undef glMultiTexCoord4fARB
#undef glMultiTexCoord4fvARB
#undef glMultiTexCoord4iARB
#undef glMultiTexCoord4ivARB
#undef glMultiTexCoord4sARB
#undef glMultiTexCoord4svARB
