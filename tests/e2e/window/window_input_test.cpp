// WINDOW and the message queue on a real X display, fed with XTEST input from a second connection.

#include <gtest/gtest.h>

#include "../../support/scratch_directory.h"
#include "../../support/test_names.h"

#include "e2e_harness.h"
#include "log.h"
#include "window.h"
#include "x11_state.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class WindowInput : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch = new ScratchDirectory("window_input");
        ASSERT_FALSE(scratch->path.empty());
        errorLog.Create("Error Log.txt");
        ASSERT_TRUE(window.Init("Input Test", 320, 240, 32, 24, 8, 0));
        input = new e2e::XInput;
        ASSERT_TRUE(input->Ok());
        // Repeats start soon and come often, so that a short hold repeats several times.
        XkbGetAutoRepeatRate(input->XDisplay(), XkbUseCoreKbd, &repeatDelay, &repeatInterval);
        XkbSetAutoRepeatRate(input->XDisplay(), XkbUseCoreKbd, 150, 30);
        XAutoRepeatOn(input->XDisplay());
        XSync(input->XDisplay(), False);
    }

    static void TearDownTestSuite() {
        if (input && input->XDisplay()) {
            XkbSetAutoRepeatRate(input->XDisplay(), XkbUseCoreKbd, repeatDelay, repeatInterval);
            XSync(input->XDisplay(), False);
        }
        window.Shutdown();
        delete input;
        input = nullptr;
        delete scratch;
        scratch = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(input, nullptr);
        xid = win32::FindWindow(window.hWnd)->xid;
        input->MoveMouse(100, 100);
        input->Focus(xid);
        ASSERT_TRUE(input->WaitForFocus(xid));
        // Other programs on the same display may open windows meanwhile; the grab keeps the
        // keyboard on this one.
        Display* dpy = win32::GetDisplay();
        XRaiseWindow(dpy, xid);
        XGrabKeyboard(dpy, xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XSync(dpy, False);
        Pump(50);
        // Entries that an earlier test in this process left behind.
        std::memset(window.keys, 0, sizeof(window.keys));
    }

    // Runs the message pump for a while.
    static void Pump(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            window.ProcessMessages();
            Sleep(2);
        }
    }

    // Runs the pump until the condition holds; false if it never does within a generous bound.
    static bool PumpUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 2500; ++i) {
            window.ProcessMessages();
            if (condition())
                return true;
            Sleep(2);
        }
        return false;
    }

    // Once a key pressed after all earlier input has reached the table, so has that input.
    static bool Settle() {
        if (!input->KeyDown(XK_z) || !PumpUntil([] { return window.keys[int{'Z'}]; }))
            return false;
        return input->KeyUp(XK_z) && PumpUntil([] { return !window.keys[int{'Z'}]; });
    }

    void TearDown() override {
        Display* dpy = win32::GetDisplay();
        XUngrabPointer(dpy, CurrentTime);
        XUngrabKeyboard(dpy, CurrentTime);
        XSync(dpy, False);
    }

    // Buttons pressed inside the window reach it even if another window is put on top of it.
    void GrabPointer() {
        Display* dpy = win32::GetDisplay();
        XGrabPointer(dpy, xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        XSync(dpy, False);
    }

    static e2e::XInput* input;
    static ScratchDirectory* scratch;
    static unsigned repeatDelay, repeatInterval;
    ::Window xid = 0;
};

e2e::XInput* WindowInput::input = nullptr;
ScratchDirectory* WindowInput::scratch = nullptr;
unsigned WindowInput::repeatDelay = 660;
unsigned WindowInput::repeatInterval = 40;

