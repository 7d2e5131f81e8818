// Zooming (the module width) and scrolling (the scroll offset) of the workspace: the wheel
// and the zoom icons set targets that a window animation eases towards, keeping the module
// under the mouse in place; a double click zooms one module to fill the workspace, or the
// whole layout back to its default; dragging the empty workspace scrolls it.

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr float kWheelStep = 0.05f;
constexpr float kEasing = 0.2f;
constexpr int64_t kIconRepeatMicroseconds = 20000;
// A press on a zoom icon is one notch; only held longer than a click lasts does it repeat.
// The release is read from the pointer state the window's event thread keeps, and while the
// window draws a zoom's frames that thread sees a click's release (12 ms after the press
// from a tool, about 100 ms from a hand) late: read after the first pause, it made a click
// two notches.
constexpr int64_t kIconHoldMicroseconds = 400000;
constexpr int64_t kDragPollMicroseconds = 10000;
constexpr int32_t kHandCursor = 6;
constexpr int32_t kArrowCursor = 0;

// A fifth of the way; true (and exactly there) once close enough.
bool Ease(float& value, float target) {
    value += (target - value) * kEasing;
    if (FloatNearlyEqual(value, target)) {
        value = target;
        return true;
    }
    return false;
}

// The width a notch moves to from a width: the notches' widths lie on one ladder, 5 %
// (down to whole pixels) a rung from the default width either way, and a notch goes to the
// next rung, so that notches out and as many in come back to the width they left (steps
// of 5 % of each width reached would not: 320 -> 304 -> 289 -> 303 -> 318).
float NextRung(float from, bool in, float base, float low, float high) {
    auto up = [](float w) { return w + std::max(1.0f, std::floor(w * kWheelStep)); };
    auto down = [](float w) { return w - std::max(1.0f, std::floor(w * kWheelStep)); };
    float w = base;
    if (in) {
        if (from < base)
            while (down(w) > from && down(w) >= low) w = down(w);
        else
            while (w <= from && w < high) w = up(w);
    } else {
        if (from > base)
            while (up(w) < from && up(w) <= high) w = up(w);
        else
            while (w >= from && w > low) w = down(w);
    }
    return std::clamp(w, low, high);
}

}  // namespace

void UIWorkspace::MouseWheel(PPoint where, float delta, int) {
    // A caller's computed target (skip anchor) is for this call only: left set, it would make
    // a later notch zoom without an anchor.
    const bool computed = std::exchange(skipAnchor_, false);
    const float scale = DisplayScale();
    const float low = MinimumModuleWidth(), high = kMaximumModuleWidth * scale;
    const bool running = animation_ != nullptr;
    if (delta == 0) {
        // The targets are set: the zoom heads there with no module kept under the mouse.
        anchor_ = nullptr;
        if (!running) StartZoomAnimation();
        return;
    }
    if (targetWidth_ == low && delta < 0) return;
    // A notch is one rung on from where the zoom is heading: taken from the width the
    // animation has reached, a notch during it would land on the rung it already heads for
    // (a notch 0.4 s after another, 355.07 on the way to 355, went to 355 again).
    targetWidth_ =
        NextRung(running ? targetWidth_ : moduleWidth_, delta > 0, DefaultModuleWidth(), low, high);
    targetScroll_ = scroll_;
    if (computed) {
        anchor_ = nullptr;
    } else if (!running || anchor_ == nullptr) {
        anchor_ = nullptr;
        float nearest = 0;
        for (UIPartialProcessor* box : modules_) {
            const PRect frame = box->Shown()->Frame();
            if (frame.Contains(where)) {
                anchor_ = box;
                break;
            }
            const float distance = frame.DistanceTo(where);
            if (anchor_ == nullptr || distance < nearest) {
                anchor_ = box;
                nearest = distance;
            }
        }
        anchorPoint_ = where;
        if (anchor_ != nullptr) {
            const PRect frame = anchor_->Shown()->Frame();
            relativeAnchor_ =
                PPoint((where.x - frame.left) / moduleWidth_, (where.y - frame.top) / moduleWidth_);
        }
    }
    // A running animation follows the new targets.
    if (!running) StartZoomAnimation();
}

void UIWorkspace::StartZoomAnimation() {
    UIWindowBase* window = Window();
    if (window == nullptr) {
        // Without a window the targets are taken at once.
        while (ZoomAnimationStep()) {
        }
        return;
    }
    if (animation_ != nullptr && animationWindow_ != nullptr)
        animationWindow_->RemoveAnimation(animation_);
    animationWindow_ = window;
    animation_ = window->AddAnimation(0, [this](bigtime_t) {
        const bool more = ZoomAnimationStep();
        if (!more) animation_ = nullptr;
        return more;
    });
}

bool UIWorkspace::ZoomAnimationStep() {
    const bool widthDone = Ease(moduleWidth_, targetWidth_);
    bool xDone = true, yDone = true;
    if (anchor_ != nullptr && HoldsBox(anchor_)) {
        Relayout();
        LayoutContainer* container = root_ != nullptr ? root_->FindContainerOf(anchor_) : nullptr;
        const PPoint placed = container != nullptr ? PPoint(container->x, container->y)
                                                   : anchor_->Shown()->Frame().LeftTop();
        targetScroll_ =
            PPoint(anchorPoint_.x - (placed.x - scroll_.x) - relativeAnchor_.x * moduleWidth_,
                   anchorPoint_.y - (placed.y - scroll_.y) - relativeAnchor_.y * moduleWidth_);
        scroll_ = targetScroll_;
    } else {
        xDone = Ease(scroll_.x, targetScroll_.x);
        yDone = Ease(scroll_.y, targetScroll_.y);
    }
    Relayout();
    Invalidate(false);
    return !(widthDone && xDone && yDone);
}

