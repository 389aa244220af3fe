#pragma once

// The window system's types, which its rows of the entry-point table name: GLX's on Linux,
// Windows' own (HDC, HGLRC, PROC) on Windows.

#include <GL/gl.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <GL/glx.h>
#endif
