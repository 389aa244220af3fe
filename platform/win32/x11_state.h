#pragma once

// State shared by the pieces of the Win32 layer (and the WGL layer on top of it). Not part of the
// program's interface: only the platform code and its tests include it.

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>

namespace win32 {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDCLASSA wc = {};
    int windowCount = 0;
};

struct DeviceContext {
    HDC handle = nullptr;
    HWND window = nullptr;
    HGDIOBJ font = nullptr;
    int pixelFormat = 0;
};

struct WindowObject {
    HWND handle = nullptr;
    ::Window xid = 0;
    ATOM classAtom = 0;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    int x = 0;
    int y = 0;
    int clientWidth = 1;
    int clientHeight = 1;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool visible = false;
    bool mapped = false;
    // The server has reported the map.
    bool viewable = false;
    bool focusPending = false;
    bool fullscreenHint = false;
    DeviceContext dc;
};

// The X connection, opened on first use; null when no display can be reached.
Display* GetDisplay();
Atom GetAtom(const char* name);
// Handles are never reused, so a stale handle is always recognised as invalid.
uintptr_t NewHandleValue();

WindowObject* FindWindow(HWND hWnd);
WindowObject* FindWindowByXid(::Window xid);
DeviceContext* FindDC(HDC hDC);
// Re-creates the X window with another visual (X fixes the visual at creation, Win32 sets the pixel
// format afterwards). Keeps the handle, properties and visibility.
bool RecreateXWindow(WindowObject* window, Visual* visual, int depth);
// Maps the window if the program asked for it to be visible and it is not mapped yet.
void MapIfWanted(WindowObject* window);
void ApplyCursor(WindowObject* window);
void ApplyCursorToAll();
void MapAllWanted();
// Called when the window's X window has been mapped: focus asked for before that is given now.
void OnMapped(WindowObject* window);

// True when the named call was asked to fail through the WIN32_FAIL environment variable. Each call
// counts as one use of the name.
bool ShouldFail(const char* api);
// The same decision for a given knob value; the counter says which call this is (1-based).
bool FailureRequested(const char* knob, const char* api, unsigned callNumber);

// What the window manager learns of every top-level window of ours: its title (in the ANSI code
// page and as UTF-8), the protocols it answers (closing always, pings if it says so), its process
// and its type (an atom such as _NET_WM_WINDOW_TYPE_DIALOG).
struct TopLevelProperties {
    const char* title;
    const char* windowType;
    bool answersPing;
};
void SetTopLevelProperties(Display* dpy, ::Window xid, const TopLevelProperties& properties);
// Sets a property that holds one atom, named by value.
void SetAtomProperty(Display* dpy, ::Window xid, const char* property, const char* value);

// Keyboard: translation of keysyms to virtual-key codes and the bookkeeping for GetAsyncKeyState.
UINT VirtualKeyFromKeySym(unsigned long keysym);
UINT VirtualKeyFromEvent(XKeyEvent* event);
void NotePressed(UINT virtualKey);
// ANSI (code page 1252) to Unicode, for captions and glyphs.
uint32_t UnicodeFromAnsi(unsigned char c);
std::string Utf8FromAnsi(const char* text);

// The pointer's root position as the pump's last pointer event reported it; false unless that
// position is known to be current (a button held in one of our windows and no events unread).
bool TrackedPointerPosition(POINT* point);

// Cursor visibility as counted by ShowCursor.
bool CursorHidden();

// Display mode: true while a full-screen mode change is in effect.
bool FullscreenModeActive();

// Fonts: the request recorded by CreateFontA.
struct FontRequest {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    DWORD charSet = 0;
    DWORD outPrecision = 0;
    DWORD clipPrecision = 0;
    DWORD quality = 0;
    DWORD pitchAndFamily = 0;
    std::string faceName;
};
// The font selected into a DC (the default one when none was selected); null for a bad DC.
const FontRequest* SelectedFont(HDC hDC);
const FontRequest* FindFont(HGDIOBJ object);
bool SelectedInAnyDC(HGDIOBJ object);

// Messages posted by the layer itself.
void PostInternal(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void ForgetMessagesOf(HWND hWnd);
void ProcessXEvents();

} // namespace win32
