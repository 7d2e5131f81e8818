/*
 * Turns presses and wheel turns on the strip into changes of the owner's visible range. A drag
 * writes the ends directly, while Page and Wheel set targets and call Start, after which the
 * window calls Step until both ends have arrived. While an animation runs, new targets are worked
 * out from the old ones, so that quick clicks add up. A press that takes hold of the range calls
 * Stop first, so that no later step pulls the ends away from the hand.
 */
#include "editor/curves/scale/VisibleRangeStrip.h"

#include <algorithm>
#include <cmath>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr int kCtrl = 2;
constexpr float kGrip = 3;                  // pixels either side of an end
constexpr float kSmallestVisible = 0.001f;  // dragged ends stay this far apart
constexpr float kAnimationShare = 0.2f;     // of the remaining distance per step
constexpr float kSnapShare = 0.01f;         // of the visible width

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A fifth of the way to the target; onto it within the snap distance, past it, or when the
// step no longer changes the value.
void Approach(float& value, float target, float snap) {
    if (value == target) return;
    const float moved = value + kAnimationShare * (target - value);
    const bool past = (target - moved) * (target - value) <= 0;
    // Assigning the target itself matters, since Step ends only when both ends equal their
    // targets; moved == value catches a step too small for a float. From 0 to 1 with a snap of
    // 0.01 the value goes 0.2, 0.36, 0.488 and lands on 1 at the 21st step.
    value = (past || std::fabs(target - moved) <= snap || moved == value) ? target : moved;
}

}  // namespace

VisibleRangeStrip::VisibleRangeStrip(UIElement& owner, Slots slots)
    : owner_(owner), s_(slots), step_([this](int64_t elapsed) { return Step(elapsed); }) {}

VisibleRangeStrip::~VisibleRangeStrip() {
    Stop();
}

// A low of 0.25 in a frame 400 wide gives floor(99.5) = 99 right of the frame's left edge.
float VisibleRangeStrip::LowEndX() const {
    const PRect frame = owner_.Frame();
    return std::floor(frame.Width() * s_.low - 0.5f) + frame.left;
}

float VisibleRangeStrip::HighEndX() const {
    const PRect frame = owner_.Frame();
    return std::floor(frame.Width() * s_.high - 0.5f) + frame.left;
}

bool VisibleRangeStrip::NearAnEnd(float x) const {
    return std::fabs(x - LowEndX()) <= kGrip || std::fabs(x - HighEndX()) <= kGrip;
}

void VisibleRangeStrip::Reset() {
    Stop();
    s_.low = s_.targetLow = 0;
    s_.high = s_.targetHigh = 1;
    owner_.Invalidate(false);
}

void VisibleRangeStrip::LeftPress(PPoint where, int clicks) {
    const PRect frame = owner_.Frame();
    const float L = frame.left, W = frame.Width();
    const float a = LowEndX(), b = HighEndX();
    UIWindowBase* window = owner_.Window();
    const bool nearLow = std::fabs(where.x - a) <= kGrip;
    // Where the two grips overlap, the low end wins.
    const bool nearHigh = !nearLow && std::fabs(where.x - b) <= kGrip;
    if (!nearLow && !nearHigh && (where.x < a || where.x > b)) {
        // Paging leaves before Stop, so that a running animation carries on to the new targets.
        Page(where.x < a ? -1 : 1);
        return;
    }
    // The hand takes over from a running animation.
    Stop();
    float& low = s_.low;
    float& high = s_.high;
    if (nearLow) {
        if (clicks >= 2) {
            // Stop may have left the high end short of its target, so the target is brought to
            // where the end stands.
            s_.targetHigh = high;
            low = s_.targetLow = 0;
            owner_.Invalidate(false);
        } else if (window != nullptr) {
            // The callback holds this function's locals by reference, so it may run only until
            // TrackMouse returns.
            window->TrackMouse(
                [&](PPoint p) {
                    const float g = std::min(Clamp01((p.x - L) / W), high - kSmallestVisible);
                    if (g == low) return;
                    low = g;
                    owner_.Invalidate(false);
                },
                true);
        }
    } else if (nearHigh) {
        if (clicks >= 2) {
            s_.targetLow = low;
            high = s_.targetHigh = 1;
            owner_.Invalidate(false);
        } else if (window != nullptr) {
            window->TrackMouse(
                [&](PPoint p) {
                    const float g = std::max(low + kSmallestVisible, Clamp01((p.x - L) / W));
                    if (g == high) return;
                    high = g;
                    owner_.Invalidate(false);
                },
                true);
        }
    } else if (clicks >= 2) {
        Reset();
    } else if (window != nullptr) {
        // Position and width are taken once at the press, so that rounding does not build up over
        // the drag. From 0.25 to 0.5 at width 400, a pointer 40 pixels to the right gives 0.35 to
        // 0.6.
        const float x0 = where.x, a0 = W * low + L, width = high - low;
        window->TrackMouse(
            [&](PPoint p) {
                const float g = std::min(Clamp01((p.x - x0 + a0 - L) / W), high - kSmallestVisible);
                if (g == low) return;
                low = g;
                high = g + width;
                // The width is kept at the right end: 0.8 to 1.05 becomes 0.75 to 1.
                if (high > 1) {
                    high = 1;
                    low = 1 - width;
                }
                owner_.Invalidate(false);
            },
            true);
    }
}

