#include "x11_state.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <vector>

namespace win32 {
namespace {

bool pressedSinceQuery[256] = {};

// Keycodes per virtual-key code, for reading the asynchronous state from the server's keymap.
const std::vector<KeyCode>& KeycodesOf(Display* dpy, UINT virtualKey) {
    static std::vector<std::vector<KeyCode>> table;
    if (table.empty()) {
        table.resize(256);
        int minKeycode = 0, maxKeycode = 0;
        XDisplayKeycodes(dpy, &minKeycode, &maxKeycode);
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
            const KeySym keysym = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(keycode), 0, 0);
            const UINT vk = VirtualKeyFromKeySym(keysym);
            if (vk > 0 && vk < 256)
                table[vk].push_back(static_cast<KeyCode>(keycode));
        }
    }
    return table[virtualKey];
}

} // namespace

UINT VirtualKeyFromKeySym(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<UINT>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<UINT>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<UINT>('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<UINT>(VK_NUMPAD0 + (keysym - XK_KP_0));
    switch (keysym) {
    case XK_space:
        return VK_SPACE;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Prior:
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
        return VK_NEXT;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Insert:
    case XK_KP_Insert:
        return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return VK_MENU;
    case XK_Pause:
        return VK_PAUSE;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Print:
        return 0x2C;
    case XK_Super_L:
        return 0x5B;
    case XK_Super_R:
        return 0x5C;
    case XK_Menu:
        return 0x5D;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Separator:
        return 0x6C;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    case XK_Num_Lock:
        return 0x90;
    case XK_Scroll_Lock:
        return 0x91;
    // The punctuation keys of the US layout.
    case XK_semicolon:
        return 0xBA;
    case XK_equal:
        return 0xBB;
    case XK_comma:
        return 0xBC;
    case XK_minus:
        return 0xBD;
    case XK_period:
        return 0xBE;
    case XK_slash:
        return 0xBF;
    case XK_grave:
        return 0xC0;
    case XK_bracketleft:
        return 0xDB;
    case XK_backslash:
        return 0xDC;
    case XK_bracketright:
        return 0xDD;
    case XK_apostrophe:
        return 0xDE;
    default:
        return 0;
    }
}

UINT VirtualKeyFromEvent(XKeyEvent* event) {
    // Virtual-key codes name the key, not the character: the unshifted level decides, except on
    // the keypad, where Num Lock picks the digits.
    const KeySym base =
        XkbKeycodeToKeysym(event->display, static_cast<KeyCode>(event->keycode), 0, 0);
    if (IsKeypadKey(base) && (event->state & Mod2Mask)) {
        const KeySym shifted =
            XkbKeycodeToKeysym(event->display, static_cast<KeyCode>(event->keycode), 0, 1);
        if ((shifted >= XK_KP_0 && shifted <= XK_KP_9) || shifted == XK_KP_Decimal)
            return VirtualKeyFromKeySym(shifted);
    }
    return VirtualKeyFromKeySym(base);
}

void NotePressed(UINT virtualKey) {
    if (virtualKey < 256)
        pressedSinceQuery[virtualKey] = true;
}

} // namespace win32

using namespace win32;

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    // Presses that the queue has already seen count even if the key is up again by now.
    ProcessXEvents();
    bool down = false;
    if (Display* dpy = GetDisplay()) {
        if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
            ::Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned mask = 0;
            XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y,
                          &mask);
            const unsigned button = virtualKey == VK_LBUTTON   ? Button1Mask
                                    : virtualKey == VK_RBUTTON ? Button3Mask
                                                               : Button2Mask;
            down = (mask & button) != 0;
        } else {
            char keymap[32] = {};
            XQueryKeymap(dpy, keymap);
            for (KeyCode keycode : KeycodesOf(dpy, static_cast<UINT>(virtualKey)))
                if (keymap[keycode / 8] & (1 << (keycode % 8)))
                    down = true;
        }
    }
    SHORT state = down ? static_cast<SHORT>(0x8000) : 0;
    if (pressedSinceQuery[virtualKey])
        state |= 1;
    pressedSinceQuery[virtualKey] = false;
    return state;
}
