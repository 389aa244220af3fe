#include "x11_state.h"

namespace win32 {
namespace {
int cursorCount = 0;
}

bool CursorHidden() {
    return cursorCount < 0;
}

} // namespace win32

using namespace win32;

BOOL WINAPI GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    Display* dpy = GetDisplay();
    if (!dpy)
        return FALSE;
    // The pump's events keep the position current without a round trip to the server.
    if (TrackedPointerPosition(point))
        return TRUE;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return FALSE;
    point->x = rootX;
    point->y = rootY;
    return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
    // A display counter: the cursor is shown while it is 0 or more.
    const bool wasHidden = CursorHidden();
    cursorCount += show ? 1 : -1;
    if (wasHidden != CursorHidden())
        ApplyCursorToAll();
    return cursorCount;
}
