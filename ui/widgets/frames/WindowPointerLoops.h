#pragma once
// Loops that resize or move a window with the pointer while the primary button is held,
// for windows whose platform has no smooth resize of its own. They poll the pointer
// (pausing with WidgetLoopPause, which tests step on a fake clock) and work in screen
// terms, so that the window following the pointer does not disturb the measurement. The
// window's pointer-move handling rests while they run.

#include <cstdint>

#include "base/geometry/PPoint.h"

class UIWindowBase;

// The window's size grows by the pointer's travel from the press (window pixels), each
// axis kept within the window's size limits, and the window is redrawn after each change.
// The four-way arrow shows meanwhile.
void ResizeWindowWithPointer(UIWindowBase* window, PPoint press, int64_t pollMicroseconds);
// The window's screen position moves with the pointer; the hand shows meanwhile.
void MoveWindowWithPointer(UIWindowBase* window, PPoint press, int64_t pollMicroseconds);
