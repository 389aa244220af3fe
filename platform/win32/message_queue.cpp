/*
 * Turns X events into Win32 messages on one queue inside the process, and provides the calls that
 * read, translate, dispatch and add to that queue. PeekMessageA first empties the X connection
 * through ProcessXEvents; Translate finds the window of each event and passes it to the key,
 * button or other case, which may end in Post. Only then is the queue searched. TranslateMessage
 * puts characters at the front of the queue, while DispatchMessageA and SendMessageA call the
 * window procedure directly. Key and pointer state is recorded while events are pumped, so it is
 * as recent as the last pump.
 */
#include "x11_state.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <deque>
#include <string>

namespace win32 {
namespace {

// Delivery order, oldest first: Post appends at the back, and TranslateMessage pushes characters
// in at the front.
std::deque<MSG> queue;
// Indexed by virtual key; TranslateKey turns away 0 and anything from 256 up before it indexes. A
// key still marked down at its next press makes that press a repeat.
bool keyDown[256] = {};
// Whether the last press went out as WM_SYSKEYDOWN, so that the release is of the same kind even
// when Alt was let go before the key.
bool keyDownWasSystem[256] = {};
// Root position of the last key, button or motion event. It is stamped on messages whose cause
// brings no position, such as WM_SIZE or a posted message.
POINT lastPoint = {0, 0};

// The pointer as the pump last saw it. Its position stays current while the window hears of every
// move: while a button is held (the press gives the window an implicit grab, which reports moves
// outside the window too, until the last button is released or the window goes away), and while the
// pointer is inside the window with no grab anywhere (from an enter or a move until a leave).
struct PointerTrack {
    bool buttonHeld = false;
    bool inside = false;
    ::Window window = 0;
    POINT root = {0, 0};
};
PointerTrack pointer;

const unsigned kButtonMasks = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// The buttonHeld argument is the state after the event. When the last button goes up, the stored
// flag is true and the argument false, so inside is cleared and TrackedPointerPosition refuses to
// answer until an enter or a move. A caller that knows the pointer is inside must therefore set
// inside after this call, as Translate does for moves.
void NotePointer(::Window window, int rootX, int rootY, bool sameScreen, bool buttonHeld) {
    // On another screen the root coordinates are not ours to answer with.
    const bool grabEnds = pointer.buttonHeld && !buttonHeld;
    pointer.buttonHeld = sameScreen && buttonHeld;
    // Where a grab ends is not known to be inside; the next enter or move tells.
    if (grabEnds || !sameScreen)
        pointer.inside = false;
    pointer.window = window;
    pointer.root = {rootX, rootY};
}

// The buttonHeld field is left alone, because crossings also arrive during a grab and the position
// stays tracked through the held button after a leave.
void NoteCrossing(const XCrossingEvent& event) {
    // An enter that starts another client's grab on this window brings no moves with it.
    pointer.inside = event.type == EnterNotify && event.mode != NotifyGrab && event.same_screen;
    pointer.window = event.window;
    pointer.root = {event.x_root, event.y_root};
}

// Characters of recent key-down messages, for TranslateMessage.
struct KeyCharacters {
    // These three fields are copied from the key-down message and compared again in
    // TranslateMessage, since a MSG has no room for the text itself.
    DWORD time;
    LPARAM lParam;
    WPARAM wParam;
    std::string text;
};
std::deque<KeyCharacters> recentCharacters;

void Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt) {
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = time;
    msg.pt = pt;
    queue.push_back(msg);
}

// Packs x into the low and y into the high 16 bits. The masks keep the sign bits of a negative x
// out of y's half: x = -1, y = 2 gives 0x0002FFFF.
LPARAM PointParam(int x, int y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

// X numbers the middle button 2 and the right button 3, hence the order of the flags.
WPARAM MouseKeyFlags(unsigned state) {
    WPARAM flags = 0;
    if (state & Button1Mask)
        flags |= MK_LBUTTON;
    if (state & Button2Mask)
        flags |= MK_MBUTTON;
    if (state & Button3Mask)
        flags |= MK_RBUTTON;
    if (state & ShiftMask)
        flags |= MK_SHIFT;
    if (state & ControlMask)
        flags |= MK_CONTROL;
    return flags;
}

void TranslateKey(Display* dpy, WindowObject* window, XKeyEvent* event, bool press) {
    const UINT vk = VirtualKeyFromEvent(event);
    if (vk == 0 || vk >= 256)
        return;
    // The state is the one before the event, so the press of Alt itself does not carry Mod1Mask
    // yet; the test for VK_MENU covers it.
    const bool alt = (event->state & Mod1Mask) != 0 || vk == VK_MENU;
    const POINT pt = {event->x_root, event->y_root};
    lastPoint = pt;
    // X keycodes start at 8, so 8 is taken off to get the scan code: keycode 38 gives 30, or 0x1E.
    const LPARAM scan = static_cast<LPARAM>((event->keycode > 8 ? event->keycode - 8 : 0) & 0xFF);
    if (press) {
        // F10 is a system key even without Alt. It is kept apart from alt so that bit 29 of lParam
        // still tells whether Alt was down.
        const bool system = alt || vk == VK_F10;
        // Must be read before the store below, or the first press would already look like a
        // repeat.
        const bool wasDown = keyDown[vk];
        keyDown[vk] = true;
        keyDownWasSystem[vk] = system;
        NotePressed(vk);
        // Repeat count 1, scan code from bit 16, Alt in bit 29, previous state in bit 30. With
        // scan code 0x1E and no Alt, a first press gives 0x001E0001 and a repeat 0x401E0001.
        const LPARAM lParam =
            1 | (scan << 16) | (alt ? (1L << 29) : 0) | (wasDown ? (1L << 30) : 0);
        Post(window->handle, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam,
             static_cast<DWORD>(event->time), pt);
        char text[16] = {};
        KeySym keysym = 0;
        // XLookupString does not terminate the text, so the string is built from the returned
        // length. Keys without characters, such as the arrows, give 0 and leave no entry.
        const int length = XLookupString(event, text, sizeof(text) - 1, &keysym, nullptr);
        if (length > 0) {
            recentCharacters.push_back(
                {static_cast<DWORD>(event->time), lParam, vk, std::string(text, length)});
            // Key-downs that never reach TranslateMessage leave their entries behind, so the
            // oldest is dropped beyond 64.
            if (recentCharacters.size() > 64)
                recentCharacters.pop_front();
        }
        return;
    }
    // Without detectable auto-repeat a held key shows as release+press pairs with one time
    // stamp; the release is dropped so that only the repeated press remains.
    if (XEventsQueued(dpy, QueuedAfterReading)) {
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == event->keycode &&
            next.xkey.time == event->time && next.xkey.window == event->window)
            return;
    }
    // A release without a recorded press, as when the key went down while another window had the
    // focus, falls back on the present Alt state.
    const bool system = keyDown[vk] ? keyDownWasSystem[vk] : (alt || vk == VK_F10);
    keyDown[vk] = false;
    // Bits 30 and 31 are set on every key-up: the key was down and is now being released.
    const LPARAM lParam = 1 | (scan << 16) | (alt ? (1L << 29) : 0) | (1L << 30) | (1L << 31);
    Post(window->handle, system ? WM_SYSKEYUP : WM_KEYUP, vk, lParam,
         static_cast<DWORD>(event->time), pt);
}

// Buttons other than 1 to 3, among them the wheel's 4 and 5, return before any message or pointer
// state changes.
void TranslateButton(WindowObject* window, XButtonEvent* event, bool press) {
    UINT message = 0;
    UINT vk = 0;
    WPARAM self = 0;
    switch (event->button) {
    case Button1:
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        vk = VK_LBUTTON;
        self = MK_LBUTTON;
        break;
    case Button2:
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        vk = VK_MBUTTON;
        self = MK_MBUTTON;
        break;
    case Button3:
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        vk = VK_RBUTTON;
        self = MK_RBUTTON;
        break;
    default:
        return;
    }
    // The event's state is the one before the event.
    WPARAM flags = MouseKeyFlags(event->state);
    if (press) {
        flags |= self;
        NotePressed(vk);
    } else {
        flags &= ~self;
    }
    const POINT pt = {event->x_root, event->y_root};
    lastPoint = pt;
    // The state is the one before the event: add the pressed button, drop the released one.
    const unsigned selfMask = Button1Mask << (event->button - Button1);
    // If the left button is released while the right one is held, Button3Mask remains, so the grab
    // still counts as running.
    const unsigned held = press ? (event->state | selfMask) & kButtonMasks
                                : (event->state & ~selfMask) & kButtonMasks;
    NotePointer(event->window, event->x_root, event->y_root, event->same_screen, held != 0);
    Post(window->handle, message, flags, PointParam(event->x, event->y),
         static_cast<DWORD>(event->time), pt);
}

// Lets Translate keep expose events from stacking up: while a WM_PAINT of the window waits in the
// queue, a further one is not added.
bool PaintQueued(HWND hWnd) {
    for (const MSG& msg : queue)
        if (msg.hwnd == hWnd && msg.message == WM_PAINT)
            return true;
    return false;
}

void Translate(Display* dpy, XEvent* event) {
    // Events can still arrive for an X window already taken out of the table; they find no window
    // here and are dropped.
    WindowObject* window = FindWindowByXid(event->xany.window);
    if (!window)
        return;
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
        TranslateKey(dpy, window, &event->xkey, event->type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        TranslateButton(window, &event->xbutton, event->type == ButtonPress);
        break;
    case MotionNotify: {
        // Only moves that follow one another directly are merged, so that none jumps a button.
        XEvent latest = *event;
        XEvent next;
        // Peeks before taking, so the first event that cannot be merged stays queued for
        // ProcessXEvents.
        while (XEventsQueued(dpy, QueuedAfterReading)) {
            XPeekEvent(dpy, &next);
            if (next.type != MotionNotify || next.xany.window != event->xany.window)
                break;
            XNextEvent(dpy, &latest);
        }
        const POINT pt = {latest.xmotion.x_root, latest.xmotion.y_root};
        lastPoint = pt;
        const bool buttonHeld = (latest.xmotion.state & kButtonMasks) != 0;
        NotePointer(latest.xmotion.window, latest.xmotion.x_root, latest.xmotion.y_root,
                    latest.xmotion.same_screen, buttonHeld);
        // Without a grab, only a pointer inside the window moves it.
        if (!buttonHeld && latest.xmotion.same_screen)
            pointer.inside = true;
        Post(window->handle, WM_MOUSEMOVE, MouseKeyFlags(latest.xmotion.state),
             PointParam(latest.xmotion.x, latest.xmotion.y),
             static_cast<DWORD>(latest.xmotion.time), pt);
        break;
    }
    case EnterNotify:
    case LeaveNotify:
        NoteCrossing(event->xcrossing);
        break;
    case ClientMessage:
        if (event->xclient.message_type == GetAtom("WM_PROTOCOLS")) {
            const Atom protocol = static_cast<Atom>(event->xclient.data.l[0]);
            if (protocol == GetAtom("WM_DELETE_WINDOW")) {
                // This only asks for the close. The window goes away if its procedure destroys it
                // or passes WM_CLOSE on to DefWindowProcA.
                Post(window->handle, WM_CLOSE, 0, 0, timeGetTime(), lastPoint);
            } else if (protocol == GetAtom("_NET_WM_PING")) {
                // The window manager expects its ping back at the root window with the window
                // field changed to the root. The reply is sent from the pump, so a program that
                // stops looking at its queue stops answering.
                XEvent reply = *event;
                reply.xclient.window = DefaultRootWindow(dpy);
                XSendEvent(dpy, DefaultRootWindow(dpy), False,
                           SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            }
        }
        break;
    case FocusIn:
        // Focus changes caused by the start or end of a keyboard grab have other modes and give no
        // message.
        if (event->xfocus.mode == NotifyNormal || event->xfocus.mode == NotifyWhileGrabbed)
            Post(window->handle, WM_SETFOCUS, 0, 0, timeGetTime(), lastPoint);
        break;
    case FocusOut:
        if (event->xfocus.mode == NotifyNormal || event->xfocus.mode == NotifyWhileGrabbed)
            Post(window->handle, WM_KILLFOCUS, 0, 0, timeGetTime(), lastPoint);
        break;
    case Expose:
        // The count tells how many expose events of the series still follow; only the last one
        // asks for a paint.
        if (event->xexpose.count == 0 && !PaintQueued(window->handle))
            Post(window->handle, WM_PAINT, 0, 0, timeGetTime(), lastPoint);
        break;
    case ConfigureNotify:
        // Moves arrive as ConfigureNotify too, so only a changed size gives WM_SIZE. A client area
        // of 800 by 600 is packed as 0x02580320.
        if (event->xconfigure.width != window->clientWidth ||
            event->xconfigure.height != window->clientHeight) {
            window->clientWidth = event->xconfigure.width;
            window->clientHeight = event->xconfigure.height;
            Post(window->handle, WM_SIZE, 0, PointParam(window->clientWidth, window->clientHeight),
                 timeGetTime(), lastPoint);
        }
        break;
    case MapNotify:
        window->mapped = true;
        window->viewable = true;
        OnMapped(window);
        break;
    case UnmapNotify:
        // The mapped flag stays set, so MapIfWanted does not bring back a window that the window
        // manager has unmapped, for example by minimizing it.
        window->viewable = false;
        break;
    default:
        break;
    }
}

// A null hWnd accepts every window, -1 accepts only messages without a window, and any other value
// must match exactly. The range includes both ends, and 0 with 0 means no range.
bool Matches(const MSG& msg, HWND hWnd, UINT first, UINT last) {
    if (hWnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (msg.hwnd)
            return false;
    } else if (hWnd && msg.hwnd != hWnd) {
        return false;
    }
    if (first == 0 && last == 0)
        return true;
    return msg.message >= first && msg.message <= last;
}

} // namespace

void ProcessXEvents() {
    Display* dpy = GetDisplay();
    if (!dpy)
        return;
    // Windows waiting to be shown are mapped before events are read, so the program's first look
    // at its queue makes them appear.
    MapAllWanted();
    while (XPending(dpy)) {
        XEvent event;
        XNextEvent(dpy, &event);
        Translate(dpy, &event);
    }
}

// Returns false whenever the stored position may be out of date, and leaves point untouched;
// GetCursorPos then asks the server.
bool TrackedPointerPosition(POINT* point) {
    if (!pointer.buttonHeld && !pointer.inside)
        return false;
    // The grab ends with its window (destroyed, re-created or unmapped) without a release for us.
    const WindowObject* window = FindWindowByXid(pointer.window);
    if (!window || !window->viewable)
        return false;
    // Events not yet pumped may hold newer positions.
    Display* dpy = GetDisplay();
    if (!dpy || XEventsQueued(dpy, QueuedAfterReading))
        return false;
    *point = pointer.root;
    return true;
}

// Does not check hWnd: null is valid here and marks a message that belongs to no window, such as
// WM_QUIT.
void PostInternal(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Post(hWnd, message, wParam, lParam, timeGetTime(), lastPoint);
}

void ForgetMessagesOf(HWND hWnd) {
    for (auto it = queue.begin(); it != queue.end();)
        it = it->hwnd == hWnd ? queue.erase(it) : it + 1;
}

} // namespace win32

