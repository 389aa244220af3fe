// The WGL entry points the layer intercepts (tables/wgl_entry_points.def): contexts created,
// shared after creation (WGL's way), made current and deleted; the functions wglGetProcAddress
// hands out; outline font lists, which the system's DLL compiles where the layer does not see the
// calls (bitmap font lists: wgl_font_bitmaps.cpp).

#include "exports.h"

#include "../core/context_registry.h"
#include "../core/display_list.h"
#include "../core/hooks.h"
#include "../core/list_rebase.h"
#include "../core/text_batch.h"
#include "../host/host_table.h"
#include "../host/windows_host.h"

namespace nvemu {
namespace hooks {

namespace {

HGLRC Created(HGLRC context, HGLRC share) {
    NoteCreatedContext(context, share);
    return context;
}

// The host made `context` current on this thread (null: none).
void Current(HGLRC context) {
    SelectHostTable(context);
    MadeCurrent(context);
}

// Lists `base` to `base + count - 1` are the system's font lists now: whatever the layer kept of
// them goes, and the list ranges learn that they were defined, without a call that reads the
// list base.
template <typename Compile> BOOL FontLists(DWORD count, DWORD base, Compile compile) {
    Context* context = tCurrent;
    if (context != nullptr && count > 0)
        ListRecordsDeleted(*context, base, static_cast<GLsizei>(count));
    BOOL ok = compile();
    if (ok && context != nullptr)
        for (DWORD i = 0; i < count; ++i) {
            ListDefinitionBegins(context, base + i);
            ListDefinitionEnds(context);
        }
    return ok;
}

} // namespace

PROC wglGetProcAddress(LPCSTR name) {
    if (void (*emulated)() = EmulatedProcAddress(name))
        return reinterpret_cast<PROC>(emulated);
    PROC host = SystemProcAddress(name);
    // An intercepted function only where the host has it: programs take NULL for "not here".
    if (host != nullptr)
        if (void (*intercepted)() = InterceptedProcAddress(name))
            return reinterpret_cast<PROC>(intercepted);
    return host;
}

HGLRC wglCreateContext(HDC dc) {
    return Created(NVEMU_HOST(wglCreateContext)(dc), nullptr);
}

HGLRC wglCreateLayerContext(HDC dc, int layer) {
    return Created(NVEMU_HOST(wglCreateLayerContext)(dc, layer), nullptr);
}

HGLRC wglCreateContextAttribsARB(HDC dc, HGLRC share, const int* attributes) {
    return Created(NVEMU_HOST(wglCreateContextAttribsARB)(dc, share, attributes), share);
}

BOOL wglShareLists(HGLRC source, HGLRC destination) {
    BOOL ok = NVEMU_HOST(wglShareLists)(source, destination);
    if (ok)
        ShareListsFromNowOn(destination, source);
    return ok;
}

BOOL wglDeleteContext(HGLRC context) {
    const Context* current = tCurrent;
    const bool currentHere = current != nullptr && current->glxContext == context;
    // Deleted while current here: its lists go while they still can.
    if (currentHere)
        TextBatchLeavingContext(nullptr);
    // Our records go first, as with GLX: a context made meanwhile on another thread may be handed
    // the same handle.
    ForgetContext(context);
    BOOL ok = NVEMU_HOST(wglDeleteContext)(context);
    if (!ok)
        return ok;
    // Deleting the calling thread's current context releases it first.
    if (currentHere)
        Current(nullptr);
    ForgetHostTable(context);
    return ok;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    TextBatchLeavingContext(context);
    BOOL ok = NVEMU_HOST(wglMakeCurrent)(dc, context);
    if (ok)
        Current(context);
    return ok;
}

BOOL wglMakeContextCurrentARB(HDC draw, HDC read, HGLRC context) {
    TextBatchLeavingContext(context);
    BOOL ok = NVEMU_HOST(wglMakeContextCurrentARB)(draw, read, context);
    if (ok)
        Current(context);
    return ok;
}

BOOL wglUseFontOutlinesA(HDC dc, DWORD first, DWORD count, DWORD base, FLOAT deviation,
                         FLOAT extrusion, int format, LPGLYPHMETRICSFLOAT metrics) {
    return FontLists(count, base, [&] {
        return NVEMU_HOST(wglUseFontOutlinesA)(dc, first, count, base, deviation, extrusion, format,
                                               metrics);
    });
}

BOOL wglUseFontOutlinesW(HDC dc, DWORD first, DWORD count, DWORD base, FLOAT deviation,
                         FLOAT extrusion, int format, LPGLYPHMETRICSFLOAT metrics) {
    return FontLists(count, base, [&] {
        return NVEMU_HOST(wglUseFontOutlinesW)(dc, first, count, base, deviation, extrusion, format,
                                               metrics);
    });
}

} // namespace hooks
} // namespace nvemu