namespace {

// The offset along one side that moves [low, high) into [viewLow, viewHigh), by as little as
// needed; the low end wins when it cannot fit.
float IntoView(float low, float high, float viewLow, float viewHigh) {
    if (high > viewHigh) return std::max(viewHigh - high, viewLow - low);
    if (low < viewLow) return viewLow - low;
    return 0;
}

}  // namespace

void UIWorkspace::CenterLayout() {
    CenterAt(DefaultModuleWidth(), nullptr);
}

void UIWorkspace::RecenterLayout(UIPartialProcessor* shown) {
    // The zoom the user chose: where a running zoom is heading.
    CenterAt(Animating() ? targetWidth_ : moduleWidth_, shown);
}

void UIWorkspace::CenterAt(float width, UIPartialProcessor* shown) {
    // Also run from editor jobs: the layout it measures is what drawing reads.
    UIWindowScopedLock lock(Window());
    if (root_ == nullptr) return;
    const float kept = moduleWidth_;
    const PRect frame = Frame();
    moduleWidth_ = width;
    Relayout();
    PPoint target(std::floor((frame.Width() - root_->width) / 2), 0);
    if (shown != nullptr && HoldsBox(shown)) {
        // Where the box lies once the layout is at the target, and how far it must move: its
        // own frame at that width, not its container's, which a row raises to its tallest
        // member's height (a small module beside a tall column moved the layout up).
        const PRect box = shown->Shown()->Frame();
        const float dx = target.x - scroll_.x, dy = target.y - scroll_.y;
        target.x += IntoView(box.left + dx, box.right + dx, frame.left + 8, frame.right - 8);
        target.y += IntoView(box.top + dy, box.bottom + dy, frame.top + 8, frame.bottom - 8);
    }
    moduleWidth_ = kept;
    Relayout();
    targetWidth_ = width;
    targetScroll_ = target;
    skipAnchor_ = true;
    MouseWheel(PPoint(0, 0), 0, 0);
}

void UIWorkspace::ZoomModule(UIPartialProcessor* box, PPoint where) {
    if (box == nullptr) return;
    auto fitted = [this, box] {
        PRect target = box->Shown()->Frame();
        target.FitCenteredIn(Frame());
        target.ScaleBy(0.95f);
        return target;
    };
    PRect target = fitted();
    const float kept = std::trunc(moduleWidth_);
    const PRect frame = box->Shown()->Frame();
    // Frames are whole pixels, the target is not.
    auto same = [](float a, float b) { return std::abs(a - b) <= 1.0f; };
    if (same(frame.left, target.left) && same(frame.right, target.right) &&
        same(frame.Height(), target.Height())) {
        moduleWidth_ = savedModuleWidth_;
        target = savedModuleFrame_;
        Relayout();
        const PRect now = box->Shown()->Frame();
        targetScroll_ = PPoint(targetScroll_.x + target.left - now.left,
                               targetScroll_.y + target.top - now.top);
    } else {
        savedModuleWidth_ = kept;
        savedModuleFrame_ = frame;
        moduleWidth_ = target.Width();
        Relayout();
        target = fitted();
        const PRect now = box->Shown()->Frame();
        targetScroll_ = PPoint(targetScroll_.x + target.left - now.left,
                               targetScroll_.y + target.top - now.top);
    }
    moduleWidth_ = kept;
    Relayout();
    targetWidth_ = target.Width();
    skipAnchor_ = true;
    MouseWheel(where, 0, 0);
}

void UIWorkspace::MoveEverything(PPoint delta) {
    for (UIElement* child : Children()) child->MoveTo(child->Frame().LeftTop() + delta, false);
    for (LineSegment& s : segments_) {
        s.start = s.start + delta;
        s.end = s.end + delta;
    }
    for (Junction& j : junctions_) j.centre = j.centre + delta;
}

void UIWorkspace::ScrollBy(PPoint delta) {
    scroll_ = scroll_ + delta;
    anchorPoint_ = anchorPoint_ + delta;
    targetScroll_ = scroll_;
    {
        UIWindowLockGuard guard(Window(), true);
        MoveEverything(delta);
    }
    Invalidate(false);
}

void UIWorkspace::DragWorkspace(PPoint where) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    window->SetCursorKind(kHandCursor, false);
    PPoint last = where;
    while (!window->HasQuit()) {
        PPoint now;
        int32_t buttons = 0;
        WidgetMouse(window, &now, &buttons);
        if ((buttons & 1) == 0) break;
        if (now.x != last.x || now.y != last.y) {
            ScrollBy(PPoint(now.x - last.x, now.y - last.y));
            last = now;
        }
        WidgetLoopPause(window, kDragPollMicroseconds);
    }
    window->SetCursorKind(kArrowCursor, false);
}

void UIWorkspace::RepeatZoom(PPoint where, bool in) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const float scale = DisplayScale();
    (in ? zoomInHover_ : zoomOutHover_) = true;
    int64_t held = 0;
    while (!window->HasQuit()) {
        // The press's notch, then one a pause once the icon is held.
        if (held == 0 || held >= kIconHoldMicroseconds) {
            if (in ? moduleWidth_ > kMaximumModuleWidth * scale
                   : moduleWidth_ < MinimumModuleWidth())
                break;
            skipAnchor_ = true;
            MouseWheel(where, in ? 8.0f : -8.0f, 0);
        }
        WidgetLoopPause(window, kIconRepeatMicroseconds);
        held += kIconRepeatMicroseconds;
        PPoint now;
        int32_t buttons = 0;
        WidgetMouse(window, &now, &buttons);
        if (buttons == 0) break;
    }
    zoomInHover_ = false;
    zoomOutHover_ = false;
    Invalidate(false);
}