using namespace win32;

BOOL WINAPI PeekMessageA(MSG* msg, HWND hWnd, UINT msgFilterMin, UINT msgFilterMax,
                         UINT removeMsg) {
    if (!msg)
        return FALSE;
    ProcessXEvents();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, hWnd, msgFilterMin, msgFilterMax))
            continue;
        *msg = *it;
        // Without PM_REMOVE the message stays in place, and the next call with the same filter can
        // return it again.
        if (removeMsg & PM_REMOVE)
            queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        for (auto it = recentCharacters.begin(); it != recentCharacters.end(); ++it) {
            if (it->time != msg->time || it->lParam != msg->lParam || it->wParam != msg->wParam)
                continue;
            const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            // The characters come next, ahead of anything queued later.
            for (auto c = it->text.rbegin(); c != it->text.rend(); ++c) {
                // Each character goes to the front, so the text is walked backwards: for "ab", b
                // is pushed first, then a, and a is read first.
                MSG charMsg = *msg;
                charMsg.message = charMessage;
                // Without the unsigned cast a byte such as 0xE9 could be sign-extended into a huge
                // wParam.
                charMsg.wParam = static_cast<unsigned char>(*c);
                queue.push_front(charMsg);
            }
            // Removing the entry keeps a second call with the same message from producing the
            // characters twice. The iterator is invalid afterwards, so the loop must end.
            recentCharacters.erase(it);
            break;
        }
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    WindowObject* window = FindWindow(msg->hwnd);
    if (!window)
        return 0;
    return window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Bypasses the queue, so the message overtakes everything posted before it.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* window = FindWindow(hWnd);
    if (!window)
        return 0;
    return window->proc(hWnd, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !FindWindow(hWnd))
        return FALSE;
    PostInternal(hWnd, message, wParam, lParam);
    return TRUE;
}

// Alt+F4 passes through here in steps: WM_SYSKEYDOWN sends WM_SYSCOMMAND, which sends WM_CLOSE,
// which destroys the window. Each step goes through the window procedure again, so a program can
// stop the chain at any of them.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so 0xF063 still compares equal to
        // SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1L << 29)))
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

// Joins the back of the queue, so messages posted earlier are read first. Having no window, it is
// not returned to a PeekMessageA call that filters on a window handle.
void WINAPI PostQuitMessage(int exitCode) {
    PostInternal(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(exitCode)), 0);
}
