/*
 * Keeps the window classes, windows and device contexts of the Win32 calls and backs each window
 * with an X window. CreateWindowExA takes a registered class, builds a WindowObject, creates its X
 * window and sends WM_CREATE. Showing is a separate step: visible holds what the program wants,
 * and MapIfWanted acts on it from ShowWindow or the message pump. RecreateXWindow can swap the X
 * window for one with another visual while the handle stays the same. Three tables lead to the
 * same object, by handle, by X id and by device context, so DestroyWindow clears them all.
 */
#include "x11_state.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

namespace win32 {
namespace {

// Keyed by atom; names are found by a linear search in FindClass. Windows store the atom and not a
// pointer, and look their class up again when they need it.
std::map<ATOM, WindowClass> classes;
// Counts up and does not go back, so the atom of an unregistered class is not given out again.
// Values stay below 0x10000, which lets FindClass tell an atom from a name pointer.
ATOM nextAtom = 0xC000;
// Owns the window objects. The two tables below hold plain pointers into them, which stay valid
// when this table grows because the objects live on the heap.
std::unordered_map<uintptr_t, std::unique_ptr<WindowObject>> windows;
std::unordered_map<::Window, WindowObject*> windowsByXid;
std::unordered_map<uintptr_t, DeviceContext*> deviceContexts;
// The window last given to SetFocus. FocusIn and FocusOut events do not change it.
HWND focusWindow = nullptr;

// The system's icons and cursors: their handles are their resource ids above a base of ours.
const uintptr_t resourceHandleBase = 0x7F000000;
const uintptr_t firstSystemIcon = 32512; // IDI_APPLICATION
const uintptr_t lastSystemIcon = 32518;  // IDI_SHIELD

uintptr_t ResourceId(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name);
}

// Win32 passes small numbers in place of name pointers. A value below 0x10000 is a number and must
// not be read as a string; null falls in that range too.
bool IsIntResource(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

// Accepts an atom or a name, ignoring the case of names. The pointer stays good until that class
// is unregistered, since a std::map does not move its entries.
WindowClass* FindClass(LPCSTR name) {
    if (!name)
        return nullptr;
    if (IsIntResource(name)) {
        auto found = classes.find(static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)));
        return found == classes.end() ? nullptr : &found->second;
    }
    for (auto& entry : classes)
        if (strcasecmp(entry.second.name.c_str(), name) == 0)
            return &entry.second;
    return nullptr;
}

// Window frame sizes of the default desktop theme, used to convert between window and client
// rectangles. The X window itself is the client area; the window manager draws the frame.
struct Insets {
    int left, top, right, bottom;
};

// The border comes from the strongest frame style alone, and a client edge adds 2 to it. Caption
// and menu only add to the top. AdjustWindowRectEx and CreateWindowExA must both use this
// function, so that a size computed by one gives the wanted client area in the other.
Insets FrameInsets(DWORD style, BOOL menu, DWORD exStyle) {
    Insets insets = {0, 0, 0, 0};
    int border = 0;
    if (style & WS_THICKFRAME)
        border = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        border += 2;
    insets.left = insets.right = insets.top = insets.bottom = border;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so both must be present; a plain
    // test would also take a bordered window for one with a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += 23;
    if (menu)
        insets.top += 20;
    return insets;
}

// The X cursor shapes of the system cursors other than the arrow.
struct SystemCursorShape {
    LPCSTR resource;
    unsigned shape;
};
const SystemCursorShape cursorShapes[] = {
    {IDC_IBEAM, XC_xterm},
    {IDC_WAIT, XC_watch},
    {IDC_CROSS, XC_crosshair},
};

// Cursors without an entry in the table, the arrow among them, get the left pointer.
unsigned CursorShapeFor(HCURSOR cursor) {
    for (const SystemCursorShape& entry : cursorShapes)
        if (reinterpret_cast<uintptr_t>(cursor) == resourceHandleBase + ResourceId(entry.resource))
            return entry.shape;
    return XC_left_ptr;
}

