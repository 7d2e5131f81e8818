#pragma once
// Mouse cursors and the display a window is on. A cursor kind selects one of SDL's system
// cursors or a colour cursor made from one of four 32 x 32 drag pictures; each cursor is
// made once (on the main thread, the only one that touches SDL's cursor) and kept until
// the cache is reset.

#include <cstdint>

#include "base/geometry/PRect.h"

class UIWindowBase;
struct SDL_Cursor;
struct SDL_Surface;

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

// What a kind shows: an SDL system cursor, or a picture (0-3) with its hot spot.
struct UICursorShape {
    bool known = false;
    bool picture = false;
    int32_t systemCursor = 0;  // SDL_SystemCursor
    int32_t pictureIndex = 0;
    int32_t hotX = 0, hotY = 0;
};
UICursorShape CursorShape(int32_t kind);

// A drag picture as a record: width and height (uint16, little endian), bits per pixel
// (32), the value 8, then width x height ARGB pixels row by row. Null for other indices.
const uint8_t* CursorPictureRecord(int32_t index);

// How cursors are made and set; SDL's by default, replaceable for tests.
struct UICursorFactory {
    SDL_Cursor* (*createSystem)(int32_t systemCursor);
    SDL_Cursor* (*createColor)(SDL_Surface* surface, int32_t hotX, int32_t hotY);
    void (*set)(SDL_Cursor* cursor);
};
void SetCursorFactory(const UICursorFactory* factory);  // null: SDL's

// Which thread is the main thread; without a check every thread counts as it.
void SetCursorThreadCheck(bool (*isMainThread)());

// Records the kind as the window's cursor kind, then shows it: at once on the main thread,
// else through the window's main-thread calls (without a window: the application's).
// Unknown kinds are recorded and change nothing on screen.
void SetMouseCursor(int32_t kind, UIWindowBase* window);
// Forgets every cached cursor (frees nothing: SDL may already be shut down).
void ResetMouseCursorCache();
void ShowMouseCursor(bool show);
void Beep();

// The size of the display the window is on (the first display without a window), at
// (0, 0); 1920 x 1200 when SDL cannot tell.
PRect GetDisplayBounds(UIWindowBase* window);
// The display scale window creation starts from.
inline float SystemDisplayScale() { return 1; }
