/*
 * Picks the rectangle a window opens at: the stored one or the first-start default, shrunk to the
 * display and then shifted inside it.
 */
#include "program/ProgramWindowFrame.h"

#include <algorithm>
#include <cmath>

#include "app/OrvexApp.h"

namespace {

bool IsFinite(PRect r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

// The start along one side: the extent fits between low and high when it can.
float HeldStart(float start, float extent, float low, float high) {
    // On a display from 0 to 1920, an extent of 800 starting at 1500 moves back to 1120, and a
    // start of -50 moves to 0.
    return std::max(low, std::min(start, high - extent));
}

}  // namespace

PRect HeldToDisplay(PRect stored, PRect display) {
    PRect frame = IsFinite(stored) && stored.HasArea() ? stored : OrvexApp::kFirstWindowFrame;
    if (!IsFinite(display) || !display.HasArea()) return frame;
    const float width = std::min(frame.Width(), display.Width());
    const float height = std::min(frame.Height(), display.Height());
    const float left = HeldStart(frame.left, width, display.left, display.right);
    const float top = HeldStart(frame.top, height, display.top, display.bottom);
    return PRect(left, top, left + width, top + height);
}
