#pragma once

// The host on Windows: the system directory's opengl32.dll, loaded on first use (never while the
// loader runs DllMain), and one host table per context.

#include <windows.h>

namespace nvemu {

// The system opengl32.dll's export of that name, or null (loading the DLL on first use).
void (*SystemOpenGLExport(const char* name))();
// The system's wglGetProcAddress(name) in the current context, null for every answer that is
// no function.
PROC SystemProcAddress(LPCSTR name);

// The host's functions for `context`, which the calling thread has just made current (null: no
// context): found through the system's wglGetProcAddress while it is current.
void SelectHostTable(HGLRC context);
// `context` was deleted: a later context with the same handle starts with a table of its own.
void ForgetHostTable(HGLRC context);

} // namespace nvemu