TEST_F(WindowInput, AHeldKeyRepeatsItsKeyDownWithoutKeyUps) {
    ASSERT_TRUE(input->KeyDown(XK_a));
    Sleep(600);
    ASSERT_TRUE(input->KeyUp(XK_a));
    Sleep(50);
    // Straight from the queue, to see every message of the key.
    std::vector<MSG> messages;
    MSG msg;
    for (int i = 0; i < 200; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.wParam == 'A' && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP))
                messages.push_back(msg);
        if (!messages.empty() && messages.back().message == WM_KEYUP)
            break;
        Sleep(5);
    }
    ASSERT_GE(messages.size(), 3u) << "expected repeats";
    for (size_t i = 0; i + 1 < messages.size(); ++i) {
        EXPECT_EQ(messages[i].message, static_cast<UINT>(WM_KEYDOWN)) << i;
        // Bit 30: the key was already down.
        EXPECT_EQ((messages[i].lParam >> 30) & 1, i == 0 ? 0 : 1) << i;
    }
    EXPECT_EQ(messages.back().message, static_cast<UINT>(WM_KEYUP));
}

TEST_F(WindowInput, AHeldKeyStaysSetUntilItIsReleased) {
    ASSERT_TRUE(input->KeyDown(XK_1));
    ASSERT_TRUE(PumpUntil([] { return window.keys[int{'1'}]; }));
    // Through the repeats that the hold produces.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    int samples = 0, set = 0;
    while (std::chrono::steady_clock::now() < end) {
        window.ProcessMessages();
        ++samples;
        set += window.keys[int{'1'}] ? 1 : 0;
        Sleep(3);
    }
    EXPECT_EQ(set, samples);
    ASSERT_TRUE(input->KeyUp(XK_1));
    EXPECT_TRUE(PumpUntil([] { return !window.keys[int{'1'}]; }));
}

struct KeyRow {
    const char* name;
    std::vector<unsigned long> modifiers;
    unsigned long key;
    UINT virtualKey;
};

void PrintTo(const KeyRow& row, std::ostream* out) {
    *out << row.name;
}

class SystemKeys : public WindowInput, public testing::WithParamInterface<KeyRow> {};

TEST_P(SystemKeys, ComeAsSystemMessagesAndNeverSetAnEntry) {
    const KeyRow& row = GetParam();
    ASSERT_TRUE(input->KeyChord(row.modifiers, row.key));
    Sleep(50);
    std::vector<MSG> messages;
    MSG msg;
    // The last key released is the modifier, if there is one.
    const UINT lastKey = row.modifiers.empty() ? row.virtualKey : VK_MENU;
    auto done = [&] {
        return !messages.empty() && messages.back().message == WM_SYSKEYUP &&
               messages.back().wParam == lastKey;
    };
    for (int i = 0; i < 200 && !done(); ++i) {
        while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSCHAR, PM_REMOVE))
            messages.push_back(msg);
        Sleep(5);
    }
    bool sawKey = false;
    for (const MSG& m : messages) {
        EXPECT_TRUE(m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP ||
                    m.message == WM_SYSCHAR)
            << std::hex << m.message << " " << m.wParam;
        sawKey = sawKey || (m.message == WM_SYSKEYDOWN && m.wParam == row.virtualKey);
    }
    EXPECT_TRUE(sawKey);

    // The same input through WINDOW's pump.
    ASSERT_TRUE(input->KeyChord(row.modifiers, row.key));
    ASSERT_TRUE(Settle());
    for (int code = 0; code < 256; ++code)
        EXPECT_FALSE(window.keys[code]) << code;
}

INSTANTIATE_TEST_SUITE_P(Keys, SystemKeys,
                         testing::Values(KeyRow{"F10", {}, XK_F10, VK_F10},
                                         KeyRow{"AltDigit", {XK_Alt_L}, XK_1, '1'},
                                         KeyRow{"AltLetter", {XK_Alt_L}, XK_a, 'A'},
                                         KeyRow{"AltSpace", {XK_Alt_L}, XK_space, VK_SPACE},
                                         KeyRow{"AltF1", {XK_Alt_L}, XK_F1, VK_F1}),
                         NamedAsPrinted());

