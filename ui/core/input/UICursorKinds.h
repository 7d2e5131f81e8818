#pragma once
// Mouse cursor kinds, and how a chosen kind reaches the screen. The window records the
// kind it shows (SetMouseCursor, UIWindowCursor.h); the platform installs the cursor
// display that makes and sets the real cursor. Only the main thread may touch the
// platform's cursor, so the display is called there alone.

#include <cstdint>

enum UICursorKind : int32_t {
    UI_CURSOR_ARROW = 0,
    UI_CURSOR_RESIZE_HORIZONTAL = 1,
    UI_CURSOR_RESIZE_VERTICAL = 2,
    UI_CURSOR_MOVE = 3,
    UI_CURSOR_DRAG_A = 4,
    UI_CURSOR_WAIT = 5,
    UI_CURSOR_HAND = 6,
    UI_CURSOR_DRAG_B = 7,
    UI_CURSOR_TEXT = 8,
    UI_CURSOR_DRAG_C = 9,
    UI_CURSOR_DRAG_D = 10,
    UI_CURSOR_KIND_COUNT = 11,
};

// Shows a kind on screen; called on the main thread only. Unknown kinds change nothing.
using UICursorDisplay = void (*)(int32_t kind);
// Null: kinds are recorded and nothing is shown (no platform display, as in tests).
void SetCursorDisplay(UICursorDisplay display);
// Shows the kind through the installed display, when there is one.
void DisplayCursorKind(int32_t kind);

// Which thread is the main thread; without a check every thread counts as it.
void SetCursorThreadCheck(bool (*isMainThread)());
bool OnCursorThread();
