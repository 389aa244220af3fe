// A stand-in for the system's opengl32.dll, which the layer takes as its host through
// NVEMU_HOST_GL: contexts are numbers, and wglGetProcAddress answers as Windows may, NULL with no
// context current and a function of each context's own otherwise. Each call of that function
// records which context's it was (standin_last_call).

#include <windows.h>

#include <GL/gl.h>

#include <cstring>

namespace {

// Contexts are handed out as 1, 2, 3...; a deleted one's number is handed out again, as a
// driver may reuse a handle, but the context behind it is a new one (its generation).
constexpr int kContexts = 8;
int gGeneration[kContexts] = {};
bool gLive[kContexts] = {};
int gNextGeneration = 1;
thread_local int tCurrent = 0;
volatile LONG gLastCall = 0;

template <int Context>
void APIENTRY DrawRangeElements(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*) {
    InterlockedExchange(&gLastCall, Context);
}

using Draw = void(APIENTRY*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
// One function per generation of context.
const Draw kDraws[] = {nullptr,
                       &DrawRangeElements<1>,
                       &DrawRangeElements<2>,
                       &DrawRangeElements<3>,
                       &DrawRangeElements<4>,
                       &DrawRangeElements<5>,
                       &DrawRangeElements<6>,
                       &DrawRangeElements<7>};

} // namespace

extern "C" {

// The generation of the context whose function was called last (0: none yet).
__declspec(dllexport) LONG standin_last_call() {
    return gLastCall;
}

__declspec(dllexport) HGLRC WINAPI wglCreateContext(HDC) {
    for (int i = 1; i < kContexts; ++i)
        if (!gLive[i] && gNextGeneration < kContexts) {
            gLive[i] = true;
            gGeneration[i] = gNextGeneration++;
            return reinterpret_cast<HGLRC>(static_cast<INT_PTR>(i));
        }
    return nullptr;
}

__declspec(dllexport) BOOL WINAPI wglDeleteContext(HGLRC context) {
    const INT_PTR i = reinterpret_cast<INT_PTR>(context);
    if (i <= 0 || i >= kContexts || !gLive[i])
        return FALSE;
    gLive[i] = false;
    if (tCurrent == i)
        tCurrent = 0;
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI wglMakeCurrent(HDC, HGLRC context) {
    const INT_PTR i = reinterpret_cast<INT_PTR>(context);
    if (i < 0 || i >= kContexts || (i > 0 && !gLive[i]))
        return FALSE;
    tCurrent = static_cast<int>(i);
    return TRUE;
}

__declspec(dllexport) PROC WINAPI wglGetProcAddress(LPCSTR name) {
    if (tCurrent == 0)
        return nullptr;
    // As some drivers say "none".
    if (std::strcmp(name, "glDrawRangeElementsEXT") == 0)
        return reinterpret_cast<PROC>(static_cast<INT_PTR>(1));
    if (std::strcmp(name, "glDrawRangeElements") != 0)
        return nullptr;
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(kDraws[gGeneration[tCurrent]]));
}

// What the layer asks of a context it sets up: a GL 1.5 context without the ARB programs, so
// that it emulates nothing and asks no more.
__declspec(dllexport) const GLubyte* APIENTRY glGetString(GLenum name) {
    if (tCurrent == 0)
        return nullptr;
    return reinterpret_cast<const GLubyte*>(name == GL_VERSION ? "1.5 stand-in" : "");
}

__declspec(dllexport) void APIENTRY glGetIntegerv(GLenum, GLint* value) {
    *value = 1;
}

__declspec(dllexport) GLenum APIENTRY glGetError() {
    return GL_NO_ERROR;
}

} // extern "C"
