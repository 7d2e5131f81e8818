// The element's side of the mouse: what the window calls, the base behaviour of the mouse
// operations, and the codes of dragged messages the element accepts.
#include <atomic>
#include <climits>

#include "base/threads/SystemTime.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementHost.h"

namespace {
// Precise scrolling that no scroll bar takes becomes a wheel event, at most one per this
// many milliseconds in the whole process: touchpads send far more events than wheels.
constexpr int64_t kWheelFallbackSpacingMs = 12;
constexpr int64_t kNoFallbackYet = INT64_MIN;
std::atomic<int64_t> lastWheelFallbackMs{kNoFallbackYet};

// How many ancestors precise scrolling looks through for linked scroll bars.
constexpr int kScrollbarSearchDepth = 5;

// Set while precise scrolling is handed to linked bars: an element linked as a bar that
// does not scroll by itself must not hand it on again (its parent may be the element
// that linked it).
thread_local int forwardingToBars = 0;

bool WheelFallbackDue(int64_t nowMs) {
    int64_t last = lastWheelFallbackMs.load(std::memory_order_relaxed);
    // A clock behind the last fallback (another window's) counts as time passed.
    if (last != kNoFallbackYet && nowMs >= last && nowMs - last < kWheelFallbackSpacingMs)
        return false;
    lastWheelFallbackMs.store(nowMs, std::memory_order_relaxed);
    return true;
}
}  // namespace

void UIElement::DispatchMouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    if (hooks_ && hooks_->mouseDown)
        hooks_->mouseDown(this, where, buttons, clicks, modifiers);
    else if (host_)
        MouseDown(where, buttons, clicks, modifiers);
}

void UIElement::DispatchMouseUp(PPoint where) {
    if (hooks_ && hooks_->mouseUp)
        hooks_->mouseUp(this, where);
    else
        MouseUp(where);
}

void UIElement::DispatchMouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    MouseMoved(where, transit, drag);
}

void UIElement::DispatchMouseWheel(PPoint where, float delta, int modifiers) {
    if (hooks_ && hooks_->mouseWheel)
        hooks_->mouseWheel(this, delta, modifiers);
    else
        MouseWheel(where, delta, modifiers);
}

void UIElement::DispatchPreciseScroll(PPoint where, float dx, float dy, int modifiers) {
    PreciseScroll(where, dx, dy, modifiers);
}

void UIElement::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    if (!(flags_ & UI_FORWARD_MOUSE_MOVED_TO_PARENT) || !parent_) return;
    // Leaving this element into the parent is motion inside the parent.
    if (transit == UI_TRANSIT_EXITED && parent_->frame_.Contains(where))
        transit = UI_TRANSIT_INSIDE;
    parent_->MouseMoved(where, transit, drag);
}

void UIElement::MouseWheel(PPoint where, float delta, int modifiers) {
    if (parent_) parent_->MouseWheel(where, delta, modifiers);
}

bool UIElement::ForwardToLinkedBars(PPoint where, float dx, float dy, int modifiers) {
    UIElement* horizontal = dataPosition_ ? dataPosition_->horizontalBar : nullptr;
    UIElement* vertical = dataPosition_ ? dataPosition_->verticalBar : nullptr;
    if (!horizontal && !vertical) return false;
    ++forwardingToBars;
    if (horizontal) horizontal->PreciseScroll(where, dx, dy, modifiers);
    if (vertical) vertical->PreciseScroll(where, dx, dy, modifiers);
    --forwardingToBars;
    return true;
}

void UIElement::PreciseScroll(PPoint where, float dx, float dy, int modifiers) {
    if (forwardingToBars == 0) {
        UIElement* e = this;
        for (int level = 0; e && level <= kScrollbarSearchDepth; ++level, e = e->parent_)
            if (e->ForwardToLinkedBars(where, dx, dy, modifiers)) return;
    }
    int64_t nowUs = host_ ? host_->HostNow() : SystemTimeMicroseconds();
    if (WheelFallbackDue(nowUs / 1000)) MouseWheel(where, dy, modifiers);
}

bool UIElement::AddAcceptedDragCode(uint32_t code) {
    if (code == 0) return false;
    for (uint32_t& slot : acceptedDragCodes_)
        if (slot == 0) {
            slot = code;
            return true;
        }
    return false;
}

uint32_t UIElement::AcceptedDragCode(int slot) const {
    return slot >= 0 && slot < 4 ? acceptedDragCodes_[slot] : 0;
}

bool UIElement::AcceptsDragCode(uint32_t code) const {
    if (code == 0) return false;
    for (uint32_t slot : acceptedDragCodes_)
        if (slot == code) return true;
    return false;
}
