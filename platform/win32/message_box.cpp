#include "x11_state.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace {

struct Button {
    const char* label;
    int id;
    int x, y, width, height;
};

std::vector<Button> ButtonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"OK", IDOK, 0, 0, 0, 0}, {"Cancel", IDCANCEL, 0, 0, 0, 0}};
    case MB_ABORTRETRYIGNORE:
        return {{"Abort", IDABORT, 0, 0, 0, 0},
                {"Retry", IDRETRY, 0, 0, 0, 0},
                {"Ignore", IDIGNORE, 0, 0, 0, 0}};
    case MB_YESNOCANCEL:
        return {
            {"Yes", IDYES, 0, 0, 0, 0}, {"No", IDNO, 0, 0, 0, 0}, {"Cancel", IDCANCEL, 0, 0, 0, 0}};
    case MB_YESNO:
        return {{"Yes", IDYES, 0, 0, 0, 0}, {"No", IDNO, 0, 0, 0, 0}};
    case MB_RETRYCANCEL:
        return {{"Retry", IDRETRY, 0, 0, 0, 0}, {"Cancel", IDCANCEL, 0, 0, 0, 0}};
    default:
        return {{"OK", IDOK, 0, 0, 0, 0}};
    }
}

// Escape and the close box give Cancel where there is one; a box without it answers with its
// declining button (OK for a plain notice, No for a question).
int DismissAnswer(const std::vector<Button>& buttons) {
    for (const Button& button : buttons)
        if (button.id == IDCANCEL)
            return IDCANCEL;
    for (const Button& button : buttons)
        if (button.id == IDNO)
            return IDNO;
    return buttons.back().id;
}

std::vector<std::string> SplitLines(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else if (*p != '\r')
            lines.back() += *p;
    }
    return lines;
}

struct BoxWindow {
    ::Window xid;
};

Bool IsForBox(Display*, XEvent* event, XPointer arg) {
    return event->xany.window == reinterpret_cast<BoxWindow*>(arg)->xid;
}

} // namespace
} // namespace win32

