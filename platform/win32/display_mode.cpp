/*
 * Answers requests to change the display mode by comparing them with the current X screen, which
 * is left as it is. A request that agrees in the fields it marks as set turns one flag on, and a
 * null request turns it off. FullscreenModeActive reports that flag to the rest of the program.
 */
#include "x11_state.h"

#include <cstddef>

namespace win32 {
namespace {
bool fullscreenActive = false;

int BitsPerPixelOfDepth(Display* dpy, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    int bits = depth;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}
} // namespace

bool FullscreenModeActive() {
    return fullscreenActive;
}

} // namespace win32

using namespace win32;

// The X screen keeps its mode: the only mode that can be "changed to" is the current one.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* devMode, DWORD flags) {
    if (ShouldFail("ChangeDisplaySettingsA"))
        return DISP_CHANGE_FAILED;
    if (!devMode) {
        fullscreenActive = false;
        return DISP_CHANGE_SUCCESSFUL;
    }
    Display* dpy = GetDisplay();
    if (!dpy)
        return DISP_CHANGE_FAILED;
    // The size must cover the width, height and depth members before they are read.
    if (devMode->dmSize < offsetof(DEVMODEA, dmDisplayFlags))
        return DISP_CHANGE_BADMODE;
    const int screen = DefaultScreen(dpy);
    if ((devMode->dmFields & DM_PELSWIDTH) &&
        devMode->dmPelsWidth != static_cast<DWORD>(DisplayWidth(dpy, screen)))
        return DISP_CHANGE_BADMODE;
    if ((devMode->dmFields & DM_PELSHEIGHT) &&
        devMode->dmPelsHeight != static_cast<DWORD>(DisplayHeight(dpy, screen)))
        return DISP_CHANGE_BADMODE;
    if (devMode->dmFields & DM_BITSPERPEL) {
        const int depth = DefaultDepth(dpy, screen);
        const DWORD bits = devMode->dmBitsPerPel;
        // Either figure is accepted: a depth of 24 stored in 32-bit pixels matches both 24 and 32.
        if (bits != static_cast<DWORD>(depth) &&
            bits != static_cast<DWORD>(BitsPerPixelOfDepth(dpy, depth)))
            return DISP_CHANGE_BADMODE;
    }
    // A test passes the same checks but must leave the flag alone.
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    fullscreenActive = true;
    return DISP_CHANGE_SUCCESSFUL;
}
