#pragma once
// The framework's key codes and modifier mask bits, as key messages carry them, and the
// names of key codes for code that shows them. The platform's own key values are turned
// into these where its events come in (KeyTables.h in the platform layer).

#include <cstddef>
#include <cstdint>

// Modifier mask bits (GetModifierKeys).
enum UIModifierKey : uint32_t {
    UI_MOD_SHIFT = 0x1,
    UI_MOD_CTRL = 0x2,
    UI_MOD_ALT = 0x4,
    UI_MOD_WINDOWS = 0x8,
    UI_MOD_CAPS_LOCK = 0x10,
    UI_MOD_SCROLL_LOCK = 0x20,
    UI_MOD_NUM_LOCK = 0x40,
    UI_MOD_LEFT_SHIFT = 0x80,
    UI_MOD_RIGHT_SHIFT = 0x100,
    UI_MOD_LEFT_CTRL = 0x200,
    UI_MOD_RIGHT_CTRL = 0x400,
    UI_MOD_LEFT_ALT = 0x800,
    UI_MOD_RIGHT_ALT = 0x1000,
    UI_MOD_LEFT_WINDOWS = 0x2000,
    UI_MOD_RIGHT_WINDOWS = 0x4000,
};

// Framework key codes that are not plain characters.
enum UIKeyCode : int32_t {
    UI_KEY_HOME = 1,
    UI_KEY_END = 4,
    UI_KEY_INSERT = 5,
    UI_KEY_BACKSPACE = 8,
    UI_KEY_TAB = 9,
    UI_KEY_PAGE_UP = 11,
    UI_KEY_PAGE_DOWN = 12,
    UI_KEY_RETURN = 13,
    UI_KEY_ESCAPE = 27,
    UI_KEY_LEFT = 28,
    UI_KEY_RIGHT = 29,
    UI_KEY_UP = 30,
    UI_KEY_DOWN = 31,
    UI_KEY_SPACE = 32,
    UI_KEY_DELETE = 127,
    UI_KEY_F1 = 0x1001,
    UI_KEY_PRINT = 0x200D,
    UI_KEY_SCROLL = 0x200E,
    UI_KEY_PAUSE = 0x200F,
};

// Writes the name of a key code ("Home", "F5", "a", "[300]"); the buffer holds at least
// kKeyNameSize bytes.
constexpr size_t kKeyNameSize = 16;
void KeyName(int32_t keyCode, char* out);
