/*
 * Translates X keys into virtual-key codes and answers queries for the asynchronous key state.
 * VirtualKeyFromKeySym searches the two keysym tables, and KeycodesOf runs it over the whole
 * keyboard once to build the reverse lookup. GetAsyncKeyState combines what the server reports as
 * held down now with the presses that NotePressed has recorded since the last query of the same
 * key.
 */
#include "x11_state.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <vector>

namespace win32 {
namespace {

// Indexed by virtual-key code. NotePressed sets an entry, and a query of that key clears it.
bool pressedSinceQuery[256] = {};

// Runs of keysyms whose virtual-key codes follow one another in the same order.
struct KeySymRange {
    // Both ends belong to the run.
    unsigned long first, last;
    UINT firstVirtualKey;
};
// Both letter cases lead to the same codes, since a virtual-key code names the key and not the
// character.
const KeySymRange keySymRanges[] = {
    {XK_a, XK_z, 'A'},
    {XK_A, XK_Z, 'A'},
    {XK_0, XK_9, '0'},
    {XK_F1, XK_F24, VK_F1},
    {XK_KP_0, XK_KP_9, VK_NUMPAD0},
};
static_assert(VK_F24 - VK_F1 == XK_F24 - XK_F1, "the function keys run alike");

// Every other key that has a code; several keysyms may name the same key (the keypad's
// navigation keys with Num Lock off, left and right modifiers).
struct NamedKey {
    unsigned long keysym;
    UINT virtualKey;
};
const NamedKey namedKeys[] = {
    {XK_space, VK_SPACE},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_KP_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_KP_Down, VK_DOWN},
    {XK_Prior, VK_PRIOR},
    {XK_KP_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_KP_Next, VK_NEXT},
    {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},
    {XK_End, VK_END},
    {XK_KP_End, VK_END},
    {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Print, VK_SNAPSHOT},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
};

// Keycodes per virtual-key code, for reading the asynchronous state from the server's keymap.
const std::vector<KeyCode>& KeycodesOf(Display* dpy, UINT virtualKey) {
    static std::vector<std::vector<KeyCode>> table;
    // Built once, on first use, from the keyboard mapping of that moment.
    if (table.empty()) {
        table.resize(256);
        int minKeycode = 0, maxKeycode = 0;
        XDisplayKeycodes(dpy, &minKeycode, &maxKeycode);
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
            // Only the unshifted level of the first group is read, so a keycode is filed under one
            // virtual-key code at most.
            const KeySym keysym = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(keycode), 0, 0);
            const UINT vk = VirtualKeyFromKeySym(keysym);
            if (vk > 0 && vk < 256)
                table[vk].push_back(static_cast<KeyCode>(keycode));
        }
    }
    // There is no range check here: the caller must pass a code below 256.
    return table[virtualKey];
}

} // namespace

UINT VirtualKeyFromKeySym(unsigned long keysym) {
    // XK_c lies 2 above XK_a, for example, and gives 'A' + 2, which is 'C'. A keysym found in
    // neither table gives 0.
    for (const KeySymRange& range : keySymRanges)
        if (keysym >= range.first && keysym <= range.last)
            return static_cast<UINT>(range.firstVirtualKey + (keysym - range.first));
    for (const NamedKey& key : namedKeys)
        if (key.keysym == keysym)
            return key.virtualKey;
    return 0;
}

UINT VirtualKeyFromEvent(XKeyEvent* event) {
    // Virtual-key codes name the key, not the character: the unshifted level decides, except on
    // the keypad, where Num Lock picks the digits.
    const KeySym base =
        XkbKeycodeToKeysym(event->display, static_cast<KeyCode>(event->keycode), 0, 0);
    // Mod2 is taken as the Num Lock state. A key with XK_KP_Home unshifted and XK_KP_7 shifted
    // gives VK_NUMPAD0 + 7 while it is set, and VK_HOME otherwise.
    if (IsKeypadKey(base) && (event->state & Mod2Mask)) {
        const KeySym shifted =
            XkbKeycodeToKeysym(event->display, static_cast<KeyCode>(event->keycode), 0, 1);
        // Keypad keys with neither a digit nor the decimal point on the shifted level, such as
        // Enter, keep their base meaning.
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
    // Rejected before the code is used as an index into the arrays of 256 entries.
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    // Presses that the queue has already seen count even if the key is up again by now.
    ProcessXEvents();
    bool down = false;
    if (Display* dpy = GetDisplay()) {
        // Mouse buttons do not appear in the server's keymap, so they are read from the pointer
        // state.
        if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
            ::Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned mask = 0;
            XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y,
                          &mask);
            // X numbers the middle button 2 and the right button 3.
            const unsigned button = virtualKey == VK_LBUTTON   ? Button1Mask
                                    : virtualKey == VK_RBUTTON ? Button3Mask
                                                               : Button2Mask;
            down = (mask & button) != 0;
        } else {
            char keymap[32] = {};
            XQueryKeymap(dpy, keymap);
            // The keymap holds one bit per keycode: keycode 38 is bit 6 of byte 4. One held key is
            // enough when several share the code.
            for (KeyCode keycode : KeycodesOf(dpy, static_cast<UINT>(virtualKey)))
                if (keymap[keycode / 8] & (1 << (keycode % 8)))
                    down = true;
        }
    }
    // The top bit says that the key is down now, the lowest that it was pressed since the last
    // query.
    SHORT state = down ? static_cast<SHORT>(0x8000) : 0;
    if (pressedSinceQuery[virtualKey])
        state |= 1;
    // Cleared after it is reported, so a second query without a new press returns the low bit
    // unset.
    pressedSinceQuery[virtualKey] = false;
    return state;
}
