#pragma once
// Small services the widgets share around their window: the pointer state and the pause
// between polls of a loop that follows a held mouse button. The pause can be replaced, so that such
// loops can be stepped with a scripted pointer and a fake clock instead of sleeping.

#include <cstdint>
#include <functional>

#include "base/geometry/PPoint.h"

class UIWindowBase;

// The pointer in window pixels and the held buttons (1 primary, 2 secondary, 4 middle);
// released at (0, 0) without a window.
void WidgetMouse(UIWindowBase* window, PPoint* where, int32_t* buttons);

// Sleeps for the time unless a replacement is installed; an empty function restores sleeping.
// The window locks the thread holds are let go meanwhile.
void WidgetLoopPause(UIWindowBase* window, int64_t microseconds);
void SetWidgetLoopPause(std::function<void(UIWindowBase*, int64_t)> pause);

// Runs step at once and again while the mouse button stays down, in the rhythm of a held
// spin arrow: after 400 ms, 200 ms, 190 ms ... and then every 50 ms. For an element's
// MouseDown on the mouse worker; step runs with the window locked, and a step whose
// element went meanwhile does nothing itself.
void RepeatWhileHeld(UIWindowBase* window, const std::function<void()>& step);
