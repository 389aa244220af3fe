// What a window manager reads from our windows: size hints, decorations, title, protocols, pid.

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "x11_state.h"

#include <X11/Xatom.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Creates windows through Win32 calls and reads back, through Xlib, what they publish on the X
// server. A StyleRow's style goes through AdjustWindowRectEx and CreateWindowExA, then FindWindow
// gives the object whose xid the property reads need. The fixture registers the window class
// before a test, and afterwards destroys the window and then unregisters the class. A separate
// test sends the X server a bad request and checks that the error is reported and the connection
// survives.
LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Returns an empty vector when the property is absent, has another type or is not made of 32-bit
// items, so callers check the size before they index. The 64 in the request is counted in 32-bit
// units and caps the result at 64 values.
std::vector<long> LongProperty(::Window xid, const char* name, Atom type) {
    Display* dpy = win32::GetDisplay();
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(dpy, xid, XInternAtom(dpy, name, False), 0, 64, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands format 32 data back as an array of C longs, even where a long has 64 bits,
        // hence the cast to long and not to a 32-bit type.
        if (format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return values;
}

// The two flags are expected results: decorated is compared with the Motif hints, fixedSize with
// the minimum and maximum size hints.
struct StyleRow {
    const char* name;
    DWORD style;
    DWORD exStyle;
    bool decorated;
    bool fixedSize;
};

void PrintTo(const StyleRow& row, std::ostream* out) {
    *out << row.name;
}

// A test stores its window in hWnd so that TearDown destroys it even after a failed assertion. A
// test that destroys the window itself has to set hWnd back to null.
class WindowProperties : public testing::TestWithParam<StyleRow> {
  protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Procedure;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "OpenGL";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    // The window goes first, because a class that still has windows cannot be unregistered.
    void TearDown() override {
        if (hWnd)
            DestroyWindow(hWnd);
        UnregisterClassA("OpenGL", nullptr);
    }
    HWND hWnd = nullptr;
};

TEST_P(WindowProperties, TellTheWindowManagerWhatTheStyleMeans) {
    const StyleRow& row = GetParam();
    RECT rect = {0, 0, 300, 200};
    // Grows the 300x200 client area to the outer size that CreateWindowExA expects, so the client
    // area comes out at 300x200 whatever borders the style adds.
    ASSERT_TRUE(AdjustWindowRectEx(&rect, row.style, FALSE, row.exStyle));
    hWnd = CreateWindowExA(row.exStyle, "OpenGL", "Caf\xE9 title", row.style, 0, 0,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hWnd, nullptr);
    const win32::WindowObject* window = win32::FindWindow(hWnd);
    ASSERT_NE(window, nullptr);
    Display* dpy = win32::GetDisplay();

    // The X window is the client area, at the asked-for position.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(dpy, window->xid, &attributes));
    EXPECT_EQ(attributes.width, 300);
    EXPECT_EQ(attributes.height, 200);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);

    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(dpy, window->xid, &hints, &supplied));
    EXPECT_TRUE(hints.flags & (USPosition | PPosition));
    EXPECT_EQ(hints.win_gravity, NorthWestGravity);
    // Both limits have to be present to count as fixed; a window with just one of them compares as
    // false.
    EXPECT_EQ((hints.flags & PMinSize) && (hints.flags & PMaxSize), row.fixedSize);
    if (row.fixedSize) {
        EXPECT_EQ(hints.min_width, 300);
        EXPECT_EQ(hints.max_width, 300);
        EXPECT_EQ(hints.min_height, 200);
        EXPECT_EQ(hints.max_height, 200);
    }

    // The type of this property is an atom with the same name as the property.
    const std::vector<long> motif =
        LongProperty(window->xid, "_MOTIF_WM_HINTS", XInternAtom(dpy, "_MOTIF_WM_HINTS", False));
    ASSERT_EQ(motif.size(), 5u);
    // Bit 2 of the flags in item 0 says that item 2, the decorations, is to be obeyed.
    EXPECT_TRUE(motif[0] & 2) << "decorations are given";
    EXPECT_EQ(motif[2] != 0, row.decorated);

    // The caption, in UTF-8 for the window manager.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Text has 8-bit items, which LongProperty would drop, so it is read directly. The length of
    // 64 allows 256 bytes; the caption needs 11, as the single byte E9 becomes C3 A9.
    ASSERT_EQ(XGetWindowProperty(dpy, window->xid, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 64,
                                 False, XInternAtom(dpy, "UTF8_STRING", False), &type, &format,
                                 &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Caf\xC3\xA9 title");
    XFree(data);

    const std::vector<long> pid = LongProperty(window->xid, "_NET_WM_PID", XA_CARDINAL);
    ASSERT_EQ(pid.size(), 1u);
    EXPECT_EQ(pid[0], getpid());

    Atom* protocols = nullptr;
    int protocolCount = 0;
    ASSERT_TRUE(XGetWMProtocols(dpy, window->xid, &protocols, &protocolCount));
    bool closable = false;
    // The protocols may come in any order and with others among them, so the whole list is
    // searched.
    for (int i = 0; i < protocolCount; ++i)
        closable = closable || protocols[i] == XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XFree(protocols);
    EXPECT_TRUE(closable);
}

// WS_THICKFRAME alone makes a row resizable, and WS_CAPTION makes it decorated. Sizable lacks
// WS_VISIBLE, so the properties must be there on a window that was not created visible.
INSTANTIATE_TEST_SUITE_P(
    Styles, WindowProperties,
    testing::Values(StyleRow{"Windowed", WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS,
                             WS_EX_CLIENTEDGE, true, true},
                    StyleRow{"Popup", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_APPWINDOW,
                             false, true},
                    StyleRow{"Sizable", WS_CAPTION | WS_THICKFRAME, 0, true, false}),
    NamedAsPrinted());

// Runs once, outside the style rows, so GetParam is not available here.
TEST_F(WindowProperties, AClassWithWindowsCannotBeUnregistered) {
    hWnd = CreateWindowExA(0, "OpenGL", "t", WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_FALSE(UnregisterClassA("OpenGL", nullptr));
    ASSERT_TRUE(DestroyWindow(hWnd));
    // The handle is dead for good.
    EXPECT_FALSE(DestroyWindow(hWnd));
    EXPECT_EQ(GetDC(hWnd), nullptr);
    // Keeps TearDown from destroying the window a second time.
    hWnd = nullptr;
}

} // namespace

namespace {

TEST(XErrors, AreReportedAndTheProgramCarriesOn) {
    Display* dpy = win32::GetDisplay();
    ASSERT_NE(dpy, nullptr);
    testing::internal::CaptureStderr();
    // A window that does not exist: Xlib's own handler would end the process here.
    XMapWindow(dpy, static_cast<::Window>(0x7FFFFFF1));
    // XMapWindow merely queues its request. The round trip brings the error back while stderr is
    // still being captured.
    XSync(dpy, False);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("X error"), std::string::npos) << report;
    EXPECT_NE(report.find("0x7ffffff1"), std::string::npos) << report;
    // The connection still works.
    POINT point;
    EXPECT_TRUE(GetCursorPos(&point));
}

} // namespace