using namespace win32;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (ShouldFail("MessageBoxA"))
        return 0;
    Display* dpy = GetDisplay();
    if (!dpy)
        return 0;
    const int screen = DefaultScreen(dpy);
    std::vector<Button> buttons = ButtonsFor(type);
    int focused = std::min<int>(static_cast<int>((type & MB_DEFMASK) >> 8),
                                static_cast<int>(buttons.size()) - 1);
    const std::vector<std::string> lines = SplitLines(text);
    const std::string title = caption ? caption : "Error";

    XFontStruct* font = XLoadQueryFont(dpy, "fixed");
    const int ascent = font ? font->ascent : 10;
    const int descent = font ? font->descent : 3;
    auto textWidth = [&](const std::string& s) {
        return font ? XTextWidth(font, s.c_str(), static_cast<int>(s.size()))
                    : 6 * static_cast<int>(s.size());
    };
    const int padding = 16;
    const int lineHeight = ascent + descent + 2;
    int width = 0;
    for (const std::string& line : lines)
        width = std::max(width, textWidth(line));
    const int buttonHeight = lineHeight + 10;
    int buttonsWidth = 0;
    for (Button& button : buttons) {
        button.width = std::max(75, textWidth(button.label) + 24);
        button.height = buttonHeight;
        buttonsWidth += button.width + (buttonsWidth ? 8 : 0);
    }
    width = std::max({width, buttonsWidth, 200}) + 2 * padding;
    const int height =
        padding + lineHeight * static_cast<int>(lines.size()) + padding + buttonHeight + padding;
    int x = (width - buttonsWidth) / 2;
    for (Button& button : buttons) {
        button.x = x;
        button.y = height - padding - buttonHeight;
        x += button.width + 8;
    }

    XSetWindowAttributes attributes = {};
    attributes.background_pixel = WhitePixel(dpy, screen);
    attributes.border_pixel = BlackPixel(dpy, screen);
    attributes.event_mask =
        KeyPressMask | ButtonPressMask | ButtonReleaseMask | ExposureMask | StructureNotifyMask;
    const int left = std::max(0, (DisplayWidth(dpy, screen) - width) / 2);
    const int top = std::max(0, (DisplayHeight(dpy, screen) - height) / 2);
    BoxWindow box = {XCreateWindow(dpy, RootWindow(dpy, screen), left, top,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                                   CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWBorderPixel | CWEventMask, &attributes)};
    if (!box.xid) {
        if (font)
            XFreeFont(dpy, font);
        return 0;
    }
    XStoreName(dpy, box.xid, title.c_str());
    const std::string utf8 = Utf8FromAnsi(title.c_str());
    XChangeProperty(dpy, box.xid, GetAtom("_NET_WM_NAME"), GetAtom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    Atom deleteWindow = GetAtom("WM_DELETE_WINDOW");
    XSetWMProtocols(dpy, box.xid, &deleteWindow, 1);
    const long pid = getpid();
    XChangeProperty(dpy, box.xid, GetAtom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom dialogType = GetAtom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(dpy, box.xid, GetAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    if (WindowObject* ownerWindow = FindWindow(owner))
        XSetTransientForHint(dpy, box.xid, ownerWindow->xid);
    if (XSizeHints* size = XAllocSizeHints()) {
        size->flags = USPosition | PMinSize | PMaxSize;
        size->x = left;
        size->y = top;
        size->min_width = size->max_width = width;
        size->min_height = size->max_height = height;
        XSetWMNormalHints(dpy, box.xid, size);
        XFree(size);
    }
    if (XWMHints* hints = XAllocWMHints()) {
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints(dpy, box.xid, hints);
        XFree(hints);
    }

    GC gc = XCreateGC(dpy, box.xid, 0, nullptr);
    if (font)
        XSetFont(dpy, gc, font->fid);
    XMapRaised(dpy, box.xid);
    XSync(dpy, False);

    auto draw = [&] {
        XClearWindow(dpy, box.xid);
        XSetForeground(dpy, gc, BlackPixel(dpy, screen));
        int y = padding + ascent;
        for (const std::string& line : lines) {
            XDrawString(dpy, box.xid, gc, padding, y, line.c_str(), static_cast<int>(line.size()));
            y += lineHeight;
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Button& button = buttons[i];
            XDrawRectangle(dpy, box.xid, gc, button.x, button.y,
                           static_cast<unsigned>(button.width),
                           static_cast<unsigned>(button.height));
            if (static_cast<int>(i) == focused)
                XDrawRectangle(dpy, box.xid, gc, button.x + 2, button.y + 2,
                               static_cast<unsigned>(button.width - 4),
                               static_cast<unsigned>(button.height - 4));
            const int labelWidth = textWidth(button.label);
            XDrawString(dpy, box.xid, gc, button.x + (button.width - labelWidth) / 2,
                        button.y + (button.height + ascent - descent) / 2, button.label,
                        static_cast<int>(std::string(button.label).size()));
        }
        XFlush(dpy);
    };
    auto buttonAt = [&](int px, int py) {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (px >= buttons[i].x && px < buttons[i].x + buttons[i].width && py >= buttons[i].y &&
                py < buttons[i].y + buttons[i].height)
                return static_cast<int>(i);
        return -1;
    };

    int answer = 0;
    int pressed = -1;
    bool focusGiven = false;
    while (!answer) {
        XEvent event;
        XIfEvent(dpy, &event, IsForBox, reinterpret_cast<XPointer>(&box));
        switch (event.type) {
        case MapNotify:
            if (!focusGiven) {
                XSetInputFocus(dpy, box.xid, RevertToParent, CurrentTime);
                focusGiven = true;
            }
            break;
        case Expose:
            if (event.xexpose.count == 0)
                draw();
            break;
        case KeyPress: {
            const KeySym keysym = XLookupKeysym(&event.xkey, 0);
            if (keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space) {
                answer = buttons[focused].id;
            } else if (keysym == XK_Escape) {
                answer = DismissAnswer(buttons);
            } else if (keysym == XK_Tab || keysym == XK_Right || keysym == XK_ISO_Left_Tab ||
                       keysym == XK_Left) {
                const int step = (keysym == XK_Left || keysym == XK_ISO_Left_Tab ||
                                  (event.xkey.state & ShiftMask))
                                     ? static_cast<int>(buttons.size()) - 1
                                     : 1;
                focused = (focused + step) % static_cast<int>(buttons.size());
                draw();
            } else if (keysym < 0x80 && std::isalpha(static_cast<int>(keysym))) {
                // The first letter of a button answers with that button.
                for (const Button& button : buttons)
                    if (std::tolower(button.label[0]) == std::tolower(static_cast<int>(keysym)))
                        answer = button.id;
            }
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1)
                pressed = buttonAt(event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressed >= 0 &&
                buttonAt(event.xbutton.x, event.xbutton.y) == pressed)
                answer = buttons[pressed].id;
            pressed = -1;
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                answer = DismissAnswer(buttons);
            break;
        default:
            break;
        }
    }

    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, box.xid);
    if (font)
        XFreeFont(dpy, font);
    XSync(dpy, False);
    // Events of the destroyed box that were still queued are of no use to anyone.
    XEvent stale;
    while (XCheckIfEvent(dpy, &stale, IsForBox, reinterpret_cast<XPointer>(&box))) {
    }
    return answer;
}
