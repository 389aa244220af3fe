/*
 * Declares the types, constants and calls with which a program opens a window, sets up OpenGL on
 * it, pumps messages and reads input. A registered class leads to a window, then a device context,
 * a pixel format and a WGL context, in that order, since each step needs the one before. Messages
 * travel in MSG structures from PeekMessageA through DispatchMessageA to the window procedure
 * named in the class. The layout checks hold for 8-byte pointers, so a 32-bit build stops at the
 * first structure that contains them.
 */
#pragma once

// The subset of the Win32, GDI, WGL and winmm interfaces that the program uses, implemented over
// Xlib and GLX. Types, layouts and constant values follow the Windows ABI so that code written for
// Windows compiles unchanged.

#include <cstddef>
#include <cstdint>

// <GL/gl.h> defines APIENTRY itself; either header may come first.
#ifndef WINAPI
#define WINAPI
#endif
#ifndef APIENTRY
#define APIENTRY
#endif
#ifndef CALLBACK
#define CALLBACK
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because plain long is 64 bits wide on 64-bit Linux, while Windows keeps it at
// 32; using long would shift every structure below that has a LONG.
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef WORD ATOM;
// Wide enough for a pointer, since messages can carry one: the lParam of WM_CREATE points to a
// CREATESTRUCTA. Going through a DWORD would cut off the upper half.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t LONG_PTR; // pointer-sized, as on 64-bit Windows

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct opaque pointer types, as with STRICT on Windows.
#define WIN32_DECLARE_HANDLE(name)                                                                 \
    struct name##__ {                                                                              \
        int unused;                                                                                \
    };                                                                                             \
    typedef struct name##__* name
// Each use makes its own struct type, so passing an HDC where an HWND is expected fails to
// compile. Do not dereference a handle: NewHandleValue yields counter values (0x1004, then
// 0x1008), not addresses.
WIN32_DECLARE_HANDLE(HWND);
WIN32_DECLARE_HANDLE(HDC);
WIN32_DECLARE_HANDLE(HGLRC);
WIN32_DECLARE_HANDLE(HINSTANCE);
WIN32_DECLARE_HANDLE(HICON);
WIN32_DECLARE_HANDLE(HCURSOR);
WIN32_DECLARE_HANDLE(HBRUSH);
WIN32_DECLARE_HANDLE(HMENU);
WIN32_DECLARE_HANDLE(HFONT);
#undef WIN32_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
// Being void*, it accepts an HFONT without a cast in SelectObject and DeleteObject; in C++ the way
// back to HFONT needs one.
typedef void* HGDIOBJ;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A placeholder signature: cast the result of wglGetProcAddress to the function's real type before
// calling it.
typedef intptr_t(WINAPI* PROC)();

// Packs a 16-bit number into a pointer, so the result is below 0x10000: 32512 becomes 0x7F00. It
// is an identifier, not a string, and must not be read through.
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))
// Splits packed message parameters: for 0x01E00280 LOWORD gives 0x0280 (640) and HIWORD 0x01E0
// (480). Both results are unsigned, so a coordinate of -1 arrives as 65535 until it is cast to
// SHORT.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))

// Each structure is followed by its size and field offsets on 64-bit Windows, which code that
// hands them to the system relies on (the listing test in tests/wine/windows checks all of them
// against mingw-w64's header).
struct POINT {
    LONG x;
    LONG y;
};
static_assert(sizeof(POINT) == 8 && offsetof(POINT, y) == 4, "POINT has the Windows layout");
typedef POINT POINTL;

// By convention right and bottom lie just outside the area, so the width is right - left: 0, 0,
// 640, 480 covers 640 by 480 pixels.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(RECT) == 16 && offsetof(RECT, top) == 4 && offsetof(RECT, right) == 8 &&
                  offsetof(RECT, bottom) == 12,
              "RECT has the Windows layout");

// Four bytes of padding follow message to align wParam at 8; pt ends at byte 44 and the tail is
// padded to 48.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
static_assert(sizeof(MSG) == 48 && offsetof(MSG, message) == 8 && offsetof(MSG, wParam) == 16 &&
                  offsetof(MSG, lParam) == 24 && offsetof(MSG, time) == 32 &&
                  offsetof(MSG, pt) == 36,
              "MSG has the Windows layout");

// The height comes before the width and y before x, the reverse of CreateWindowExA's arguments, so
// fill it by name rather than by position. lpCreateParams holds the last argument of that call.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    // Signed, unlike the DWORD style passed to CreateWindowExA: a style containing WS_POPUP
    // (0x80000000) reads as negative here.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
