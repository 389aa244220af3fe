/*
 * Shows a message box drawn with plain Xlib calls and returns the id of the chosen button.
 * MessageBoxA first computes a BoxLayout, from which the window size, the drawing and the hit
 * testing take their coordinates; it then maps the window and hands control to RunBox. RunBox
 * takes only the box's own events and blocks until a key, a click or a close request gives an
 * answer. Finally MessageBoxA frees the X resources and drops the box's leftover events. A result
 * of 0 means that no box was shown.
 */
#include "x11_state.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace win32 {
namespace {

// The position and size stay 0 until LayOut fills them in.
struct Button {
    const char* label;
    int id;
    int x, y, width, height;
};

// The order here is the order from left to right, the order of the Tab key and the index that the
// default-button bits select. The list is never empty, which DismissAnswer and the focus
// arithmetic in RunBox rely on.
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
    // Starting with one line keeps lines.back() valid and gives null or empty text one blank row.
    // "a\r\nb" becomes "a" and "b".
    std::vector<std::string> lines(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else if (*p != '\r')
            lines.back() += *p;
    }
    return lines;
}

// Sizes of the box, in pixels.
const int boxPadding = 16;         // around the text, between it and the buttons, below them
// Part of lineHeight, so it also enters the height of the buttons.
const int lineSpacing = 2;         // between lines of text
const int buttonHeightMargin = 10; // a button's height beyond a line's
const int buttonWidthMargin = 24;  // a button's width beyond its label's
const int buttonMinimumWidth = 75;
const int buttonGap = 8;
const int textMinimumWidth = 200;
const int focusInset = 2; // the second frame of the focused button
// Without the server's "fixed" font, the cell of a 6x13 font.
const int fallbackAscent = 10;
const int fallbackDescent = 3;
// The ascent of 10 and descent of 3 make up the 13 rows of that cell.
const int fallbackCharWidth = 6;

// The font is borrowed: MessageBoxA loads it and frees it after the box is gone.
struct BoxLayout {
    XFontStruct* font; // null when the server has none
    std::vector<std::string> lines;
    std::vector<Button> buttons;
    int ascent, descent, lineHeight;
    int width, height;
};

int TextWidth(XFontStruct* font, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    return font ? XTextWidth(font, text, length) : fallbackCharWidth * length;
}

// The lines of text on top, the buttons centred in a row below them.
BoxLayout LayOut(XFontStruct* font, const char* text, UINT type) {
    BoxLayout box = {font, SplitLines(text), ButtonsFor(type), 0, 0, 0, 0, 0};
    box.ascent = font ? font->ascent : fallbackAscent;
    box.descent = font ? font->descent : fallbackDescent;
    // With the fallback font this is 10 + 3 + 2 = 15, which makes the buttons 25 high.
    box.lineHeight = box.ascent + box.descent + lineSpacing;
    int textWidth = 0;
    for (const std::string& line : box.lines)
        textWidth = std::max(textWidth, TextWidth(font, line.c_str()));
    const int buttonHeight = box.lineHeight + buttonHeightMargin;
    int buttonsWidth = 0;
    for (Button& button : box.buttons) {
        // In the fallback font "Cancel" needs 6 * 6 + 24 = 60 pixels and is raised to the minimum
        // of 75.
        button.width =
            std::max(buttonMinimumWidth, TextWidth(font, button.label) + buttonWidthMargin);
        button.height = buttonHeight;
        // The gap is added from the second button on: two buttons of 75 take 75 + 8 + 75 = 158.
        buttonsWidth += button.width + (buttonsWidth ? buttonGap : 0);
    }
    // With those two buttons and one short line, the width is 200 + 32 = 232 and the height 16 +
    // 15 + 16 + 25 + 16 = 88.
    box.width = std::max({textWidth, buttonsWidth, textMinimumWidth}) + 2 * boxPadding;
    box.height = boxPadding + box.lineHeight * static_cast<int>(box.lines.size()) + boxPadding +
                 buttonHeight + boxPadding;
    // In that example the buttons start at (232 - 158) / 2 = 37 and 37 + 83 = 120, which leaves 37
    // pixels on the right as well.
    int x = (box.width - buttonsWidth) / 2;
    for (Button& button : box.buttons) {
        button.x = x;
        button.y = box.height - boxPadding - buttonHeight;
        x += button.width + buttonGap;
    }
    return box;
}

