#pragma once
// Setting a window's mouse cursor: the window keeps the kind it shows (CursorKind), and
// the cursor display the platform installed (UICursorKinds.h) puts it on screen on the
// main thread.

#include <cstdint>

#include "ui/core/input/UICursorKinds.h"

class UIWindowBase;

// Records the kind as the window's cursor kind, then shows it: at once on the main thread,
// else through the window's main-thread calls (without a window: the application's).
// Unknown kinds are recorded and change nothing on screen.
void SetMouseCursor(int32_t kind, UIWindowBase* window);
