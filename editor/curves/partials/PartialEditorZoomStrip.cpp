// The partial editor's own zoom strip, the row just below its frame: the ends of the visible
// part are dragged or double-clicked out to the axis' ends, a click beside the visible part
// pages by its width, a drag between the ends moves it, the wheel zooms (Ctrl) or scrolls,
// Alt resets, and the other buttons switch the axis kind. Paging and the wheel animate on
// the window's animation service. Only the editor's own range changes; the ruler is not
// told.

#include <algorithm>
#include <cmath>

#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "synth/partials/Partials.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr int kCtrl = 2, kAlt = 4;
constexpr float kStripGrip = 3;             // pixels either side of an end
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
    value = (past || std::fabs(target - moved) <= snap || moved == value) ? target : moved;
}

}  // namespace

void UIPartialEditor::ZoomStripPress(PPoint where, int buttons, int clicks, int modifiers) {
    if (modifiers & kAlt) {
        StopRangeAnimation();
        visibleLow = targetLow = 0;
        visibleHigh = targetHigh = 1;
        Invalidate(false);
        return;
    }
    if (buttons == 1) {
        ZoomStripLeftPress(where, clicks);
        return;
    }
    const Partials* set = EditedPartials();
    const bool harmonic = set != nullptr && set->harmonicMode != 0;
    const int32_t next =
        harmonic
            ? LookupParallelItem<int32_t, int32_t>(scaleKind, {0, 1, 2}, {1, 2, 0})
            : LookupParallelItem<int32_t, int32_t>(scaleKind, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 0});
    scaleKind = static_cast<FrequencyScaleKind>(next);
    Invalidate(false);
}

void UIPartialEditor::ZoomStripLeftPress(PPoint where, int clicks) {
    const PRect frame = Frame();
    const float L = frame.left, W = frame.Width();
    const float a = std::floor(W * visibleLow - 0.5f) + L;
    const float b = std::floor(W * visibleHigh - 0.5f) + L;
    UIWindowBase* window = Window();
    const bool nearLow = std::fabs(where.x - a) <= kStripGrip;
    const bool nearHigh = !nearLow && std::fabs(where.x - b) <= kStripGrip;
    if (!nearLow && !nearHigh && (where.x < a || where.x > b)) {
        PageVisibleRange(where.x < a ? -1 : 1);
        return;
    }
    // The hand takes over from a running animation.
    StopRangeAnimation();
    if (nearLow) {
        if (clicks >= 2) {
            targetHigh = visibleHigh;
            visibleLow = targetLow = 0;
            Invalidate(false);
        } else if (window != nullptr) {
            window->TrackMouse(
                [&](PPoint p) {
                    const float low =
                        std::min(Clamp01((p.x - L) / W), visibleHigh - kSmallestVisible);
                    if (low == visibleLow) return;
                    visibleLow = low;
                    Invalidate(false);
                },
                true);
        }
    } else if (nearHigh) {
        if (clicks >= 2) {
            targetLow = visibleLow;
            visibleHigh = targetHigh = 1;
            Invalidate(false);
        } else if (window != nullptr) {
            window->TrackMouse(
                [&](PPoint p) {
                    const float high =
                        std::max(visibleLow + kSmallestVisible, Clamp01((p.x - L) / W));
                    if (high == visibleHigh) return;
                    visibleHigh = high;
                    Invalidate(false);
                },
                true);
        }
    } else if (clicks >= 2) {
        visibleLow = targetLow = 0;
        visibleHigh = targetHigh = 1;
        Invalidate(false);
    } else if (window != nullptr) {
        const float x0 = where.x, a0 = W * visibleLow + L, width = visibleHigh - visibleLow;
        window->TrackMouse(
            [&](PPoint p) {
                const float g =
                    std::min(Clamp01((p.x - x0 + a0 - L) / W), visibleHigh - kSmallestVisible);
                if (g == visibleLow) return;
                visibleLow = g;
                visibleHigh = g + width;
                if (visibleHigh > 1) {
                    visibleHigh = 1;
                    visibleLow = 1 - width;
                }
                Invalidate(false);
            },
            true);
    }
}

void UIPartialEditor::PageVisibleRange(int direction) {
    const float baseLow = animating ? targetLow : visibleLow;
    const float baseHigh = animating ? targetHigh : visibleHigh;
    const float w = baseHigh - baseLow;
    targetLow = baseLow + static_cast<float>(direction) * w;
    targetHigh = baseHigh + static_cast<float>(direction) * w;
    if (targetLow < 0) {
        targetLow = 0;
        targetHigh = w;
    }
    if (targetHigh > 1) {
        targetHigh = 1;
        targetLow = 1 - w;
    }
    snapDistance = kSnapShare * w;
    StartRangeAnimation();
}

void UIPartialEditor::ZoomStripWheel(float delta, int modifiers) {
    const float baseLow = animating ? targetLow : visibleLow;
    const float baseHigh = animating ? targetHigh : visibleHigh;
    const float w = baseHigh - baseLow;
    if (modifiers & kCtrl) {
        const float centre = (baseLow + baseHigh) / 2;
        const float half = delta >= 0 ? w / 4 : w;
        targetLow = std::max(centre - half, 0.0f);
        targetHigh = std::min(centre + half, 1.0f);
    } else {
        const float d = delta >= 0 ? w / 2 : -w / 2;
        targetLow = baseLow + d;
        targetHigh = baseHigh + d;
        if (targetLow < 0) {
            targetLow = 0;
            targetHigh = w;
        }
        if (targetHigh > 1) {
            targetHigh = 1;
            targetLow = 1 - w;
        }
    }
    if (!animating) snapDistance = kSnapShare * w;
    StartRangeAnimation();
}

void UIPartialEditor::StartRangeAnimation() {
    UIWindowBase* window = Window();
    if (window == nullptr) {
        // Nothing to animate on: land at once.
        visibleLow = targetLow;
        visibleHigh = targetHigh;
        Invalidate(false);
        return;
    }
    if (animating) return;  // the running animation heads for the new targets
    animating = true;
    animation_ = window->AddAnimation(0, animationStep_);
    if (animation_ == nullptr) animating = false;
}

void UIPartialEditor::StopRangeAnimation() {
    if (animation_ != nullptr && Window() != nullptr) Window()->RemoveAnimation(animation_);
    animation_ = nullptr;
    animating = false;
}

bool UIPartialEditor::StepRangeAnimation(int64_t) {
    Approach(visibleLow, targetLow, snapDistance);
    Approach(visibleHigh, targetHigh, snapDistance);
    InvalidateRect(Frame(), false, 1);
    animating = visibleLow != targetLow || visibleHigh != targetHigh;
    if (!animating) animation_ = nullptr;  // the window drops the record
    return animating;
}

void UIPartialEditor::WindowDetached() {
    StopRangeAnimation();
    UIElement::WindowDetached();
}
