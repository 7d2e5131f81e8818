#pragma once
// UIRedrawState: what a window must draw and lay out again. The dirty area is one
// rectangle that any thread may add to while a render takes it; update holds drop what
// is added while they last, and tell at their end whether everything must be redrawn;
// the layout schedule remembers whether the root (in which mode, at which size, for
// which element) or some layer waits for a layout.
//
// The dirty area and the holds are guarded by the state's own small lock, so invalidating
// never waits for a render in progress. The layout schedule is guarded by the window lock,
// as the layouts themselves are.

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/geometry/PRect.h"

class UIElement;

class UIRedrawState {
public:
    // ---- the dirty area ----
    // Adds the area to the dirty rectangle (or makes it the rectangle) and marks a render
    // due; returns the rectangle now.
    PRect Merge(const PRect& area, bool replace = false);
    // The dirty rectangle and whether a render was due; both are cleared.
    PRect Take(bool* pending);
    // The pending area: none or one rectangle.
    std::vector<PRect> Pending() const;
    void Clear();

    // ---- update holds ----
    // While a hold lasts, an area to add is dropped (true). A thread-aware hold (Hold)
    // notes that a thread other than the holder was dropped.
    bool DropWhileHeld();
    // One counting hold more (enable false) or less; true when no hold is left and the
    // caller asked for a redraw.
    bool ChangeHold(bool enable, bool redraw);
    // A hold that remembers its thread, for the span of a relayout.
    void Hold();
    // Ends a Hold; true when no hold is left and another thread's area was dropped
    // meanwhile (or holds on several threads overlapped), so everything must be redrawn.
    bool Release();
    bool Held() const;

    // ---- the layout schedule (under the window lock) ----
    // The root: mode 0 at the window's size, 1 at its preferred size, 2 at the size given.
    // A pending 1 or 2 is not downgraded by a later 0. The element is the one that asked.
    void ScheduleRoot(UIElement* requester, int mode, PPoint size);
    void ScheduleLayers() { layersPending_ = true; }
    bool RootPending() const { return rootPending_; }
    bool LayersPending() const { return layersPending_; }
    bool AnyPending() const { return rootPending_ || layersPending_; }
    int RootMode() const { return rootMode_; }
    PPoint LayoutSize() const { return layoutSize_; }
    UIElement* RequestingElement() const { return requestingElement_; }
    void RootDone() { rootPending_ = false; }
    void LayersDone() { layersPending_ = false; }

private:
    mutable std::mutex lock_;
    PRect dirty_;
    bool dirtyPending_ = false;
    int32_t holds_ = 0;  // negative while held
    std::thread::id holdingThread_;

    bool rootPending_ = false;
    bool layersPending_ = false;
    int32_t rootMode_ = 0;
    PPoint layoutSize_;
    UIElement* requestingElement_ = nullptr;
};
