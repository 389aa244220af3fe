// The parts of the Win32 layer that need no display. DISPLAY is cleared before anything runs, so
// these also show how the layer behaves where no X server can be reached.

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "x11_state.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The initialiser runs during static initialisation, before main starts any test. WIN32_FAIL is
// removed too, so that a value inherited from the shell cannot make unrelated calls fail.
const bool noDisplay = [] {
    unsetenv("DISPLAY");
    unsetenv("WIN32_FAIL");
    return true;
}();

LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Fields not set here stay zero, including the instance. The structure keeps only the pointer to
// the name, so the string must outlive its use.
WNDCLASSA ClassNamed(const char* name) {
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = name;
    return wc;
}

// The call number counts from 1. A null knob stands for an unset variable, which is a different
// row from an empty one.
struct KnobRow {
    const char* knob;
    const char* api;
    unsigned call;
    bool fails;
};

class FaultKnob : public testing::TestWithParam<KnobRow> {};

TEST_P(FaultKnob, NamesTheCallsThatFail) {
    const KnobRow& row = GetParam();
    EXPECT_EQ(win32::FailureRequested(row.knob, row.api, row.call), row.fails)
        << "knob \"" << (row.knob ? row.knob : "(none)") << "\" call " << row.api << " #"
        << row.call;
}

// Null and empty knobs get words of their own: streaming a null character pointer is undefined,
// and an empty one would leave a gap in the output.
void PrintTo(const KnobRow& row, std::ostream* out) {
    *out << (row.knob ? (*row.knob ? row.knob : "empty") : "unset") << " on " << row.api << " call "
         << row.call;
}

// A bare name fails every call, while name#n fails only the nth: wglMakeCurrent#1 fails call 1 and
// lets call 2 through. Entries in a comma list are judged separately, spaces around a name are
// ignored, and a missing or non-numeric count makes the entry match nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, FaultKnob,
    testing::Values(KnobRow{nullptr, "GetDC", 1, false}, KnobRow{"", "GetDC", 1, false},
                    KnobRow{"GetDC", "GetDC", 1, true}, KnobRow{"GetDC", "GetDC", 9, true},
                    KnobRow{"GetDC", "ReleaseDC", 1, false},
                    // A name is matched whole, not as a prefix or suffix.
                    KnobRow{"Get", "GetDC", 1, false}, KnobRow{"GetDCX", "GetDC", 1, false},
                    KnobRow{"wglMakeCurrent", "MakeCurrent", 1, false},
                    KnobRow{"RegisterClassA,GetDC", "GetDC", 1, true},
                    KnobRow{"RegisterClassA, GetDC ", "GetDC", 1, true},
                    KnobRow{"RegisterClassA,GetDC", "RegisterClassA", 1, true},
                    KnobRow{"RegisterClassA,GetDC", "UnregisterClassA", 1, false},
                    KnobRow{"wglMakeCurrent#1", "wglMakeCurrent", 1, true},
                    KnobRow{"wglMakeCurrent#1", "wglMakeCurrent", 2, false},
                    KnobRow{"wglMakeCurrent#2", "wglMakeCurrent", 2, true},
                    KnobRow{"wglMakeCurrent#x", "wglMakeCurrent", 1, false},
                    KnobRow{"wglMakeCurrent#", "wglMakeCurrent", 1, false},
                    KnobRow{"SetPixelFormat#1,SetPixelFormat#3", "SetPixelFormat", 3, true}),
    NamedAsPrinted());

// Goes through the real registration call, whereas the table above asks the matching function
// directly.
TEST(FaultKnob, IsReadFromTheEnvironmentAndCountsCalls) {
    setenv("WIN32_FAIL", "RegisterClassA#2", 1);
    WNDCLASSA first = ClassNamed("knob first");
    WNDCLASSA second = ClassNamed("knob second");
    WNDCLASSA third = ClassNamed("knob third");
    EXPECT_NE(RegisterClassA(&first), 0);
    EXPECT_EQ(RegisterClassA(&second), 0);
    EXPECT_NE(RegisterClassA(&third), 0);
    unsetenv("WIN32_FAIL");
    // This succeeds only if the failed attempt left nothing registered under the name.
    EXPECT_NE(RegisterClassA(&second), 0);
    // Registrations last for the whole process, so they are removed here to leave the names free
    // for other tests.
    for (const char* name : {"knob first", "knob second", "knob third"})
        EXPECT_TRUE(UnregisterClassA(name, nullptr));
}