// Source and mask are the same single zero bit, so no pixel is drawn. The cursor is made at first
// use and then kept, while the pixmap can be freed at once because the cursor no longer needs it.
Cursor BlankCursor(Display* dpy) {
    static Cursor blank = 0;
    if (!blank) {
        static const char empty[1] = {0};
        Pixmap pixmap = XCreateBitmapFromData(dpy, DefaultRootWindow(dpy), empty, 1, 1);
        XColor black = {};
        blank = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
    }
    return blank;
}

// The _MOTIF_WM_HINTS property, as window managers read it: five longs (format 32).
struct MotifHints {
    long flags;
    long functions;
    long decorations;
    long inputMode;
    long status;
};
const int motifHintsLength = 5;
static_assert(sizeof(MotifHints) == motifHintsLength * sizeof(long), "five longs, no padding");
enum MotifHintFlags : long { motifHasFunctions = 1, motifHasDecorations = 2 };
enum MotifFunctions : long {
    motifFunctionResize = 2,
    motifFunctionMove = 4,
    motifFunctionMinimize = 8,
    motifFunctionMaximize = 16,
    motifFunctionClose = 32
};
enum MotifDecorations : long {
    motifDecorationBorder = 2,
    motifDecorationResize = 4,
    motifDecorationTitle = 8,
    motifDecorationMenu = 16,
    motifDecorationMinimize = 32,
    motifDecorationMaximize = 64
};

// The window-manager functions and, on a window with a caption, the decorations that each Win32
// style bit allows.
struct StyleMotif {
    DWORD style;
    long functions;
    long decorations;
};
const StyleMotif styleMotifs[] = {
    {WS_THICKFRAME, motifFunctionResize, motifDecorationResize},
    {WS_MINIMIZEBOX, motifFunctionMinimize, motifDecorationMinimize},
    {WS_MAXIMIZEBOX, motifFunctionMaximize, motifDecorationMaximize},
    {WS_SYSMENU, 0, motifDecorationMenu},
};

// A caption with WS_SYSMENU and WS_MINIMIZEBOX gives functions 4 + 32 + 8 = 44 and decorations 2 +
// 8 + 16 + 32 = 58.
MotifHints MotifHintsFor(DWORD style) {
    // Both flags are set for every style, so a borderless window states its 0 decorations outright
    // and does not leave the choice to the window manager.
    MotifHints hints = {motifHasFunctions | motifHasDecorations,
                        motifFunctionMove | motifFunctionClose, 0, 0, 0};
    const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    if (captioned)
        hints.decorations = motifDecorationBorder | motifDecorationTitle;
    else if (style & (WS_BORDER | WS_THICKFRAME))
        hints.decorations = motifDecorationBorder;
    for (const StyleMotif& entry : styleMotifs) {
        if (!(style & entry.style))
            continue;
        hints.functions |= entry.functions;
        if (captioned)
            hints.decorations |= entry.decorations;
    }
    return hints;
}

