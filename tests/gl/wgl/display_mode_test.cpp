// Display modes on a screen whose mode cannot change.

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "x11_state.h"

#include <X11/Xatom.h>

#include <cstring>

namespace {

// One request and its expected answer. Width and height are differences from the screen's present
// size, so the table holds on a screen of any resolution where the changed size stays positive.
struct ModeRow {
    const char* name;
    int widthChange;
    int heightChange;
    int bits;
    // Says which of the size and depth members count; the test fills in all three whatever is
    // named here.
    DWORD fields;
    DWORD flags;
    LONG expected;
};

void PrintTo(const ModeRow& row, std::ostream* out) {
    *out << row.name;
}

class DisplayModes : public testing::TestWithParam<ModeRow> {
  protected:
    // A null mode returns to the default one. Doing it here as well covers a test that stopped at
    // a fatal assertion, so no full-screen state leaks into the next.
    void TearDown() override { ChangeDisplaySettingsA(nullptr, 0); }
};

TEST_P(DisplayModes, OnlyTheCurrentModeIsAccepted) {
    const ModeRow& row = GetParam();
    Display* dpy = win32::GetDisplay();
    ASSERT_NE(dpy, nullptr);
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    // The callee judges the record by this size; a smaller one is refused, as
    // ARecordTooShortIsABadMode shows.
    mode.dmSize = sizeof(mode);
    mode.dmFields = row.fields;
    // On a screen 1920 wide, OtherWidth asks for 1920 - 640 = 1280 and Current for 1920 itself.
    mode.dmPelsWidth = static_cast<DWORD>(DisplayWidth(dpy, DefaultScreen(dpy)) + row.widthChange);
    mode.dmPelsHeight =
        static_cast<DWORD>(DisplayHeight(dpy, DefaultScreen(dpy)) + row.heightChange);
    mode.dmBitsPerPel = static_cast<DWORD>(row.bits);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, row.flags), row.expected);
    // A test or a refusal changes nothing.
    EXPECT_EQ(win32::FullscreenModeActive(),
              row.expected == DISP_CHANGE_SUCCESSFUL && !(row.flags & CDS_TEST));
    // The reset must succeed after refused and tested rows too, when no full-screen mode is
    // active.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(win32::FullscreenModeActive());
}

const DWORD allFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

// Both 24 and 32 bits pass for the current depth here, while 16 is refused unless the depth is
// left unnamed. SizeNotNamed is 100 pixels too large each way and still succeeds, because its mask
// holds DM_BITSPERPEL alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModes,
    testing::Values(
        ModeRow{"Current", 0, 0, 32, allFields, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL},
        ModeRow{"CurrentByDepth", 0, 0, 24, allFields, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL},
        ModeRow{"Tested", 0, 0, 32, allFields, CDS_TEST, DISP_CHANGE_SUCCESSFUL},
        ModeRow{"OtherWidth", -640, 0, 32, allFields, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
        ModeRow{"OtherHeight", 0, 8, 32, allFields, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
        ModeRow{"OtherBits", 0, 0, 16, allFields, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
        // Fields that are not named are not looked at.
        ModeRow{"BitsNotNamed", 0, 0, 16, DM_PELSWIDTH | DM_PELSHEIGHT, CDS_FULLSCREEN,
                DISP_CHANGE_SUCCESSFUL},
        ModeRow{"SizeNotNamed", 100, 100, 32, DM_BITSPERPEL, CDS_FULLSCREEN,
                DISP_CHANGE_SUCCESSFUL}),
    NamedAsPrinted());

// A plain test on the parameterized fixture: it gets TearDown but has no row, so GetParam must not
// be called here.
TEST_F(DisplayModes, ARecordTooShortIsABadMode) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = 40;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}

LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Looks for the full-screen atom in the window's _NET_WM_STATE property, the place where a window
// manager reads such requests. A missing property counts as no.
bool AsksForFullScreen(HWND hWnd) {
    Display* dpy = win32::GetDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, win32::FindWindow(hWnd)->xid,
                           XInternAtom(dpy, "_NET_WM_STATE", False), 0, 16, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        // Xlib delivers 32-bit property items as an array of longs, which matches Atom, so the
        // cast can index them directly. The atom may stand at any place in the list.
        for (unsigned long i = 0; i < count; ++i)
            found = found || reinterpret_cast<Atom*>(data)[i] ==
                                 XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
        XFree(data);
    }
    return found;
}

// Three windows separate the conditions: a popup made before the mode change, the same popup made
// after it, and a captioned window made after it.
TEST_F(DisplayModes, PopupsMadeInAFullScreenModeAskForTheWholeScreen) {
    Display* dpy = win32::GetDisplay();
    ASSERT_NE(dpy, nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = "modes";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));
    // Same style and size as the later popup, so the time of creation is the one thing that
    // differs between them.
    const HWND before = CreateWindowExA(WS_EX_APPWINDOW, "modes", "t", WS_POPUP, 0, 0, width,
                                        height, nullptr, nullptr, nullptr, nullptr);
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    const HWND popup = CreateWindowExA(WS_EX_APPWINDOW, "modes", "t", WS_POPUP, 0, 0, width, height,
                                       nullptr, nullptr, nullptr, nullptr);
    const HWND framed = CreateWindowExA(0, "modes", "t", WS_CAPTION, 0, 0, 200, 200, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(framed, nullptr);
    EXPECT_FALSE(AsksForFullScreen(before));
    EXPECT_TRUE(AsksForFullScreen(popup));
    EXPECT_FALSE(AsksForFullScreen(framed));
    for (HWND hWnd : {before, popup, framed})
        EXPECT_TRUE(DestroyWindow(hWnd));
    // Comes after the windows are destroyed, since a class with live windows cannot be
    // unregistered.
    EXPECT_TRUE(UnregisterClassA("modes", nullptr));
}

} // namespace
