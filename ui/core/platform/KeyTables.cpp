/*
 * Translates SDL key codes and modifier state into the framework's values by range arithmetic and
 * small constant tables. Contiguous runs of keys (letters, function keys, keypad 1 to 9) are
 * computed, and the irregular ones go through Lookup. Key codes and plain characters are separate
 * translations: the A key has code 'A' but plain character 'a', and keypad Enter has a key code
 * but no plain character. The functions keep no state, so they can be called from any thread.
 */
#include "ui/core/platform/KeyTables.h"

#include <initializer_list>

namespace {

// SDL key codes of keys that are not characters: the scan code with bit 30 set.
constexpr int32_t Scan(int32_t scanCode) {
    // Bit 30 keeps these codes apart from character codes: Home is 0x4000004A, while 0x4A alone is
    // 'J'.
    return scanCode | 0x40000000;
}

constexpr int32_t kSDLCapsLock = Scan(0x39);
constexpr int32_t kSDLF1 = Scan(0x3A);
constexpr int32_t kSDLF12 = Scan(0x45);
constexpr int32_t kSDLPrintScreen = Scan(0x46);
constexpr int32_t kSDLScrollLock = Scan(0x47);
constexpr int32_t kSDLPause = Scan(0x48);
constexpr int32_t kSDLInsert = Scan(0x49);
constexpr int32_t kSDLHome = Scan(0x4A);
constexpr int32_t kSDLPageUp = Scan(0x4B);
constexpr int32_t kSDLEnd = Scan(0x4D);
constexpr int32_t kSDLRight = Scan(0x4F);
constexpr int32_t kSDLLeft = Scan(0x50);
constexpr int32_t kSDLDown = Scan(0x51);
constexpr int32_t kSDLUp = Scan(0x52);
constexpr int32_t kSDLPageDown = Scan(0x4E);
constexpr int32_t kSDLNumLock = Scan(0x53);
constexpr int32_t kSDLKeypadDivide = Scan(0x54);
constexpr int32_t kSDLKeypadMultiply = Scan(0x55);
constexpr int32_t kSDLKeypadMinus = Scan(0x56);
constexpr int32_t kSDLKeypadPlus = Scan(0x57);
constexpr int32_t kSDLKeypadEnter = Scan(0x58);
constexpr int32_t kSDLKeypad1 = Scan(0x59);
constexpr int32_t kSDLKeypad9 = Scan(0x61);
constexpr int32_t kSDLKeypad0 = Scan(0x62);
constexpr int32_t kSDLKeypadPeriod = Scan(0x63);
constexpr int32_t kSDLKeypadEquals = Scan(0x67);
constexpr int32_t kSDLF13 = Scan(0x68);
constexpr int32_t kSDLF15 = Scan(0x6A);
constexpr int32_t kSDLKeypadAmpersand = Scan(0xC7);
constexpr int32_t kSDLLeftCtrl = Scan(0xE0);
constexpr int32_t kSDLLeftShift = Scan(0xE1);
constexpr int32_t kSDLLeftAlt = Scan(0xE2);
constexpr int32_t kSDLRightCtrl = Scan(0xE4);
constexpr int32_t kSDLRightShift = Scan(0xE5);
constexpr int32_t kSDLRightAlt = Scan(0xE6);
constexpr int32_t kSDLRightGui = Scan(0xE7);

struct KeyPair {
    int32_t sdl;
    int32_t value;
};

// Holds only keys whose code differs from SDL's and follows no range rule; a key missing here
// keeps its SDL code in KeyCodeForSDLKey.
constexpr KeyPair kKeyCodes[] = {
    {kSDLKeypadEnter, UI_KEY_RETURN},
    {kSDLHome, UI_KEY_HOME},
    {kSDLEnd, UI_KEY_END},
    {kSDLInsert, UI_KEY_INSERT},
    {kSDLPageUp, UI_KEY_PAGE_UP},
    {kSDLPageDown, UI_KEY_PAGE_DOWN},
    {kSDLLeft, UI_KEY_LEFT},
    {kSDLRight, UI_KEY_RIGHT},
    {kSDLUp, UI_KEY_UP},
    {kSDLDown, UI_KEY_DOWN},
    {kSDLPrintScreen, UI_KEY_PRINT},
    {kSDLPause, UI_KEY_PAUSE},
    {kSDLKeypadDivide, '/'},
    {kSDLKeypadMultiply, '*'},
    {kSDLKeypadMinus, '-'},
    {kSDLKeypadPlus, '+'},
    {kSDLKeypadPeriod, '.'},
};

// Keypad 0 is listed because its scan code follows that of 9, which puts it outside the '1' to '9'
// arithmetic in PlainCharForSDLKey.
constexpr KeyPair kKeypadChars[] = {
    {kSDLKeypadDivide, '/'}, {kSDLKeypadMultiply, '*'},  {kSDLKeypadMinus, '-'},
    {kSDLKeypadPlus, '+'},   {kSDLKeypad0, '0'},         {kSDLKeypadPeriod, '.'},
    {kSDLKeypadEquals, '='}, {kSDLKeypadAmpersand, '&'},
};

// SDL_Keymod bits and the mask bits they set.
constexpr KeyPair kKeymodBits[] = {
    {0x0001, UI_MOD_SHIFT | UI_MOD_LEFT_SHIFT},
    {0x0002, UI_MOD_SHIFT | UI_MOD_RIGHT_SHIFT},
    {0x0040, UI_MOD_CTRL | UI_MOD_LEFT_CTRL},
    {0x0080, UI_MOD_CTRL | UI_MOD_RIGHT_CTRL},
    {0x0100, UI_MOD_ALT | UI_MOD_LEFT_ALT},
    {0x0200, UI_MOD_ALT | UI_MOD_RIGHT_ALT},
    {0x0400, UI_MOD_WINDOWS | UI_MOD_LEFT_WINDOWS},
    {0x0800, UI_MOD_WINDOWS | UI_MOD_RIGHT_WINDOWS},
    {0x1000, UI_MOD_NUM_LOCK},
    {0x2000, UI_MOD_CAPS_LOCK},
    {0x8000, UI_MOD_SCROLL_LOCK},
};

// Linear search; the first match wins. On a miss *value stays untouched, so callers set their
// default beforehand.
template <size_t N>
bool Lookup(const KeyPair (&table)[N], int32_t sdlKey, int32_t* value) {
    for (const KeyPair& pair : table) {
        if (pair.sdl == sdlKey) {
            *value = pair.value;
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t KeyCodeForSDLKey(int32_t sdlKey) {
    if (sdlKey == kSDLCapsLock || sdlKey == kSDLScrollLock || sdlKey == kSDLNumLock) return 0;
    // The run from 0xE0 to 0xE7 covers both Gui keys too, so these are not reported either.
    if (sdlKey >= kSDLLeftCtrl && sdlKey <= kSDLRightGui) return 0;
    // Letter key codes are upper case whatever the Shift state: 'a' (97) becomes 'A' (65).
    if (sdlKey >= 'a' && sdlKey <= 'z') return sdlKey - 'a' + 'A';
    if (sdlKey >= kSDLF1 && sdlKey <= kSDLF12) return UI_KEY_F1 + (sdlKey - kSDLF1);
    // F13 to F15 need their own range because SDL's scan codes jump from 0x45 (F12) to 0x68 (F13),
    // while the framework's codes run on: F12 is 0x100C and F13 is 0x100D.
    if (sdlKey >= kSDLF13 && sdlKey <= kSDLF15) return UI_KEY_F1 + 12 + (sdlKey - kSDLF13);
    int32_t code = 0;
    if (Lookup(kKeyCodes, sdlKey, &code)) return code;
    // Backspace, Tab, Return, Escape, Space, Delete and every other key keep their code.
    return sdlKey;
}

int32_t PlainCharForSDLKey(int32_t sdlKey) {
    // Leaves out 65 to 90, since SDL names letter keys by their lower-case codes, and ends at 'z',
    // so Delete (127) gives 0.
    if ((sdlKey >= 32 && sdlKey <= 64) || (sdlKey >= 91 && sdlKey <= 122)) return sdlKey;
    // Keypad 5 has scan code 0x5D: '1' + (0x5D - 0x59) is '5'.
    if (sdlKey >= kSDLKeypad1 && sdlKey <= kSDLKeypad9) return '1' + (sdlKey - kSDLKeypad1);
    int32_t c = 0;
    // The result can be ignored: on a miss c is still 0, which means no plain character.
    Lookup(kKeypadChars, sdlKey, &c);
    return c;
}

bool IsHoverModifierSDLKey(int32_t sdlKey) {
    // Named one by one: the Gui keys sit between the left and the right group.
    for (int32_t key :
         {kSDLLeftCtrl, kSDLLeftShift, kSDLLeftAlt, kSDLRightCtrl, kSDLRightShift, kSDLRightAlt}) {
        if (sdlKey == key) return true;
    }
    return false;
}

uint32_t ModifiersFromSDLKeymod(uint32_t keymod) {
    uint32_t mask = 0;
    // A side key sets its general bit and its own bit, so code that ignores sides can test
    // UI_MOD_SHIFT alone. Left Shift with left Ctrl (0x0041) gives 0x81 | 0x202 = 0x283. Keymod
    // bits without an entry are dropped.
    for (const KeyPair& pair : kKeymodBits)
        if (keymod & static_cast<uint32_t>(pair.sdl)) mask |= static_cast<uint32_t>(pair.value);
    return mask;
}