struct PlainKeyRow {
    unsigned long keysym;
    UINT virtualKey;
};

class PlainKeys : public WindowInput, public testing::WithParamInterface<PlainKeyRow> {};

TEST_P(PlainKeys, SetTheirVirtualKeyEntryWhileDown) {
    const PlainKeyRow& row = GetParam();
    ASSERT_TRUE(input->KeyDown(row.keysym));
    EXPECT_TRUE(PumpUntil([&] { return window.keys[row.virtualKey]; }));
    ASSERT_TRUE(input->KeyUp(row.keysym));
    EXPECT_TRUE(PumpUntil([&] { return !window.keys[row.virtualKey]; }));
    ASSERT_TRUE(Settle());
    for (int code = 0; code < 256; ++code)
        EXPECT_FALSE(window.keys[code]) << code;
}

void PrintTo(const PlainKeyRow& row, std::ostream* out) {
    *out << "key " << XKeysymToString(row.keysym);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlainKeys,
                         testing::Values(PlainKeyRow{XK_4, '4'}, PlainKeyRow{XK_space, VK_SPACE},
                                         PlainKeyRow{XK_F1, VK_F1},
                                         PlainKeyRow{XK_Escape, VK_ESCAPE},
                                         PlainKeyRow{XK_Left, VK_LEFT}, PlainKeyRow{XK_q, 'Q'}),
                         NamedAsPrinted());

struct ButtonRow {
    const char* name;
    int button;
    bool WINDOW::*flag;
};

void PrintTo(const ButtonRow& row, std::ostream* out) {
    *out << row.name;
}

class Buttons : public WindowInput, public testing::WithParamInterface<ButtonRow> {};

TEST_P(Buttons, AHeldButtonKeepsItsFlagUntilUpdateMouseSeesItUp) {
    const ButtonRow& row = GetParam();
    input->MoveMouse(50, 60);
    GrabPointer();
    input->ButtonDown(row.button);
    ASSERT_TRUE(PumpUntil([&] { return window.*row.flag; }));
    window.UpdateMouse();
    window.UpdateMouse();
    EXPECT_TRUE(window.*row.flag);
    input->ButtonUp(row.button);
    // The release alone does not clear it; UpdateMouse does.
    Pump(30);
    EXPECT_TRUE(window.*row.flag);
    window.UpdateMouse();
    EXPECT_FALSE(window.*row.flag);
}

TEST_P(Buttons, AQuickClickIsSeenByOneUpdateMouseBeforeItClears) {
    const ButtonRow& row = GetParam();
    input->MoveMouse(50, 60);
    GrabPointer();
    input->Click(row.button, 10);
    ASSERT_TRUE(PumpUntil([&] { return window.*row.flag; }));
    // Up already, but pressed since the last query.
    window.UpdateMouse();
    EXPECT_TRUE(window.*row.flag);
    window.UpdateMouse();
    EXPECT_FALSE(window.*row.flag);
}

TEST_P(Buttons, APressOutsideTheClientAreaSetsNothing) {
    const ButtonRow& row = GetParam();
    input->MoveMouse(600, 500);
    input->Click(row.button, 10);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(window.*row.flag);
}

INSTANTIATE_TEST_SUITE_P(Mouse, Buttons,
                         testing::Values(ButtonRow{"Left", 1, &WINDOW::leftButtonDown},
                                         ButtonRow{"Right", 3, &WINDOW::rightButtonDown}),
                         NamedAsPrinted());

// Every message of the given kinds that arrives until the last one of the list has come.
std::vector<MSG> Collect(UINT first, UINT last, UINT until) {
    std::vector<MSG> messages;
    MSG msg;
    for (int i = 0; i < 500; ++i) {
        while (PeekMessageA(&msg, nullptr, first, last, PM_REMOVE)) {
            messages.push_back(msg);
            if (msg.message == until)
                return messages;
        }
        Sleep(2);
    }
    return messages;
}

