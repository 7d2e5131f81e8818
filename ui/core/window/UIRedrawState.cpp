// The dirty rectangle, update holds and the layout schedule of a window.
#include "ui/core/window/UIRedrawState.h"

PRect UIRedrawState::Merge(const PRect& area, bool replace) {
    std::lock_guard<std::mutex> guard(lock_);
    // An invalid dirty_ means nothing is dirty, so the first area is taken as it stands instead of
    // being united with it.
    dirty_ = dirty_.IsValid() && !replace ? (dirty_ | area) : area;
    dirtyPending_ = true;
    return dirty_;
}

PRect UIRedrawState::Take(bool* pending) {
    std::lock_guard<std::mutex> guard(lock_);
    // Copy and reset share one locked section, so an area merged by another thread is either in
    // this rectangle or kept for the next Take.
    PRect dirty = dirty_;
    *pending = dirtyPending_;
    dirty_ = PRect();
    dirtyPending_ = false;
    return dirty;
}

std::vector<PRect> UIRedrawState::Pending() const {
    std::lock_guard<std::mutex> guard(lock_);
    if (!dirtyPending_ || !dirty_.IsValid()) return {};
    return {dirty_};
}

void UIRedrawState::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    dirty_ = PRect();
    dirtyPending_ = false;
}

bool UIRedrawState::DropWhileHeld() {
    std::lock_guard<std::mutex> guard(lock_);
    if (holds_ >= 0) return false;
    // The end of the hold redraws, everything when another thread was here.
    if (holdingThread_ != std::thread::id() && holdingThread_ != std::this_thread::get_id())
        holdingThread_ = std::thread::id();
    return true;
}

bool UIRedrawState::ChangeHold(bool enable, bool redraw) {
    std::lock_guard<std::mutex> guard(lock_);
    // Counts below zero while held: one disable takes 0 to -1, and the matching enable brings it
    // back to 0.
    holds_ += enable ? 1 : -1;
    return holds_ >= 0 && redraw;
}

void UIRedrawState::Hold() {
    std::lock_guard<std::mutex> guard(lock_);
    std::thread::id me = std::this_thread::get_id();
    if (holdingThread_ == std::thread::id())
        holdingThread_ = me;
    else if (holdingThread_ != me)
        holdingThread_ = std::thread::id();
    --holds_;
}

bool UIRedrawState::Release() {
    std::lock_guard<std::mutex> guard(lock_);
    ++holds_;
    // Must be read before the id is reset below. If thread A holds and thread B's area is dropped,
    // the id becomes empty, differs from A, and A's Release returns true.
    bool redraw = holds_ >= 0 && holdingThread_ != std::this_thread::get_id();
    if (holds_ >= 0) holdingThread_ = std::thread::id();
    return redraw;
}

bool UIRedrawState::Held() const {
    std::lock_guard<std::mutex> guard(lock_);
    return holds_ < 0;
}

void UIRedrawState::ScheduleRoot(UIElement* requester, int mode, PPoint size) {
    requestingElement_ = requester;
    // rootMode_ keeps its value after RootDone, so rootPending_ is tested first. With mode 2
    // pending, a request for mode 0 changes only the requesting element.
    if (!rootPending_ || mode != 0 || (rootMode_ != 1 && rootMode_ != 2)) {
        rootMode_ = mode;
        layoutSize_ = size;
    }
    rootPending_ = true;
}