void VisibleRangeStrip::ShiftTargets(float baseLow, float baseHigh, float shift) {
    const float w = baseHigh - baseLow;
    s_.targetLow = baseLow + shift;
    s_.targetHigh = baseHigh + shift;
    // A range of 0.1 to 0.4 shifted by -0.3 would start at -0.2 and becomes 0 to 0.3.
    if (s_.targetLow < 0) {
        s_.targetLow = 0;
        s_.targetHigh = w;
    }
    if (s_.targetHigh > 1) {
        s_.targetHigh = 1;
        s_.targetLow = 1 - w;
    }
}

void VisibleRangeStrip::Page(int direction) {
    // Two quick clicks to the right from 0.2 to 0.4 head for 0.6 to 0.8, wherever the first has
    // got to.
    const float baseLow = s_.animating ? s_.targetLow : s_.low;
    const float baseHigh = s_.animating ? s_.targetHigh : s_.high;
    const float w = baseHigh - baseLow;
    ShiftTargets(baseLow, baseHigh, static_cast<float>(direction) * w);
    s_.snapDistance = kSnapShare * w;
    Start();
}

void VisibleRangeStrip::Wheel(float delta, int modifiers) {
    const float baseLow = s_.animating ? s_.targetLow : s_.low;
    const float baseHigh = s_.animating ? s_.targetHigh : s_.high;
    const float w = baseHigh - baseLow;
    if (modifiers & kCtrl) {
        const float centre = (baseLow + baseHigh) / 2;
        // Half the new width: 0.4 to 0.6 zooms in to 0.45 to 0.55 and out to 0.3 to 0.7. Each end
        // is clamped on its own, so zooming out from 0 to 0.4 gives 0 to 0.6.
        const float half = delta >= 0 ? w / 4 : w;
        s_.targetLow = std::max(centre - half, 0.0f);
        s_.targetHigh = std::min(centre + half, 1.0f);
    } else {
        ShiftTargets(baseLow, baseHigh, delta >= 0 ? w / 2 : -w / 2);
    }
    // Wheel turns during a running animation keep the snap distance already set.
    if (!s_.animating) s_.snapDistance = kSnapShare * w;
    Start();
}

void VisibleRangeStrip::Start() {
    UIWindowBase* window = owner_.Window();
    if (window == nullptr) {
        // Nothing to animate on: land at once.
        s_.low = s_.targetLow;
        s_.high = s_.targetHigh;
        owner_.Invalidate(false);
        return;
    }
    if (s_.animating) return;  // the running animation heads for the new targets
    s_.animating = true;
    animation_ = window->AddAnimation(0, step_);
    // Without a record no step will come, so the flag is lowered and a later call can try again.
    if (animation_ == nullptr) s_.animating = false;
}

void VisibleRangeStrip::Stop() {
    if (animation_ != nullptr && owner_.Window() != nullptr)
        owner_.Window()->RemoveAnimation(animation_);
    // The record is forgotten even without a window, so a second Stop has nothing to remove.
    animation_ = nullptr;
    s_.animating = false;
}

// The elapsed time is not used: the speed depends on how often the window calls this.
bool VisibleRangeStrip::Step(int64_t) {
    Approach(s_.low, s_.targetLow, s_.snapDistance);
    Approach(s_.high, s_.targetHigh, s_.snapDistance);
    owner_.InvalidateRect(owner_.Frame(), false, 1);
    s_.animating = s_.low != s_.targetLow || s_.high != s_.targetHigh;
    if (!s_.animating) animation_ = nullptr;  // the window drops the record
    return s_.animating;
}