struct KeyRow {
    unsigned long keysym;
    UINT virtualKey;
};

class VirtualKeys : public testing::TestWithParam<KeyRow> {};

TEST_P(VirtualKeys, FollowTheWindowsCodes) {
    EXPECT_EQ(win32::VirtualKeyFromKeySym(GetParam().keysym), GetParam().virtualKey)
        << std::hex << GetParam().keysym;
}

// Not every keysym has a name. XKeysymToString returns null for those, and the number is printed
// in hexadecimal instead.
void PrintTo(const KeyRow& row, std::ostream* out) {
    if (const char* name = XKeysymToString(row.keysym))
        *out << "key " << name;
    else
        *out << "keysym " << std::hex << row.keysym;
}

// Letters of either case give the upper-case code, and left and right modifiers share one code.
// Keypad digits count up from VK_NUMPAD0, so keypad 7 is seven above it and stays distinct from
// the 7 in the main row. A result of 0 means there is no code.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeys,
    testing::Values(KeyRow{XK_0, 0x30}, KeyRow{XK_1, 0x31}, KeyRow{XK_9, 0x39}, KeyRow{XK_a, 'A'},
                    KeyRow{XK_z, 'Z'}, KeyRow{XK_A, 'A'}, KeyRow{XK_Q, 'Q'},
                    KeyRow{XK_space, VK_SPACE}, KeyRow{XK_Escape, VK_ESCAPE},
                    KeyRow{XK_Return, VK_RETURN}, KeyRow{XK_KP_Enter, VK_RETURN},
                    KeyRow{XK_Tab, VK_TAB}, KeyRow{XK_BackSpace, VK_BACK}, KeyRow{XK_F1, VK_F1},
                    KeyRow{XK_F10, VK_F10}, KeyRow{XK_F12, VK_F12}, KeyRow{XK_Left, VK_LEFT},
                    KeyRow{XK_Up, VK_UP}, KeyRow{XK_Right, VK_RIGHT}, KeyRow{XK_Down, VK_DOWN},
                    KeyRow{XK_Prior, VK_PRIOR}, KeyRow{XK_Next, VK_NEXT}, KeyRow{XK_Home, VK_HOME},
                    KeyRow{XK_End, VK_END}, KeyRow{XK_Insert, VK_INSERT},
                    KeyRow{XK_Delete, VK_DELETE}, KeyRow{XK_Shift_L, VK_SHIFT},
                    KeyRow{XK_Shift_R, VK_SHIFT}, KeyRow{XK_Control_R, VK_CONTROL},
                    KeyRow{XK_Alt_L, VK_MENU}, KeyRow{XK_Alt_R, VK_MENU},
                    KeyRow{XK_KP_0, VK_NUMPAD0}, KeyRow{XK_KP_7, VK_NUMPAD0 + 7},
                    KeyRow{XK_KP_Add, VK_ADD}, KeyRow{XK_KP_Decimal, VK_DECIMAL},
                    KeyRow{XK_Pause, VK_PAUSE}, KeyRow{XK_minus, 0xBD}, KeyRow{XK_comma, 0xBC},
                    // Keys without a code are not reported at all.
                    KeyRow{XK_VoidSymbol, 0}, KeyRow{XK_dead_acute, 0}, KeyRow{XK_exclam, 0}),
    NamedAsPrinted());

// Key codes index a table of 256 entries, so a larger result would reach past its end. The sweep
// covers all keysyms below 0x10000, mapped or not.
TEST(VirtualKeys, NeverLeaveTheKeyTable) {
    for (unsigned long keysym = 0; keysym < 0x10000; ++keysym)
        ASSERT_LT(win32::VirtualKeyFromKeySym(keysym), 256u) << std::hex << keysym;
}

TEST(Time, IsTheBootClockInMillisecondsTruncatedTo32Bits) {
    // Read between two readings of the boot clock, so it must lie between them.
    timespec before = {}, after = {};
    clock_gettime(CLOCK_BOOTTIME, &before);
    const DWORD now = timeGetTime();
    clock_gettime(CLOCK_BOOTTIME, &after);
    // Both bounds are cut to whole milliseconds, in 64 bits, so they do not wrap themselves.
    const uint64_t low = uint64_t(before.tv_sec) * 1000u + uint64_t(before.tv_nsec) / 1000000u;
    const uint64_t high = uint64_t(after.tv_sec) * 1000u + uint64_t(after.tv_nsec) / 1000000u;
    const DWORD fromLow = static_cast<DWORD>(low);
    // Unsigned subtraction measures the distance from the lower bound modulo 2^32, so the check
    // holds across a wrap. With low = 4294967295, high = 4294967297 and a reading of 1, both sides
    // are 2. A reading earlier than the lower bound would turn into a huge distance and fail.
    EXPECT_LE(static_cast<DWORD>(now - fromLow), static_cast<DWORD>(high - low));
}

