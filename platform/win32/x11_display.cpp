#include "x11_state.h"

#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace win32 {
namespace {

Display* display = nullptr;
bool triedToOpen = false;

int ReportXError(Display* dpy, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(dpy, event->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, event->request_code,
                 event->minor_code, event->resourceid);
    return 0;
}

int ReportXIOError(Display*) {
    std::fprintf(stderr, "X connection to the display was lost\n");
    std::fflush(stderr);
    return 0;
}

} // namespace

Display* GetDisplay() {
    if (display || triedToOpen)
        return display;
    triedToOpen = true;
    XSetErrorHandler(ReportXError);
    XSetIOErrorHandler(ReportXIOError);
    display = XOpenDisplay(nullptr);
    if (!display) {
        // The cause of every failure that follows, said once.
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            std::fprintf(stderr, "No X display: DISPLAY is not set\n");
        else
            std::fprintf(stderr, "Cannot open the X display \"%s\"\n", name);
        std::fflush(stderr);
        return nullptr;
    }
    // A held key then repeats its press without the synthetic releases in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    return display;
}

Atom GetAtom(const char* name) {
    static std::unordered_map<std::string, Atom> atoms;
    Display* dpy = GetDisplay();
    if (!dpy)
        return 0;
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    const Atom atom = XInternAtom(dpy, name, False);
    atoms.emplace(name, atom);
    return atom;
}

uintptr_t NewHandleValue() {
    // Small even numbers that no allocation returns; one counter for every kind of handle, so a
    // handle passed to the wrong kind of call is rejected too.
    static uintptr_t next = 0x1000;
    next += 4;
    return next;
}

} // namespace win32