static_assert(sizeof(CREATESTRUCTA) == 80 && offsetof(CREATESTRUCTA, hInstance) == 8 &&
                  offsetof(CREATESTRUCTA, hMenu) == 16 &&
                  offsetof(CREATESTRUCTA, hwndParent) == 24 && offsetof(CREATESTRUCTA, cy) == 32 &&
                  offsetof(CREATESTRUCTA, cx) == 36 && offsetof(CREATESTRUCTA, y) == 40 &&
                  offsetof(CREATESTRUCTA, x) == 44 && offsetof(CREATESTRUCTA, style) == 48 &&
                  offsetof(CREATESTRUCTA, lpszName) == 56 &&
                  offsetof(CREATESTRUCTA, lpszClass) == 64 &&
                  offsetof(CREATESTRUCTA, dwExStyle) == 72,
              "CREATESTRUCTA has the Windows layout");

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
static_assert(sizeof(WNDCLASSA) == 72 && offsetof(WNDCLASSA, lpfnWndProc) == 8 &&
                  offsetof(WNDCLASSA, cbClsExtra) == 16 && offsetof(WNDCLASSA, cbWndExtra) == 20 &&
                  offsetof(WNDCLASSA, hInstance) == 24 && offsetof(WNDCLASSA, hIcon) == 32 &&
                  offsetof(WNDCLASSA, hCursor) == 40 && offsetof(WNDCLASSA, hbrBackground) == 48 &&
                  offsetof(WNDCLASSA, lpszMenuName) == 56 &&
                  offsetof(WNDCLASSA, lpszClassName) == 64,
              "WNDCLASSA has the Windows layout");

struct PIXELFORMATDESCRIPTOR {
    // Callers set nSize to sizeof(PIXELFORMATDESCRIPTOR) and nVersion to 1. The structure has no
    // padding: 8 bytes up to dwFlags, 20 single bytes and three DWORDs make 40.
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40 &&
                  offsetof(PIXELFORMATDESCRIPTOR, dwFlags) == 4 &&
                  offsetof(PIXELFORMATDESCRIPTOR, iPixelType) == 8 &&
                  offsetof(PIXELFORMATDESCRIPTOR, cColorBits) == 9 &&
                  offsetof(PIXELFORMATDESCRIPTOR, cAlphaBits) == 16 &&
                  offsetof(PIXELFORMATDESCRIPTOR, cDepthBits) == 23 &&
                  offsetof(PIXELFORMATDESCRIPTOR, cStencilBits) == 24 &&
                  offsetof(PIXELFORMATDESCRIPTOR, iLayerType) == 26 &&
                  offsetof(PIXELFORMATDESCRIPTOR, dwLayerMask) == 28 &&
                  offsetof(PIXELFORMATDESCRIPTOR, dwDamageMask) == 36,
              "PIXELFORMATDESCRIPTOR has the Windows layout");