struct RectRow {
    const char* name;
    DWORD style;
    DWORD exStyle;
    BOOL menu;
};

void PrintTo(const RectRow& row, std::ostream* out) {
    *out << row.name;
}

class WindowRects : public testing::TestWithParam<RectRow> {};

// Starts from a 640 by 480 client area and checks that no edge moves inward. The rectangle must
// change exactly when a style, an extended style or a menu calls for a frame.
TEST_P(WindowRects, FramesGrowOutwardAndOnlyWhereTheStyleHasOne) {
    const RectRow& row = GetParam();
    RECT rect = {10, 20, 650, 500};
    ASSERT_TRUE(AdjustWindowRectEx(&rect, row.style, row.menu, row.exStyle));
    EXPECT_LE(rect.left, 10);
    EXPECT_LE(rect.top, 20);
    EXPECT_GE(rect.right, 650);
    EXPECT_GE(rect.bottom, 500);
    // WS_CAPTION consists of two bits, one of them WS_BORDER, and either bit is enough to count as
    // framed here.
    const bool framed = (row.style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME)) ||
                        (row.exStyle & WS_EX_CLIENTEDGE) || row.menu;
    EXPECT_EQ(rect.left != 10 || rect.top != 20 || rect.right != 650 || rect.bottom != 500, framed);
    // Both caption bits must be set. Comparing with the full mask keeps a window with only
    // WS_BORDER out of this branch, since it has a border but no title bar.
    if ((row.style & WS_CAPTION) == WS_CAPTION) {
        // The caption is on top only.
        EXPECT_GT(20 - rect.top, 10 - rect.left);
        // The left and right borders must be equally wide, so the client area stays centred
        // horizontally.
        EXPECT_EQ(10 - rect.left, rect.right - 650);
    }
}

// The popup is the one row without a frame, so it is the row that proves the rectangle can come
// back unchanged.
INSTANTIATE_TEST_SUITE_P(Styles, WindowRects,
                         testing::Values(RectRow{"Popup", WS_POPUP | WS_VISIBLE, WS_EX_APPWINDOW,
                                                 FALSE},
                                         RectRow{"Windowed", WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                                                 WS_EX_CLIENTEDGE, FALSE},
                                         RectRow{"Sizable", WS_CAPTION | WS_THICKFRAME, 0, FALSE},
                                         RectRow{"Border", WS_POPUP | WS_BORDER, 0, FALSE},
                                         RectRow{"Menu", WS_CAPTION, 0, TRUE}),
                         NamedAsPrinted());

TEST(WindowRects, ANullRectangleIsRefused) {
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_CAPTION, FALSE, 0));
}

// Follows one class through its life: a second registration is refused, removal works once, and
// afterwards the name can be registered again. The last line removes it so that later tests find
// the name free.
TEST(Classes, RegisterOnceUnregisterOnce) {
    WNDCLASSA wc = ClassNamed("OpenGL");
    const ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    // Class names do not depend on case.
    WNDCLASSA again = ClassNamed("opengl");
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_TRUE(UnregisterClassA("OPENGL", GetModuleHandleA(nullptr)));
    EXPECT_FALSE(UnregisterClassA("OpenGL", GetModuleHandleA(nullptr)));
    EXPECT_NE(RegisterClassA(&wc), 0);
    EXPECT_TRUE(UnregisterClassA("OpenGL", nullptr));
}

TEST(Classes, CanBeNamedByTheirAtom) {
    WNDCLASSA wc = ClassNamed("by atom");
    const ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    // MAKEINTRESOURCEA puts the atom in the pointer argument itself, so the callee must recognise
    // it as a number and not read it as a string.
    EXPECT_TRUE(UnregisterClassA(MAKEINTRESOURCEA(atom), nullptr));
    // The name and the atom refer to the same class, so removing it by one also removes it for the
    // other.
    EXPECT_FALSE(UnregisterClassA("by atom", nullptr));
}