// Runs for every new X window, including a re-created one, and before it is mapped, because window
// managers read most of these properties at the map. A null cls gives an empty class name.
void SetProperties(Display* dpy, WindowObject* window, const WindowClass* cls) {
    const ::Window xid = window->xid;

    SetTopLevelProperties(dpy, xid, {window->title.c_str(), "_NET_WM_WINDOW_TYPE_NORMAL", true});

    XClassHint classHint = {};
    // XClassHint wants writable char pointers, hence the local strings. They must live until
    // XSetClassHint returns.
    std::string resName = program_invocation_short_name ? program_invocation_short_name : "";
    std::string resClass = cls ? cls->name : std::string();
    classHint.res_name = &resName[0];
    classHint.res_class = &resClass[0];
    XSetClassHint(dpy, xid, &classHint);

    // The zeroed buffer and the length of one less keep the name terminated even if it is cut
    // short.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0) {
        XTextProperty machine = {};
        char* hostList[1] = {host};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(dpy, xid, &machine);
            XFree(machine.value);
        }
    }

    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = USPosition | PPosition | PSize | PWinGravity;
        size->x = window->x;
        size->y = window->y;
        size->width = window->clientWidth;
        size->height = window->clientHeight;
        size->win_gravity = NorthWestGravity;
        // Equal minimum and maximum sizes are how a window manager learns that a window without a
        // sizing frame cannot be resized.
        if (!(window->style & WS_THICKFRAME)) {
            size->flags |= PMinSize | PMaxSize;
            size->min_width = size->max_width = window->clientWidth;
            size->min_height = size->max_height = window->clientHeight;
        }
        XSetWMNormalHints(dpy, xid, size);
        XFree(size);
    }
    XWMHints* hints = XAllocWMHints();
    if (hints) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(dpy, xid, hints);
        XFree(hints);
    }

    const MotifHints motif = MotifHintsFor(window->style);
    const Atom motifAtom = GetAtom("_MOTIF_WM_HINTS");
    XChangeProperty(dpy, xid, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&motif), motifHintsLength);

    // Writing the state directly works only before the window is mapped; afterwards a window
    // manager expects a message to the root window.
    if (window->fullscreenHint)
        SetAtomProperty(dpy, xid, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
}

// Fills in the X fields of the window and enters it in windowsByXid only on success. On failure
// the new colormap is freed and the object keeps the values it had.
bool CreateXWindow(Display* dpy, WindowObject* window, Visual* visual, int depth) {
    const int screen = DefaultScreen(dpy);
    const ::Window root = RootWindow(dpy, screen);
    XSetWindowAttributes attributes = {};
    // These masks must cover what Translate handles, or the events never arrive.
    // StructureNotifyMask brings configure, map and unmap events; client messages need no mask.
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            StructureNotifyMask | FocusChangeMask | ExposureMask;
    // The border pixel and the colormap must both be given: when the visual or depth differs from
    // the root's, the inherited defaults would make the server refuse the window.
    attributes.border_pixel = 0;
    // Without a background the server does not fill exposed areas before the program paints them.
    attributes.background_pixmap = None;
    unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixmap | CWColormap;
    const Colormap colormap = XCreateColormap(dpy, root, visual, AllocNone);
    attributes.colormap = colormap;
    const ::Window xid =
        XCreateWindow(dpy, root, window->x, window->y, static_cast<unsigned>(window->clientWidth),
                      static_cast<unsigned>(window->clientHeight), 0, depth, InputOutput, visual,
                      mask, &attributes);
    if (!xid) {
        XFreeColormap(dpy, colormap);
        return false;
    }
    window->xid = xid;
    window->visual = visual;
    window->depth = depth;
    window->colormap = colormap;
    // A new X window starts unmapped, so the next MapIfWanted shows it if visible is set, even
    // when the window before it was already on screen.
    window->mapped = false;
    window->viewable = false;
    windowsByXid[xid] = window;
    const WindowClass* cls = nullptr;
    auto found = classes.find(window->classAtom);
    if (found != classes.end())
        cls = &found->second;
    SetProperties(dpy, window, cls);
    ApplyCursor(window);
    return true;
}

// Removes only the X side; the WindowObject and its handle stay. With xid set to 0, a second call
// does nothing.
void DestroyXWindow(Display* dpy, WindowObject* window) {
    if (!window->xid)
        return;
    // Out of the table first, so that events still queued for the old id no longer find the
    // window.
    windowsByXid.erase(window->xid);
    XDestroyWindow(dpy, window->xid);
    if (window->colormap)
        XFreeColormap(dpy, window->colormap);
    window->xid = 0;
    window->colormap = 0;
    window->mapped = false;
    XFlush(dpy);
}

} // namespace

// The pointer is only lent and ends with DestroyWindow. Since a window procedure may destroy its
// own window, look the handle up again after calling one.
WindowObject* FindWindow(HWND hWnd) {
    auto found = windows.find(reinterpret_cast<uintptr_t>(hWnd));
    return found == windows.end() ? nullptr : found->second.get();
}

