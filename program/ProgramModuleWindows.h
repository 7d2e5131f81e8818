#pragma once
// The windows the workspace opens modules in: SDL top-level windows made on the main
// thread, with the program's logo as their icon, and the display they must fit.

#include "base/geometry/PRect.h"

class UIWindowBase;

// From a window thread: waits (holding no window lock) until the main thread has made the
// window, hidden until it is shown; null when there is no main-thread loop or no SDL
// window could be made.
UIWindowBase* MakeModuleWindow(PRect frame, const char* title);
// The first display's bounds; kUnknownDisplayBounds when they cannot be read.
PRect ModuleDisplayBounds();
