/*
 * Writes the properties by which a window manager knows a top-level window: title, protocols,
 * process id and type. Each call replaces the old values.
 */
#include "x11_state.h"

#include <X11/Xatom.h>

#include <string>
#include <unistd.h>

namespace win32 {

void SetAtomProperty(Display* dpy, ::Window xid, const char* property, const char* value) {
    const Atom atom = GetAtom(value);
    XChangeProperty(dpy, xid, GetAtom(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atom), 1);
}

void SetTopLevelProperties(Display* dpy, ::Window xid, const TopLevelProperties& properties) {
    XStoreName(dpy, xid, properties.title);
    const std::string utf8 = Utf8FromAnsi(properties.title);
    XChangeProperty(dpy, xid, GetAtom("_NET_WM_NAME"), GetAtom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));

    Atom protocols[2] = {GetAtom("WM_DELETE_WINDOW"), GetAtom("_NET_WM_PING")};
    // The ping atom stands last, so a count of 1 leaves out just that one.
    XSetWMProtocols(dpy, xid, protocols, properties.answersPing ? 2 : 1);

    // Xlib takes format 32 data as an array of long, even where a long has 64 bits.
    const long pid = getpid();
    XChangeProperty(dpy, xid, GetAtom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    SetAtomProperty(dpy, xid, "_NET_WM_WINDOW_TYPE", properties.windowType);
}

} // namespace win32