WindowObject* FindWindowByXid(::Window xid) {
    auto found = windowsByXid.find(xid);
    return found == windowsByXid.end() ? nullptr : found->second;
}

DeviceContext* FindDC(HDC hDC) {
    auto found = deviceContexts.find(reinterpret_cast<uintptr_t>(hDC));
    return found == deviceContexts.end() ? nullptr : found->second;
}

// X fixes visual and depth at creation, so a change needs a new X window. Title, position, size
// and visible come from the WindowObject. The new window is not mapped here, and if creation fails
// the object is left without an X window.
bool RecreateXWindow(WindowObject* window, Visual* visual, int depth) {
    Display* dpy = GetDisplay();
    if (!dpy || !window)
        return false;
    if (window->xid && window->visual == visual && window->depth == depth)
        return true;
    DestroyXWindow(dpy, window);
    if (!CreateXWindow(dpy, window, visual, depth))
        return false;
    XFlush(dpy);
    return true;
}

// Can be called on every pump: mapped is set when the request is sent, not when MapNotify arrives,
// so the map is asked for once.
void MapIfWanted(WindowObject* window) {
    Display* dpy = GetDisplay();
    if (!dpy || !window || !window->xid || !window->visible || window->mapped)
        return;
    XMapRaised(dpy, window->xid);
    window->mapped = true;
    if (window->focusPending) {
        // Without a window manager the map is done by the time the server reads the next request.
        XWindowAttributes attributes = {};
        XSync(dpy, False);
        // The server rejects setting the focus to a window that is not viewable. If a window
        // manager delays the map, focusPending stays set and OnMapped sets the focus at MapNotify.
        if (XGetWindowAttributes(dpy, window->xid, &attributes) &&
            attributes.map_state == IsViewable) {
            XSetInputFocus(dpy, window->xid, RevertToParent, CurrentTime);
            window->focusPending = false;
        }
    }
    XFlush(dpy);
}

void OnMapped(WindowObject* window) {
    Display* dpy = GetDisplay();
    if (!dpy || !window || !window->focusPending)
        return;
    window->focusPending = false;
    XSetInputFocus(dpy, window->xid, RevertToParent, CurrentTime);
    XFlush(dpy);
}

// Hiding by ShowCursor comes before the class cursor. A class without a cursor leaves the X
// window's own undefined, so the parent's shows.
void ApplyCursor(WindowObject* window) {
    Display* dpy = GetDisplay();
    if (!dpy || !window || !window->xid)
        return;
    static std::map<unsigned, Cursor> cursors;
    auto cls = classes.find(window->classAtom);
    const HCURSOR classCursor = cls == classes.end() ? nullptr : cls->second.wc.hCursor;
    if (CursorHidden()) {
        XDefineCursor(dpy, window->xid, BlankCursor(dpy));
    } else if (!classCursor) {
        XUndefineCursor(dpy, window->xid);
    } else {
        const unsigned shape = CursorShapeFor(classCursor);
        // A shape not seen before is inserted as 0, so each font cursor is created once and then
        // shared by all windows.
        Cursor& cursor = cursors[shape];
        if (!cursor)
            cursor = XCreateFontCursor(dpy, shape);
        XDefineCursor(dpy, window->xid, cursor);
    }
}

void ApplyCursorToAll() {
    for (auto& entry : windows)
        ApplyCursor(entry.second.get());
    if (Display* dpy = GetDisplay())
        XFlush(dpy);
}

void MapAllWanted() {
    for (auto& entry : windows)
        MapIfWanted(entry.second.get());
}

} // namespace win32

