/*
 * Serves the WGL context calls and SwapBuffers through GLX. An HGLRC is a number from the window
 * layer, which a table maps to the GLX context and the pixel format it was created with. Making a
 * context current goes from DC to window to X window id, and requires the DC to carry that same
 * format. The variable current follows successful binds, so that unbinding and deletion know
 * whether GLX has something to release.
 */
#include "wgl_state.h"

#include "x11_state.h"

#include <unordered_map>

namespace wgl {
namespace {

struct Context {
    GLXContext glx = nullptr;
    int format = 0;
};

std::unordered_map<uintptr_t, Context> contexts;
HGLRC current = nullptr;

Context* FindContext(HGLRC hRC) {
    auto found = contexts.find(reinterpret_cast<uintptr_t>(hRC));
    return found == contexts.end() ? nullptr : &found->second;
}

} // namespace
} // namespace wgl

using namespace wgl;

HGLRC WINAPI wglCreateContext(HDC hDC) {
    if (win32::ShouldFail("wglCreateContext"))
        return nullptr;
    Display* dpy = win32::GetDisplay();
    win32::DeviceContext* dc = win32::FindDC(hDC);
    if (!dpy || !dc)
        return nullptr;
    const PixelFormat* format = FindPixelFormat(dc->pixelFormat);
    if (!format)
        return nullptr;
    GLXContext glx = glXCreateNewContext(dpy, format->config, GLX_RGBA_TYPE, nullptr, True);
    if (!glx)
        return nullptr;
    const uintptr_t handle = win32::NewHandleValue();
    // The format number is kept beside the context because wglMakeCurrent compares it later.
    contexts[handle] = Context{glx, dc->pixelFormat};
    return reinterpret_cast<HGLRC>(handle);
}

BOOL WINAPI wglMakeCurrent(HDC hDC, HGLRC hRC) {
    if (win32::ShouldFail("wglMakeCurrent"))
        return FALSE;
    Display* dpy = win32::GetDisplay();
    if (!dpy)
        return FALSE;
    if (!hRC) {
        // With nothing current, unbinding succeeds without asking GLX.
        if (current && !glXMakeCurrent(dpy, None, nullptr))
            return FALSE;
        current = nullptr;
        return TRUE;
    }
    Context* context = FindContext(hRC);
    win32::DeviceContext* dc = win32::FindDC(hDC);
    // A context made with format 3 is refused on a DC set to format 5, or on one still at 0.
    if (!context || !dc || dc->pixelFormat != context->format)
        return FALSE;
    win32::WindowObject* window = win32::FindWindow(dc->window);
    if (!window || !window->xid)
        return FALSE;
    if (!glXMakeCurrent(dpy, window->xid, context->glx))
        return FALSE;
    // Set after GLX has agreed, so a failed switch leaves the old handle in place.
    current = hRC;
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC hRC) {
    if (win32::ShouldFail("wglDeleteContext"))
        return FALSE;
    Display* dpy = win32::GetDisplay();
    Context* context = FindContext(hRC);
    if (!dpy || !context)
        return FALSE;
    // A current context stops being current first.
    if (current == hRC) {
        glXMakeCurrent(dpy, None, nullptr);
        current = nullptr;
    }
    glXDestroyContext(dpy, context->glx);
    // Erased last: context points into this table entry.
    contexts.erase(reinterpret_cast<uintptr_t>(hRC));
    return TRUE;
}

PROC WINAPI wglGetProcAddress(LPCSTR name) {
    if (!name)
        return nullptr;
    return reinterpret_cast<PROC>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

BOOL WINAPI SwapBuffers(HDC hDC) {
    Display* dpy = win32::GetDisplay();
    win32::DeviceContext* dc = win32::FindDC(hDC);
    if (!dpy || !dc || !dc->pixelFormat)
        return FALSE;
    win32::WindowObject* window = win32::FindWindow(dc->window);
    if (!window || !window->xid)
        return FALSE;
    glXSwapBuffers(dpy, window->xid);
    return TRUE;
}