TEST_F(WindowInput, ADragComesAsButtonDownMovesAndUpInClientCoordinates) {
    GrabPointer();
    input->Drag(1, 50, 60, 150, 120, 5, 10);
    const std::vector<MSG> messages = Collect(WM_MOUSEMOVE, WM_MBUTTONUP, WM_LBUTTONUP);
    ASSERT_GE(messages.size(), 3u);
    // Moves before the press are the pointer getting to the start.
    size_t down = 0;
    while (down < messages.size() && messages[down].message != WM_LBUTTONDOWN)
        ++down;
    ASSERT_LT(down, messages.size());
    EXPECT_EQ(LOWORD(messages[down].lParam), 50);
    EXPECT_EQ(HIWORD(messages[down].lParam), 60);
    EXPECT_TRUE(messages[down].wParam & MK_LBUTTON);
    int moves = 0;
    for (size_t i = down + 1; i + 1 < messages.size(); ++i) {
        EXPECT_EQ(messages[i].message, static_cast<UINT>(WM_MOUSEMOVE)) << i;
        EXPECT_TRUE(messages[i].wParam & MK_LBUTTON) << i;
        ++moves;
    }
    EXPECT_GE(moves, 1);
    const MSG& up = messages.back();
    EXPECT_EQ(up.message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(LOWORD(up.lParam), 150);
    EXPECT_EQ(HIWORD(up.lParam), 120);
    EXPECT_FALSE(up.wParam & MK_LBUTTON);
    // The message's point is in screen coordinates; the window sits at the origin.
    EXPECT_EQ(up.pt.x, 150);
    EXPECT_EQ(up.pt.y, 120);
}

struct CharacterRow {
    const char* name;
    std::vector<unsigned long> modifiers;
    unsigned long keysym;
    UINT virtualKey;
    char character;
};

void PrintTo(const CharacterRow& row, std::ostream* out) {
    *out << row.name;
}

class Characters : public WindowInput, public testing::WithParamInterface<CharacterRow> {};

TEST_P(Characters, TranslateMessageAddsTheCharacterOfAKeyDown) {
    const CharacterRow& row = GetParam();
    ASSERT_TRUE(input->KeyChord(row.modifiers, row.keysym, 20));
    MSG msg;
    bool translated = false;
    for (int i = 0; i < 500 && !translated; ++i) {
        while (!translated && PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
            if (msg.wParam != row.virtualKey)
                continue;
            EXPECT_TRUE(TranslateMessage(&msg));
            translated = true;
        }
        Sleep(2);
    }
    ASSERT_TRUE(translated);
    // The character is the next message.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(static_cast<unsigned char>(row.character)));
}

INSTANTIATE_TEST_SUITE_P(Keys, Characters,
                         testing::Values(CharacterRow{"Letter", {}, XK_a, 'A', 'a'},
                                         CharacterRow{"Shifted", {XK_Shift_L}, XK_a, 'A', 'A'},
                                         CharacterRow{"Digit", {}, XK_3, '3', '3'},
                                         CharacterRow{"Space", {}, XK_space, VK_SPACE, ' '}),
                         NamedAsPrinted());

TEST_F(WindowInput, TheFirstUpdateMouseHasAPreviousPositionOfZero) {
    input->MoveMouse(123, 45);
    window.UpdateMouse();
    EXPECT_EQ(window.lastMouseX, 0);
    EXPECT_EQ(window.lastMouseY, 0);
    EXPECT_EQ(window.mouseX, 123);
    EXPECT_EQ(window.mouseY, 45);
    // Screen coordinates, also outside the window.
    input->MoveMouse(700, 650);
    window.UpdateMouse();
    EXPECT_EQ(window.lastMouseX, 123);
    EXPECT_EQ(window.lastMouseY, 45);
    EXPECT_EQ(window.mouseX, 700);
    EXPECT_EQ(window.mouseY, 650);
}

// Runs the pump until a move reaches the queue's window; false if none does.
bool PumpUntilAMove() {
    MSG msg;
    for (int i = 0; i < 2500; ++i) {
        while (PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
            return true;
        Sleep(2);
    }
    return false;
}

// Holds until the window has seen the press: from then on the implicit grab sends it every move.
bool PressInside(e2e::XInput* input, int button) {
    input->MoveMouse(50, 60);
    input->ButtonDown(button);
    MSG msg;
    const UINT down = button == 1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    for (int i = 0; i < 2500; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == down)
                return true;
        Sleep(2);
    }
    return false;
}

TEST_F(WindowInput, TheCursorPositionFollowsADragOutsideTheWindowInScreenCoordinates) {
    ASSERT_TRUE(PressInside(input, 1));
    POINT point = {};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 50);
    EXPECT_EQ(point.y, 60);
    input->MoveMouse(700, 650);
    ASSERT_TRUE(PumpUntilAMove());
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 700);
    EXPECT_EQ(point.y, 650);
    input->MoveMouse(710, 40);
    ASSERT_TRUE(PumpUntilAMove());
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 710);
    EXPECT_EQ(point.y, 40);
    input->ButtonUp(1);
    Pump(50);
    // Released outside, the window hears of no more moves: the position must still be the real one.
    input->MoveMouse(600, 500);
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 600);
    EXPECT_EQ(point.y, 500);
}

