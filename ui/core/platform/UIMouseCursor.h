#pragma once
// Mouse cursors through SDL, and the display a window is on. A cursor kind
// (UICursorKinds.h) selects one of SDL's system cursors or a colour cursor made from one of
// four 32 x 32 drag pictures; each cursor is made once (on the main thread, the only one
// that touches SDL's cursor) and kept until the cache is reset. Windows set their cursor
// with SetMouseCursor (UIWindowCursor.h), which shows it through the display installed here.

#include <cstdint>

#include "base/geometry/PRect.h"
#include "ui/core/input/UICursorKinds.h"
#include "ui/core/window/UIWindowCursor.h"

class UIWindowBase;
struct SDL_Cursor;
struct SDL_Surface;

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

// Makes these cursors the display that shows the kinds windows set (SetCursorDisplay).
// SDL windows install it when they are made, and so does SetCursorFactory.
void InstallSDLCursorDisplay();

// How cursors are made and set; SDL's by default, replaceable for tests. Installs the
// display.
struct UICursorFactory {
    SDL_Cursor* (*createSystem)(int32_t systemCursor);
    SDL_Cursor* (*createColor)(SDL_Surface* surface, int32_t hotX, int32_t hotY);
    void (*set)(SDL_Cursor* cursor);
};
void SetCursorFactory(const UICursorFactory* factory);  // null: SDL's
// Forgets every cached cursor (frees nothing: SDL may already be shut down).
void ResetMouseCursorCache();
void ShowMouseCursor(bool show);
void Beep();

// The size of the display the window is on (the first display without a window), at
// (0, 0); kUnknownDisplayBounds when SDL cannot tell.
PRect GetDisplayBounds(UIWindowBase* window);
// The display scale window creation starts from.
inline float SystemDisplayScale() {
    return 1;
}