// Counts bytes including the terminating null. Changing it, or CCHFORMNAME, moves the fields
// behind the array and breaks the layout check.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // The caller stores sizeof(DEVMODEA) here before passing the structure on.
    WORD dmSize;
    WORD dmDriverExtra;
    // Says which of the other members carry a request. Width, height and depth together are
    // 0x00080000 | 0x00100000 | 0x00040000 = 0x001C0000; a member whose bit is clear is not part
    // of it.
    DWORD dmFields;
    // Anonymous, as in the system's header: the members are spelled dm.dmPosition, not through a
    // named member.
    union {
        // Both arms fill the same 16 bytes (eight SHORTs, or two LONGs and two DWORDs), so writing
        // dmPosition.x overwrites dmOrientation and dmPaperSize.
        struct {
            SHORT dmOrientation;
            SHORT dmPaperSize;
            SHORT dmPaperLength;
            SHORT dmPaperWidth;
            SHORT dmScale;
            SHORT dmCopies;
            SHORT dmDefaultSource;
            SHORT dmPrintQuality;
        };
        struct {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(
    sizeof(DEVMODEA) == 156 && offsetof(DEVMODEA, dmSpecVersion) == 32 &&
        offsetof(DEVMODEA, dmSize) == 36 && offsetof(DEVMODEA, dmFields) == 40 &&
        offsetof(DEVMODEA, dmPosition) == 44 && offsetof(DEVMODEA, dmDisplayOrientation) == 52 &&
        offsetof(DEVMODEA, dmColor) == 60 && offsetof(DEVMODEA, dmFormName) == 70 &&
        offsetof(DEVMODEA, dmLogPixels) == 102 && offsetof(DEVMODEA, dmBitsPerPel) == 104 &&
        offsetof(DEVMODEA, dmPelsWidth) == 108 && offsetof(DEVMODEA, dmPelsHeight) == 112 &&
        offsetof(DEVMODEA, dmDisplayFlags) == 116 &&
        offsetof(DEVMODEA, dmDisplayFrequency) == 120 && offsetof(DEVMODEA, dmPanningHeight) == 152,
    "DEVMODEA has the Windows layout");

// Messages
#define WM_NULL 0x0000
// Sent while CreateWindowExA is still running, so the handler sees it before the caller has the
// returned handle.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Produced by PostQuitMessage, with the exit code in wParam. It belongs to no window, so the
// message loop must check for it itself instead of relying on dispatch.
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// The SYS variants arrive for keys pressed with Alt held, and for F10; a handler that watches only
// WM_KEYDOWN misses them.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208

// Flags in the wParam of mouse messages, not interchangeable with the VK_ codes: 0x0004 is Shift
// here but the middle button there.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Windows uses the low four bits of the WM_SYSCOMMAND wParam internally, so mask before comparing:
// 0xF063 & 0xFFF0 = 0xF060.
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// Virtual-key codes; digits and letters are their ASCII codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_SNAPSHOT 0x2C
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The keypad digits run on from here, so 7 is 0x60 + 7 = 0x67 and 9 ends just before VK_MULTIPLY.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// Function keys are consecutive, which covers the codes not named here: Fn is VK_F1 + n - 1, so
// F24 is 0x70 + 23 = 0x87.
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The punctuation keys, named after their place on the US layout.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Window classes and styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Gives each window a device context of its own, so the pixel format and selected objects persist
// between GetDC calls.
#define CS_OWNDC 0x0020

// Zero, so it cannot be tested with &; it is what remains when WS_POPUP is absent.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Two bits, WS_BORDER | WS_DLGFRAME. Compare (style & WS_CAPTION) with WS_CAPTION, since a
// non-zero result may mean only a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
// Extended styles are a separate set of bits: this value equals WS_THICKFRAME, so mixing up the
// two style arguments goes unnoticed by the compiler.
#define WS_EX_APPWINDOW 0x00040000L

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
// Same number as IDI_APPLICATION; only the choice of LoadCursorA or LoadIconA tells them apart.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)

// Message boxes
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Icon values are numbers in one hex digit, not flags: 0x30 contains the bits of both MB_ICONERROR
// and MB_ICONQUESTION, so compare the whole digit.
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_RETRYCANCEL 0x00000005L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
// Isolates the button set: for MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 = 0x124 this mask leaves
// 4 and MB_DEFMASK leaves 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_DEFMASK 0x00000F00L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDNO 7

// Display modes
#define DISP_CHANGE_SUCCESSFUL 0
// Not zero, yet not negative like the failures below, so compare results with
// DISP_CHANGE_SUCCESSFUL rather than testing the sign.
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define CDS_UPDATEREGISTRY 0x00000001
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFREQUENCY 0x00400000L

// Pixel formats
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000
#define PFD_STEREO_DONTCARE 0x80000000
#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0

// Fonts
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define FF_DONTCARE 0x00
// The family sits in the upper four bits and the pitch in the lowest two, so FIXED_PITCH |
// FF_MODERN = 0x31 fits one argument.
#define FF_MODERN 0x30

// kernel32
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);

// user32: classes and windows
ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND hWnd);
// Turns a wanted client area into the outer window rectangle, in place; left and top can become
// negative, so take the size from the differences.
BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL WINAPI ShowWindow(HWND hWnd, int cmdShow);
BOOL WINAPI SetForegroundWindow(HWND hWnd);
HWND WINAPI SetFocus(HWND hWnd);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HDC WINAPI GetDC(HWND hWnd);
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);

// user32: messages
BOOL WINAPI PeekMessageA(MSG* msg, HWND hWnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeMsg);
// Adds a character message to the queue for a key press and leaves msg unchanged, so call it
// before DispatchMessageA.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
// Queues the message and returns at once, whereas SendMessageA returns only after the window
// procedure has handled it.
BOOL WINAPI PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// user32: input
SHORT WINAPI GetAsyncKeyState(int virtualKey);
BOOL WINAPI GetCursorPos(POINT* point);
// Adjusts a counter instead of setting a state: the cursor shows while the count is 0 or more, so
// each hide needs a matching show.
int WINAPI ShowCursor(BOOL show);

// user32: display and dialogs
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* devMode, DWORD flags);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// gdi32
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName);
// Returns the object selected before; put it back before deleting a font that is still selected.
HGDIOBJ WINAPI SelectObject(HDC hDC, HGDIOBJ object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
int WINAPI ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* descriptor);
// Comes before wglCreateContext. X fixes a window's visual at creation, so the layer has
// RecreateXWindow for a format that needs another one.
BOOL WINAPI SetPixelFormat(HDC hDC, int format, const PIXELFORMATDESCRIPTOR* descriptor);
int WINAPI DescribePixelFormat(HDC hDC, int format, UINT bytes, PIXELFORMATDESCRIPTOR* descriptor);
BOOL WINAPI SwapBuffers(HDC hDC);

// opengl32: WGL
HGLRC WINAPI wglCreateContext(HDC hDC);
BOOL WINAPI wglMakeCurrent(HDC hDC, HGLRC hRC);
BOOL WINAPI wglDeleteContext(HGLRC hRC);
PROC WINAPI wglGetProcAddress(LPCSTR name);
// Uses the font selected into hDC and makes one display list per character: with first 32 and
// listBase 1000, 'A' (65) is list 1033.
BOOL WINAPI wglUseFontBitmapsA(HDC hDC, DWORD first, DWORD count, DWORD listBase);

// winmm
DWORD WINAPI timeGetTime();

// The program's entry point, called by the platform's main().
int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow);