TEST_F(WindowInput, DuringADragTheCursorPositionIsCurrentBeforeThePumpRuns) {
    ASSERT_TRUE(PressInside(input, 3));
    input->MoveMouse(120, 130);
    // The move has reached this connection (it came before the reply) but no message was pumped.
    XSync(win32::GetDisplay(), False);
    POINT point = {};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 120);
    EXPECT_EQ(point.y, 130);
    int x = 0, y = 0;
    ASSERT_TRUE(input->PointerPosition(x, y));
    EXPECT_EQ(point.x, x);
    EXPECT_EQ(point.y, y);
    input->ButtonUp(3);
    Pump(50);
}

// Moves without a button reach the window only while the pointer is inside it: there the pump's
// events answer without asking the server; anywhere else the answer must still be the real one.
TEST_F(WindowInput, WithoutAButtonTheCursorPositionIsTheRealOneInsideAndOutside) {
    Display* dpy = win32::GetDisplay();
    input->MoveMouse(70, 80);
    ASSERT_TRUE(PumpUntilAMove());
    Pump(20);
    POINT point = {};
    const unsigned long before = NextRequest(dpy);
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(NextRequest(dpy), before) << "asked the server although the pump knew";
    EXPECT_EQ(point.x, 70);
    EXPECT_EQ(point.y, 80);

    // Out of the window: no more moves come, so a remembered position would go stale.
    input->MoveMouse(600, 500);
    Pump(50);
    input->MoveMouse(610, 520);
    Pump(20);
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 610);
    EXPECT_EQ(point.y, 520);

    // Inside again, then under a window put on top: the window hears of neither move over it.
    input->MoveMouse(60, 50);
    ASSERT_TRUE(PumpUntilAMove());
    const ::Window cover = XCreateSimpleWindow(
        input->XDisplay(), DefaultRootWindow(input->XDisplay()), 0, 0, 200, 200, 0, 0, 0);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    XChangeWindowAttributes(input->XDisplay(), cover, CWOverrideRedirect, &attributes);
    XMapRaised(input->XDisplay(), cover);
    XSync(input->XDisplay(), False);
    Pump(50);
    input->MoveMouse(90, 110);
    Pump(20);
    ASSERT_TRUE(GetCursorPos(&point));
    XDestroyWindow(input->XDisplay(), cover);
    XSync(input->XDisplay(), False);
    EXPECT_EQ(point.x, 90);
    EXPECT_EQ(point.y, 110);
}

class OutOfTableKeys : public WindowInput, public testing::WithParamInterface<WPARAM> {};