using namespace win32;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    // One module: the program itself.
    if (moduleName)
        return nullptr;
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    const uintptr_t id = ResourceId(name);
    // Only the system's icons can be loaded. A pointer to a name lies above the range and gives
    // null, as does any instance.
    if (instance || id < firstSystemIcon || id > lastSystemIcon)
        return nullptr;
    return reinterpret_cast<HICON>(resourceHandleBase + id);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const uintptr_t id = ResourceId(name);
    if (instance || id < ResourceId(IDC_ARROW) || id > ResourceId(IDC_CROSS))
        return nullptr;
    return reinterpret_cast<HCURSOR>(resourceHandleBase + id);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
    if (ShouldFail("RegisterClassA"))
        return 0;
    if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName ||
        IsIntResource(wndClass->lpszClassName) || !*wndClass->lpszClassName)
        return 0;
    // A second class of the same name is refused, also when only the case differs.
    if (FindClass(wndClass->lpszClassName))
        return 0;
    // The last atom given out is 0xFFFE. Going further would wrap the 16-bit counter to 0, which
    // is the failure result.
    if (nextAtom == 0xFFFF)
        return 0;
    WindowClass cls;
    cls.name = wndClass->lpszClassName;
    cls.atom = nextAtom++;
    cls.wc = *wndClass;
    // The name now lives in cls.name. The caller's strings may be gone after this call, so their
    // pointers are not kept.
    cls.wc.lpszClassName = nullptr;
    cls.wc.lpszMenuName = nullptr;
    const ATOM atom = cls.atom;
    classes.emplace(atom, std::move(cls));
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (ShouldFail("UnregisterClassA"))
        return FALSE;
    WindowClass* cls = FindClass(className);
    // Windows still find their class by its atom, for instance for the cursor, so a class in use
    // stays.
    if (!cls || cls->windowCount > 0)
        return FALSE;
    classes.erase(cls->atom);
    return TRUE;
}

