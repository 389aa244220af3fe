// Message boxes answered with real input from a second connection, as a user would.

#include <gtest/gtest.h>

#include "../../support/test_names.h"

#include "e2e_harness.h"
#include "x11_state.h"

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// Waits for this process's box with the caption, then answers it.
void AnswerWhenShown(const char* caption,
                     const std::function<void(e2e::XInput&, unsigned long)>& answer) {
    // Opened inside the answering thread, so its connection is separate from the one the message
    // box uses.
    e2e::XInput input;
    // Up to 2000 rounds with a 5 ms pause give the box about ten seconds to appear, plus the time
    // spent in the queries.
    for (int i = 0; i < 2000; ++i) {
        for (unsigned long window : input.WindowsOf(getpid())) {
            // Keys go to the focused window, so an answer sent before the box has focus would be
            // lost.
            if (input.Title(window) == caption && input.WaitForFocus(window, 2000)) {
                answer(input, window);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Keys are tapped in order and expected is the button code that MessageBoxA must return for them.
struct BoxRow {
    const char* name;
    UINT type;
    std::vector<unsigned long> keys;
    int expected;
};

void PrintTo(const BoxRow& row, std::ostream* out) {
    *out << row.name;
}

class MessageBoxKeys : public testing::TestWithParam<BoxRow> {};

TEST_P(MessageBoxKeys, ReturnTheButtonTheKeysChose) {
    const BoxRow& row = GetParam();
    ASSERT_NE(win32::GetDisplay(), nullptr);
    // MessageBoxA blocks until it is answered, so the answer has to come from another thread
    // started beforehand. Capturing row by reference holds because the thread is joined before the
    // test ends.
    std::thread user(AnswerWhenShown, "Question", [&](e2e::XInput& input, unsigned long) {
        for (unsigned long key : row.keys)
            input.KeyTap(key, 20);
    });
    const int answer = MessageBoxA(nullptr, "Go on?\nSecond line", "Question", row.type);
    user.join();
    EXPECT_EQ(answer, row.expected);
}

// TabMovesTheFocus begins on Yes: the first Tab moves to No, the second to Cancel, and space
// presses it. In OtherKeysAreIgnored the box must outlast x and F1, so that n still decides.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxKeys,
    testing::Values(BoxRow{"YesByLetter", MB_YESNO | MB_ICONQUESTION, {XK_y}, IDYES},
                    BoxRow{"NoByLetter", MB_YESNO | MB_ICONWARNING, {XK_n}, IDNO},
                    BoxRow{"ReturnTakesTheFirst", MB_YESNO, {XK_Return}, IDYES},
                    BoxRow{"ReturnTakesTheDefault", MB_YESNO | MB_DEFBUTTON2, {XK_Return}, IDNO},
                    BoxRow{
                        "TabMovesTheFocus", MB_YESNOCANCEL, {XK_Tab, XK_Tab, XK_space}, IDCANCEL},
                    BoxRow{"ArrowsMoveTheFocus", MB_YESNO, {XK_Right, XK_Return}, IDNO},
                    BoxRow{"EscapeDeclines", MB_YESNO, {XK_Escape}, IDNO},
                    BoxRow{"EscapeCancels", MB_OKCANCEL, {XK_Escape}, IDCANCEL},
                    BoxRow{"PlainNotice", MB_OK, {XK_Return}, IDOK},
                    BoxRow{"OtherKeysAreIgnored", MB_YESNO, {XK_x, XK_F1, XK_n}, IDNO}),
    NamedAsPrinted());

// A yes/no box has no Cancel button, so closing it yields IDNO, the same result as Escape in
// EscapeDeclines.
TEST(MessageBoxClose, TheCloseBoxDeclines) {
    ASSERT_NE(win32::GetDisplay(), nullptr);
    std::thread user(AnswerWhenShown, "Closing",
                     [](e2e::XInput& input, unsigned long window) { input.RequestClose(window); });
    const int answer = MessageBoxA(nullptr, "Close me", "Closing", MB_YESNO);
    user.join();
    EXPECT_EQ(answer, IDNO);
}

TEST(MessageBoxClose, AClickOnAButtonAnswersWithIt) {
    ASSERT_NE(win32::GetDisplay(), nullptr);
    std::thread user(AnswerWhenShown, "Clicking", [](e2e::XInput& input, unsigned long window) {
        int x, y, width, height;
        if (!input.Geometry(window, x, y, width, height))
            return;
        // Two buttons side by side, centred at the bottom: the right half holds No.
        input.MoveMouse(x + width / 2 + 30, y + height - 26);
        input.Click(1, 20);
    });
    const int answer = MessageBoxA(nullptr, "Click", "Clicking", MB_YESNO);
    user.join();
    EXPECT_EQ(answer, IDNO);
}

} // namespace
