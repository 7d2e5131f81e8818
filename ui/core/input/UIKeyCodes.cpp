/*
 * Turns a key code into short display text. A table of fixed names is searched first, then come
 * printable ASCII, the function keys and a bracketed number, so every code gets some text.
 */
#include "ui/core/input/UIKeyCodes.h"

#include <cstdio>

namespace {

struct KeyNamePair {
    int32_t code;
    const char* name;
};

// Space needs its entry here because the printable range in KeyName starts at 33.
constexpr KeyNamePair kKeyNames[] = {
    {0, "Unknown"},
    {UI_KEY_HOME, "Home"},
    {UI_KEY_END, "End"},
    {UI_KEY_INSERT, "Insert"},
    {UI_KEY_BACKSPACE, "Backspace"},
    {UI_KEY_TAB, "Tab"},
    {UI_KEY_PAGE_UP, "Page Up"},
    {UI_KEY_PAGE_DOWN, "Page Down"},
    {UI_KEY_RETURN, "Return"},
    {26, "Substitute"},
    {UI_KEY_ESCAPE, "Escape"},
    {UI_KEY_LEFT, "Left"},
    {UI_KEY_RIGHT, "Right"},
    {UI_KEY_UP, "Up"},
    {UI_KEY_DOWN, "Down"},
    {UI_KEY_SPACE, "Space"},
    {UI_KEY_DELETE, "Delete"},
    {UI_KEY_PRINT, "Print"},
    {UI_KEY_SCROLL, "Scroll"},
    {UI_KEY_PAUSE, "Pause"},
    // The punctuation keys' codes of the other platform's key tables.
    {186, ";"},
    {187, "="},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {192, "`"},
    {219, "["},
    {220, "\\"},
    {221, "]"},
    {222, "'"},
};

}  // namespace

void KeyName(int32_t keyCode, char* out) {
    for (const KeyNamePair& pair : kKeyNames) {
        if (pair.code == keyCode) {
            std::snprintf(out, kKeyNameSize, "%s", pair.name);
            return;
        }
    }
    // 65 gives "A"; 0x1005 gives "F5" (0x1005 - 0x1001 + 1), and the range ends at F15. The
    // longest fallback, "[-2147483648]", takes 14 bytes with its terminator and so fits
    // kKeyNameSize.
    if (keyCode >= 33 && keyCode <= 126)
        std::snprintf(out, kKeyNameSize, "%c", static_cast<char>(keyCode));
    else if (keyCode >= UI_KEY_F1 && keyCode <= UI_KEY_F1 + 14)
        std::snprintf(out, kKeyNameSize, "F%d", keyCode - UI_KEY_F1 + 1);
    else
        std::snprintf(out, kKeyNameSize, "[%d]", keyCode);
}