TEST_P(OutOfTableKeys, LeaveEveryMemberAlone) {
    const WPARAM code = GetParam();
    // Everything from the table to the end of the object, which a stray write would hit first.
    const size_t from = offsetof(WINDOW, keys);
    std::vector<unsigned char> before(sizeof(WINDOW) - from);
    std::memcpy(before.data(), reinterpret_cast<unsigned char*>(&window) + from, before.size());
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN})
        ASSERT_TRUE(PostMessageA(window.hWnd, message, code, 0));
    ASSERT_TRUE(window.ProcessMessages());
    EXPECT_EQ(
        std::memcmp(before.data(), reinterpret_cast<unsigned char*>(&window) + from, before.size()),
        0);
}

INSTANTIATE_TEST_SUITE_P(Codes, OutOfTableKeys,
                         testing::Values(WPARAM(256), WPARAM(257), WPARAM(300), WPARAM(0xFFFF),
                                         WPARAM(0x10000 + 'A'), ~WPARAM(0)),
                         [](const testing::TestParamInfo<WPARAM>& info) {
                             return "code_" + std::to_string(info.param);
                         });

TEST_F(WindowInput, TheLastCodeOfTheTableIsStillAnEntry) {
    ASSERT_TRUE(PostMessageA(window.hWnd, WM_KEYDOWN, 255, 0));
    ASSERT_TRUE(window.ProcessMessages());
    EXPECT_TRUE(window.keys[255]);
    ASSERT_TRUE(PostMessageA(window.hWnd, WM_KEYUP, 255, 0));
    ASSERT_TRUE(window.ProcessMessages());
    EXPECT_FALSE(window.keys[255]);
}

TEST_F(WindowInput, TheQuitMessageStopsThePumpAndLeavesLaterMessagesQueued) {
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageA(window.hWnd, WM_KEYDOWN, 'Q', 0));
    EXPECT_FALSE(window.ProcessMessages());
    EXPECT_EQ(window.msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(window.msg.wParam, 7u);
    EXPECT_FALSE(window.keys[int{'Q'}]);
    EXPECT_TRUE(window.ProcessMessages());
    EXPECT_TRUE(window.keys[int{'Q'}]);
    ASSERT_TRUE(PostMessageA(window.hWnd, WM_KEYUP, 'Q', 0));
    EXPECT_TRUE(window.ProcessMessages());
    EXPECT_FALSE(window.keys[int{'Q'}]);
}

struct ProcRow {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool quits;
};

void PrintTo(const ProcRow& row, std::ostream* out) {
    *out << row.name;
}

class Procedure : public WindowInput, public testing::WithParamInterface<ProcRow> {};

TEST_P(Procedure, AnswersZeroAndQuitsOnlyWhenClosed) {
    const ProcRow& row = GetParam();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(WINDOW::WindowProc(window.hWnd, row.message, row.wParam, 0), 0);
    const bool quit = PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    EXPECT_EQ(quit, row.quits);
    if (quit) {
        EXPECT_EQ(msg.wParam, 0u);
    }
    // The window itself survives: only Shutdown destroys it.
    EXPECT_NE(GetDC(window.hWnd), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Procedure,
    testing::Values(ProcRow{"Close", WM_CLOSE, 0, true},
                    ProcRow{"ScreenSaver", WM_SYSCOMMAND, SC_SCREENSAVE, false},
                    ProcRow{"ScreenSaverLowBits", WM_SYSCOMMAND, SC_SCREENSAVE | 0xF, false},
                    ProcRow{"MonitorPower", WM_SYSCOMMAND, SC_MONITORPOWER | 2, false},
                    // Other commands go to the default procedure, which turns this one into
                    // WM_CLOSE.
                    ProcRow{"CloseCommand", WM_SYSCOMMAND, SC_CLOSE, true}),
    NamedAsPrinted());

} // namespace