// Each attempt lacks one thing: the procedure, the name, a non-empty name, or the structure
// itself. Since they are all refused, there is nothing to unregister.
TEST(Classes, IncompleteClassesAreRefused) {
    WNDCLASSA noProcedure = ClassNamed("no procedure");
    noProcedure.lpfnWndProc = nullptr;
    WNDCLASSA noName = ClassNamed(nullptr);
    WNDCLASSA emptyName = ClassNamed("");
    EXPECT_EQ(RegisterClassA(&noProcedure), 0);
    EXPECT_EQ(RegisterClassA(&noName), 0);
    EXPECT_EQ(RegisterClassA(&emptyName), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    EXPECT_FALSE(UnregisterClassA(nullptr, nullptr));
}

TEST(Resources, SystemIconsAndCursorsExistOthersDoNot) {
    EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    // Predefined cursors belong to the null instance. With a module handle the same identifier
    // means a resource of that module, and none is found.
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("no such module"), nullptr);
}

// Registering a class needs no display, but creating a window, showing a dialog or reading the
// cursor does. Each of these must return its failure value instead of crashing or waiting.
TEST(NoDisplay, WindowsAndDialogsFailCleanly) {
    WNDCLASSA wc = ClassNamed("headless");
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "headless", "title", WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), 0);
    POINT point = {5, 6};
    EXPECT_FALSE(GetCursorPos(&point));
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    // A null mode asks to go back to the default one. That succeeds even here, while setting an
    // actual mode fails.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_FALSE(DestroyWindow(nullptr));
    // The failed window creation must not have removed the class or left it in use.
    EXPECT_TRUE(UnregisterClassA("headless", nullptr));
}

