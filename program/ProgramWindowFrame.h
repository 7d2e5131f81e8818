#pragma once
// Where the program's window opens: the frame stored at the last quit, held to the display
// it opens on, so that a window left on a display that is gone, or larger than this one,
// still opens whole and reachable.

#include "base/geometry/PRect.h"

// The stored frame (screen units, left-top and size) no larger than the display and moved
// into it; a first start's frame (OrvexApp::kFirstWindowFrame) for one without a finite
// area. A display without an area
// holds nothing.
PRect HeldToDisplay(PRect stored, PRect display);