// A fixed-size dialog in the middle of the screen, above its owner; 0 when X refuses it.
::Window CreateBoxWindow(Display* dpy, const BoxLayout& box, HWND owner, const char* title) {
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = WhitePixel(dpy, screen);
    attributes.border_pixel = BlackPixel(dpy, screen);
    // RunBox depends on this mask: StructureNotifyMask brings the MapNotify that triggers the
    // focus, and ExposureMask the events that trigger drawing.
    attributes.event_mask =
        KeyPressMask | ButtonPressMask | ButtonReleaseMask | ExposureMask | StructureNotifyMask;
    // A box larger than the screen starts at the edge instead of at a negative position, so its
    // upper left part stays visible.
    const int left = std::max(0, (DisplayWidth(dpy, screen) - box.width) / 2);
    const int top = std::max(0, (DisplayHeight(dpy, screen) - box.height) / 2);
    const ::Window xid =
        XCreateWindow(dpy, RootWindow(dpy, screen), left, top, static_cast<unsigned>(box.width),
                      static_cast<unsigned>(box.height), 1, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (!xid)
        return 0;
    SetTopLevelProperties(dpy, xid, {title, "_NET_WM_WINDOW_TYPE_DIALOG", false});
    // The hint lets the window manager keep the box above its owner; without a known owner the box
    // stands alone.
    if (WindowObject* ownerWindow = FindWindow(owner))
        XSetTransientForHint(dpy, xid, ownerWindow->xid);
    if (XSizeHints* size = XAllocSizeHints()) {
        // Equal minimum and maximum sizes make the box fixed in size, and USPosition asks the
        // window manager to respect the position.
        size->flags = USPosition | PMinSize | PMaxSize;
        size->x = left;
        size->y = top;
        size->min_width = size->max_width = box.width;
        size->min_height = size->max_height = box.height;
        XSetWMNormalHints(dpy, xid, size);
        XFree(size);
    }
    if (XWMHints* hints = XAllocWMHints()) {
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints(dpy, xid, hints);
        XFree(hints);
    }
    return xid;
}

void DrawBox(Display* dpy, ::Window xid, GC gc, const BoxLayout& box, int focused) {
    XClearWindow(dpy, xid);
    XSetForeground(dpy, gc, BlackPixel(dpy, DefaultScreen(dpy)));
    // XDrawString takes the baseline, so the first line lies one ascent below the padding.
    int y = boxPadding + box.ascent;
    for (const std::string& line : box.lines) {
        XDrawString(dpy, xid, gc, boxPadding, y, line.c_str(), static_cast<int>(line.size()));
        y += box.lineHeight;
    }
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const Button& button = box.buttons[i];
        XDrawRectangle(dpy, xid, gc, button.x, button.y, static_cast<unsigned>(button.width),
                       static_cast<unsigned>(button.height));
        if (static_cast<int>(i) == focused)
            XDrawRectangle(dpy, xid, gc, button.x + focusInset, button.y + focusInset,
                           static_cast<unsigned>(button.width - 2 * focusInset),
                           static_cast<unsigned>(button.height - 2 * focusInset));
        // Measured with the font that LayOut used, or the label would be off centre. Vertically, a
        // button 25 high with ascent 10 and descent 3 puts the baseline at 16, leaving 6 pixels
        // above and below the text.
        const int labelWidth = TextWidth(box.font, button.label);
        XDrawString(dpy, xid, gc, button.x + (button.width - labelWidth) / 2,
                    button.y + (button.height + box.ascent - box.descent) / 2, button.label,
                    static_cast<int>(std::strlen(button.label)));
    }
    XFlush(dpy);
}

// The button under a point of the box, -1 for none.
int ButtonAt(const BoxLayout& box, int x, int y) {
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const Button& button = box.buttons[i];
        // The right and bottom edges are excluded, and a point in the gap between buttons belongs
        // to none.
        if (x >= button.x && x < button.x + button.width && y >= button.y &&
            y < button.y + button.height)
            return static_cast<int>(i);
    }
    return -1;
}

struct BoxWindow {
    ::Window xid;
};

// Xlib runs this predicate while it searches the queue, so it must not call Xlib functions itself.
Bool IsForBox(Display*, XEvent* event, XPointer arg) {
    return event->xany.window == reinterpret_cast<BoxWindow*>(arg)->xid;
}