TEST(CreateWindow, NeedsARegisteredClass) {
    EXPECT_EQ(CreateWindowExA(0, "never registered", "title", WS_CAPTION, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
}

// A quit request looks like an ordinary message with no window and with the exit code in wParam.
// The final peek shows that it is delivered once. The queue outlives each test, so every queue
// test has to leave it empty.
TEST(Queue, QuitCarriesItsCodeAndPeekingWithoutRemovingKeepsIt) {
    PostQuitMessage(3);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(msg.hwnd, nullptr);
    MSG removed = {};
    ASSERT_TRUE(PeekMessageA(&removed, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(removed.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Queue, MessagesComeInOrderAndFiltersSkipOthers) {
    ASSERT_TRUE(PostMessageA(nullptr, 0x0400, 1, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_KEYDOWN, 2, 0));
    PostQuitMessage(0);
    MSG msg = {};
    // A range filter takes the first message inside it and leaves the others in order.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // The quit was posted last but is taken first, because the filter accepts nothing else. The
    // two earlier messages then follow in posting order, with wParam 1 and 2.
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The code travels in the unsigned wParam, so -2 is seen there as a very large number. Casting
// back to int restores it.
TEST(Queue, NegativeExitCodesSurviveTheRoundTrip) {
    PostQuitMessage(-2);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<int>(msg.wParam), -2);
}

TEST(Queue, MessagesForUnknownWindowsAreRefusedAndNotDispatched) {
    // An invented handle that no window creation returned. It is only passed on as a value.
    const HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    EXPECT_FALSE(PostMessageA(bogus, WM_CLOSE, 0, 0));
    MSG msg = {};
    msg.hwnd = bogus;
    msg.message = WM_CLOSE;
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    // The refused post must not have left a message behind.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

struct AnsiRow {
    unsigned char code;
    uint32_t unicode;
};

class CodePage : public testing::TestWithParam<AnsiRow> {};

TEST_P(CodePage, MapsAnsiToUnicode) {
    EXPECT_EQ(win32::UnicodeFromAnsi(GetParam().code), GetParam().unicode) << int(GetParam().code);
}

// The code is printed as two hexadecimal digits, because streaming an unsigned char would write
// the raw byte, which may be unprintable.
void PrintTo(const AnsiRow& row, std::ostream* out) {
    char words[32];
    std::snprintf(words, sizeof words, "byte %02X to U+%04X", row.code, unsigned(row.unicode));
    *out << words;
}

// Codes outside 0x80 to 0x9F keep their value. Inside that range they are looked up, so 0x80
// becomes U+20AC and 0x9F becomes U+0178, while 0x81, which has no character assigned, maps to
// itself.
INSTANTIATE_TEST_SUITE_P(Codes, CodePage,
                         testing::Values(AnsiRow{'A', 'A'}, AnsiRow{0x20, 0x20},
                                         AnsiRow{0x7F, 0x7F}, AnsiRow{0x80, 0x20AC},
                                         AnsiRow{0x81, 0x81}, AnsiRow{0x85, 0x2026},
                                         AnsiRow{0x9F, 0x0178}, AnsiRow{0xA0, 0xA0},
                                         AnsiRow{0xE9, 0xE9}, AnsiRow{0xFF, 0xFF}),
                         NamedAsPrinted());

TEST(CodePage, CaptionsBecomeUtf8) {
    EXPECT_EQ(win32::Utf8FromAnsi("Project Template"), "Project Template");
    // Each byte is mapped to Unicode first and encoded afterwards. E9 stays U+00E9 and takes two
    // bytes, C3 A9; 80 becomes U+20AC and takes three, E2 82 AC. Copying the bytes unchanged would
    // give invalid UTF-8.
    EXPECT_EQ(win32::Utf8FromAnsi("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(win32::Utf8FromAnsi(nullptr), "");
}

TEST(Fonts, RecordTheRequestAndAreDeletedOnce) {
    const HFONT font = CreateFontA(-18, 0, 0, 0, FW_BOLD, FALSE, TRUE, FALSE, ANSI_CHARSET,
                                   OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, "Courier New");
    ASSERT_NE(font, nullptr);
    const win32::FontRequest* request = win32::FindFont(font);
    ASSERT_NE(request, nullptr);
    // The height keeps its sign: for CreateFontA a negative value means character height, a
    // positive one cell height.
    EXPECT_EQ(request->height, -18);
    EXPECT_EQ(request->weight, FW_BOLD);
    EXPECT_FALSE(request->italic);
    EXPECT_TRUE(request->underline);
    EXPECT_EQ(request->quality, static_cast<DWORD>(ANTIALIASED_QUALITY));
    EXPECT_EQ(request->faceName, "Courier New");
    EXPECT_TRUE(DeleteObject(font));
    // Looked up again by handle, since the earlier request pointer should not be used once the
    // font is deleted.
    EXPECT_EQ(win32::FindFont(font), nullptr);
    EXPECT_FALSE(DeleteObject(font));
}

// With no device context there is no previous object to return, so selecting gives null. The font
// is not consumed by the attempt and still has to be deleted.
TEST(Fonts, SelectingNeedsARealDeviceContext) {
    const HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "x");
    EXPECT_EQ(SelectObject(nullptr, font), nullptr);
    EXPECT_EQ(win32::SelectedFont(nullptr), nullptr);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(Fonts, LongFaceNamesAreCutToTheirLimit) {
    const std::string longName(80, 'f');
    const HFONT font = CreateFontA(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, longName.c_str());
    ASSERT_NE(win32::FindFont(font), nullptr);
    // Windows limits a face name to 32 characters including the terminator, which leaves 31 of the
    // 80 given.
    EXPECT_EQ(win32::FindFont(font)->faceName, longName.substr(0, 31));
    EXPECT_TRUE(DeleteObject(font));
}

// Valid indexes run from 0 to 255, so -1 and 256 lie just outside. Index 0 is inside, but is the
// value given to keys without a code, so it must not read as pressed.
TEST(Input, KeyStateOutsideTheTableIsZero) {
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    EXPECT_EQ(GetAsyncKeyState(0), 0);
}

TEST(Input, APressIsReportedOnceByTheNextQuery) {
    win32::NotePressed('K');
    // The lowest bit says that the key was pressed since the last query, and asking clears it. The
    // next query returns exactly 0, so the key does not count as held down either.
    EXPECT_EQ(GetAsyncKeyState('K') & 1, 1);
    EXPECT_EQ(GetAsyncKeyState('K'), 0);
    // A code beyond the table must be ignored when noted as well as when queried.
    win32::NotePressed(300);
    EXPECT_EQ(GetAsyncKeyState(300), 0);
}

// ShowCursor returns the new count, and the cursor is hidden while the count is below zero. Two
// hides therefore need two shows. The test expects to start from 0 and brings the count back
// there.
TEST(Input, TheCursorCountGoesBothWays) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_TRUE(win32::CursorHidden());
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_FALSE(win32::CursorHidden());
}

} // namespace
