#pragma once
// The small types that a window's users pass to it: the side a panel opens on beside its
// anchor, a press or release on its way to the mouse-event worker, the window flag bits
// the window base itself reads, and the display taken when the platform cannot tell one.

#include <cstdint>

#include "base/geometry/PRect.h"

// The bounds of a display whose size the platform cannot tell.
inline constexpr PRect kUnknownDisplayBounds(0, 0, 1920, 1200);

// Where a panel opens beside its anchor rectangle: right of it (arrow on the panel's left
// edge), below, left of it, above; -1 centred on it without arrow. UI_SIDE_CENTRED_ARROW
// added to 0..3 puts the arrow at the middle of its edge.
enum UISide : int32_t {
    UI_SIDE_CENTRE = -1,
    UI_SIDE_RIGHT = 0,
    UI_SIDE_BELOW = 1,
    UI_SIDE_LEFT = 2,
    UI_SIDE_ABOVE = 3,
    UI_SIDE_CENTRED_ARROW = 0x10,
};

// One press or release on its way to the mouse-event worker.
struct mouse_down_info {
    int32_t x = 0;
    int32_t y = 0;
    int32_t clicks = 0;  // -1 for a release
    int32_t buttons = 0;
    int32_t modifiers = 0;
};

// Window flag bits that the window base itself reads.
enum UIWindowFlag : uint32_t {
    // A close request hides the window instead of quitting it.
    UI_WINDOW_HIDE_ON_CLOSE = 0x10000,
    // After each root layout the root is shrunk to the display when it is larger.
    UI_WINDOW_FIT_DISPLAY = 0x40000,
    // The platform window accepts no drops.
    UI_WINDOW_NO_DROP_TARGET = 0x8000000,
};