// Answers the box's events until one of them chooses a button; returns that button's id.
int RunBox(Display* dpy, BoxWindow& window, GC gc, const BoxLayout& box, int focused) {
    const std::vector<Button>& buttons = box.buttons;
    const Atom deleteWindow = GetAtom("WM_DELETE_WINDOW");
    // 0 stands for "no answer yet", which works because the button ids are all nonzero.
    int answer = 0;
    int pressed = -1;
    bool focusGiven = false;
    while (!answer) {
        XEvent event;
        // Blocks until the box has an event; those of other windows stay in the queue for their
        // own handling.
        XIfEvent(dpy, &event, IsForBox, reinterpret_cast<XPointer>(&window));
        switch (event.type) {
        case MapNotify:
            // X rejects setting the focus to a window that is not viewable, so this waits for the
            // map, and it is done only once.
            if (!focusGiven) {
                XSetInputFocus(dpy, window.xid, RevertToParent, CurrentTime);
                focusGiven = true;
            }
            break;
        case Expose:
            // A nonzero count announces further Expose events; as DrawBox repaints everything,
            // drawing at the last one is enough.
            if (event.xexpose.count == 0)
                DrawBox(dpy, window.xid, gc, box, focused);
            break;
        case KeyPress: {
            // Index 0 ignores Shift, so Shift+Tab can arrive as XK_Tab and is told apart by the
            // modifier state below.
            const KeySym keysym = XLookupKeysym(&event.xkey, 0);
            if (keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space) {
                answer = buttons[focused].id;
            } else if (keysym == XK_Escape) {
                answer = DismissAnswer(buttons);
            } else if (keysym == XK_Tab || keysym == XK_Right || keysym == XK_ISO_Left_Tab ||
                       keysym == XK_Left) {
                // Going back is written as adding size - 1, which avoids a negative remainder:
                // from button 0 of three, (0 + 2) % 3 = 2.
                const int step = (keysym == XK_Left || keysym == XK_ISO_Left_Tab ||
                                  (event.xkey.state & ShiftMask))
                                     ? static_cast<int>(buttons.size()) - 1
                                     : 1;
                focused = (focused + step) % static_cast<int>(buttons.size());
                DrawBox(dpy, window.xid, gc, box, focused);
            } else if (keysym < 0x80 && std::isalpha(static_cast<int>(keysym))) {
                // The first letter of a button answers with that button.
                for (const Button& button : buttons)
                    if (std::tolower(button.label[0]) == std::tolower(static_cast<int>(keysym)))
                        answer = button.id;
            }
            break;
        }
        case ButtonPress:
            // A press only remembers its button. The answer comes on release over the same button,
            // so dragging away cancels the click.
            if (event.xbutton.button == Button1)
                pressed = ButtonAt(box, event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressed >= 0 &&
                ButtonAt(box, event.xbutton.x, event.xbutton.y) == pressed)
                answer = buttons[pressed].id;
            pressed = -1;
            break;
        case ClientMessage:
            // The window manager's close request carries this atom in its first data item.
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                answer = DismissAnswer(buttons);
            break;
        default:
            break;
        }
    }
    return answer;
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
    // A null font is allowed: the layout then uses the fallback cell, and the GC keeps its default
    // font.
    XFontStruct* font = XLoadQueryFont(dpy, "fixed");
    const BoxLayout box = LayOut(font, text, type);
    // MB_DEFBUTTON2 is 0x100 and gives index 1; the minimum moves it to the last button when the
    // box has fewer.
    const int focused = std::min<int>(static_cast<int>((type & MB_DEFMASK) >> 8),
                                      static_cast<int>(box.buttons.size()) - 1);
    BoxWindow window = {CreateBoxWindow(dpy, box, owner, caption ? caption : "Error")};
    // At this point the font is the only resource to release.
    if (!window.xid) {
        if (font)
            XFreeFont(dpy, font);
        return 0;
    }

    GC gc = XCreateGC(dpy, window.xid, 0, nullptr);
    if (font)
        XSetFont(dpy, gc, font->fid);
    XMapRaised(dpy, window.xid);
    XSync(dpy, False);
    const int answer = RunBox(dpy, window, gc, box, focused);

    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, window.xid);
    if (font)
        XFreeFont(dpy, font);
    // Waits until the server has handled the destruction, so that the box's last events are in the
    // queue before the loop removes them.
    XSync(dpy, False);
    // Events of the destroyed box that were still queued are of no use to anyone.
    XEvent stale;
    while (XCheckIfEvent(dpy, &stale, IsForBox, reinterpret_cast<XPointer>(&window))) {
    }
    return answer;
}