// With WS_OVERLAPPEDWINDOW and no menu the insets are 4 and, at the top, 27: a client area of 0,
// 0, 800, 600 becomes -4, -27, 804, 604.
BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return FALSE;
    const Insets insets = FrameInsets(style, menu, exStyle);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    if (ShouldFail("CreateWindowExA"))
        return nullptr;
    WindowClass* cls = FindClass(className);
    if (!cls)
        return nullptr;
    // Only top-level windows exist here.
    if (parent)
        return nullptr;
    Display* dpy = GetDisplay();
    if (!dpy)
        return nullptr;

    auto window = std::make_unique<WindowObject>();
    window->handle = reinterpret_cast<HWND>(NewHandleValue());
    window->classAtom = cls->atom;
    window->proc = cls->wc.lpfnWndProc;
    window->style = style;
    window->exStyle = exStyle;
    window->title = windowName ? windowName : "";
    window->x = x;
    window->y = y;
    const Insets insets = FrameInsets(style, menu != nullptr, exStyle);
    // X does not accept a window of size 0, so the client area is at least 1 by 1: a width of 5
    // with borders of 4 would give -3 and becomes 1.
    window->clientWidth = std::max(1, width - insets.left - insets.right);
    window->clientHeight = std::max(1, height - insets.top - insets.bottom);
    window->visible = (style & WS_VISIBLE) != 0;
    window->fullscreenHint = (style & WS_POPUP) && FullscreenModeActive();
    window->dc.handle = reinterpret_cast<HDC>(NewHandleValue());
    window->dc.window = window->handle;

    // The unique_ptr is moved into the table below, so the object is reached through this pointer
    // from then on. If the X window cannot be created, the unique_ptr still frees the object.
    WindowObject* created = window.get();
    const int screen = DefaultScreen(dpy);
    if (!CreateXWindow(dpy, created, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen)))
        return nullptr;
    // The tables must be filled before WM_CREATE is sent, because the window procedure may already
    // use the handle, for example in GetDC.
    windows.emplace(reinterpret_cast<uintptr_t>(created->handle), std::move(window));
    deviceContexts[reinterpret_cast<uintptr_t>(created->dc.handle)] = &created->dc;
    cls->windowCount++;
    XFlush(dpy);

    CREATESTRUCTA create = {};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // Copied because the WM_CREATE handler may destroy the window, after which created points to
    // freed memory.
    const HWND handle = created->handle;
    // The procedure refuses the window with -1. DestroyWindow then undoes the table entries and
    // the class count, and the procedure also gets WM_DESTROY.
    if (created->proc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The map itself waits for the pixel format or the first look at the queue, so that a window
    // that gets an OpenGL visual is never shown with the default one first.
    return FindWindow(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    if (ShouldFail("DestroyWindow"))
        return FALSE;
    WindowObject* window = FindWindow(hWnd);
    if (!window)
        return FALSE;
    window->proc(hWnd, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may itself have destroyed the window, so the old pointer cannot be
    // used. If the window is gone, the work is done and the call succeeds.
    window = FindWindow(hWnd);
    if (!window)
        return TRUE;
    if (Display* dpy = GetDisplay())
        DestroyXWindow(dpy, window);
    auto cls = classes.find(window->classAtom);
    if (cls != classes.end())
        cls->second.windowCount--;
    deviceContexts.erase(reinterpret_cast<uintptr_t>(window->dc.handle));
    if (focusWindow == hWnd)
        focusWindow = nullptr;
    // Messages still queued for this window would otherwise be returned by PeekMessageA after its
    // end.
    ForgetMessagesOf(hWnd);
    // Comes last, because this frees the object, whose class atom and device context are read
    // above.
    windows.erase(reinterpret_cast<uintptr_t>(hWnd));
    return TRUE;
}

// The result is the earlier visibility, not success: showing a hidden window returns FALSE. Every
// command but SW_HIDE simply shows the window.
BOOL WINAPI ShowWindow(HWND hWnd, int cmdShow) {
    WindowObject* window = FindWindow(hWnd);
    if (!window)
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    Display* dpy = GetDisplay();
    if (cmdShow == SW_HIDE) {
        window->visible = false;
        if (window->mapped && dpy) {
            XUnmapWindow(dpy, window->xid);
            XFlush(dpy);
        }
        // Cleared so that a later show maps the window again.
        window->mapped = false;
    } else {
        window->visible = true;
        MapIfWanted(window);
    }
    return wasVisible;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    WindowObject* window = FindWindow(hWnd);
    Display* dpy = GetDisplay();
    if (!window || !dpy)
        return FALSE;
    XRaiseWindow(dpy, window->xid);
    // Ask a window manager, if there is one, to activate the window.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->xid;
    event.xclient.message_type = GetAtom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    // By the window manager convention, 1 marks a request that comes from an ordinary application.
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks, the message reaches the window manager, which
    // selects for these events there.
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(dpy);
    return TRUE;
}

// Null means either that no window had the focus before or that the call failed. The new focus
// window is recorded even when the X focus has to wait.
HWND WINAPI SetFocus(HWND hWnd) {
    const HWND previous = focusWindow;
    WindowObject* window = FindWindow(hWnd);
    Display* dpy = GetDisplay();
    if (!window || !dpy)
        return nullptr;
    focusWindow = hWnd;
    XWindowAttributes attributes = {};
    // Testing mapped first spares a round trip to the server for a window that was never shown. In
    // the other case, focusPending leaves the work to MapIfWanted or OnMapped.
    if (window->mapped && XGetWindowAttributes(dpy, window->xid, &attributes) &&
        attributes.map_state == IsViewable) {
        XSetInputFocus(dpy, window->xid, RevertToParent, CurrentTime);
        XFlush(dpy);
    } else {
        window->focusPending = true;
    }
    return previous;
}

HDC WINAPI GetDC(HWND hWnd) {
    if (ShouldFail("GetDC"))
        return nullptr;
    // Every window keeps its own device context for its lifetime.
    WindowObject* window = FindWindow(hWnd);
    return window ? window->dc.handle : nullptr;
}

// Frees nothing; the result only tells whether hDC belongs to this window.
int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    if (ShouldFail("ReleaseDC"))
        return 0;
    WindowObject* window = FindWindow(hWnd);
    return window && window->dc.handle == hDC ? 1 : 0;
}

namespace win32 {
// Compares against the font of each live device context, the only selected object looked at here.
bool SelectedInAnyDC(HGDIOBJ object) {
    for (const auto& entry : deviceContexts)
        if (entry.second->font == object)
            return true;
    return false;
}
} // namespace win32
