/*
 * Resizes or moves a window while the primary button is held, in a loop that returns only when the
 * button is up or the window has quit. FollowPointer polls the pointer and hands the total travel
 * since the press to a callback; the two public functions add it to the size or origin they saved
 * at the start, so steps do not accumulate errors.
 */
#include "ui/widgets/frames/WindowPointerLoops.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

// A size limit of the window; negative ones mean none.
float Clamped(float size, float minimum, float maximum) {
    // Limits of -1 and -1 give the range 1 to UI_UNBOUNDED; a minimum of 200 with a maximum of 100
    // gives 200.
    const float lo = std::max(minimum, 1.0f);
    const float hi = maximum < 0 ? UI_UNBOUNDED : std::max(maximum, lo);
    return std::clamp(size, lo, hi);
}

// Follows the pointer in screen pixels until the primary button is released; `moved`
// gets the travel from the press in logical units.
void FollowPointer(UIWindowBase* window, PPoint press, int64_t poll, int32_t cursor,
                   const std::function<void(PPoint travel)>& moved) {
    const float scale = window->DisplayScale();
    // Pointer positions are relative to the window, so its origin, read afresh each time, is
    // added; otherwise moving the window would itself look like pointer travel.
    auto onScreen = [window, scale](PPoint p) {
        const PPoint at = window->ScreenFrame().LeftTop();
        return PPoint(p.x + std::floor(at.x * scale), p.y + std::floor(at.y * scale));
    };
    const PPoint start = onScreen(press);
    PPoint last = start, pointer;
    int32_t held = 0;
    window->BeginMouseTracking();
    SetMouseCursor(cursor, window);
    WidgetMouse(window, &pointer, &held);
    while ((held & 1) != 0 && !window->HasQuit()) {
        const PPoint now = onScreen(pointer);
        if (now != last) {
            // At scale 2, 30 screen pixels are a travel of 15.
            moved(PPoint((now.x - start.x) / scale, (now.y - start.y) / scale));
            last = now;
        }
        WidgetLoopPause(window, poll);
        WidgetMouse(window, &pointer, &held);
    }
    SetMouseCursor(UI_CURSOR_ARROW, window);
    window->EndMouseTracking();
}

}  // namespace

void ResizeWindowWithPointer(UIWindowBase* window, PPoint press, int64_t pollMicroseconds) {
    if (window == nullptr) return;
    const PRect frame = window->ScreenFrame();
    const float startW = frame.Width(), startH = frame.Height();
    FollowPointer(window, press, pollMicroseconds, UI_CURSOR_MOVE, [&](PPoint travel) {
        float minW = -1, maxW = -1, minH = -1, maxH = -1;
        window->GetSizeLimits(&minW, &maxW, &minH, &maxH);
        window->ResizeWindow(Clamped(startW + travel.x, minW, maxW),
                             Clamped(startH + travel.y, minH, maxH));
        window->RedrawAll();
    });
}

void MoveWindowWithPointer(UIWindowBase* window, PPoint press, int64_t pollMicroseconds) {
    if (window == nullptr) return;
    const PPoint origin = window->ScreenFrame().LeftTop();
    FollowPointer(window, press, pollMicroseconds, UI_CURSOR_HAND, [&](PPoint travel) {
        window->MoveTo(PPoint(origin.x + travel.x, origin.y + travel.y));
    });
}
