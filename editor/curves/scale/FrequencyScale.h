#pragma once
// FrequencyScale: the horizontal ruler under (or over) a spectrum-like editor. It draws
// the ticks and labels of its axis kind, shows the visible part of the axis as a zoom bar
// whose ends and body can be dragged, scrolls and zooms with the wheel (animated on the
// window's animation thread), switches the axis kind or sets the axis maximum on a right
// click, and tells its editor about every change through FrequencyScaleTarget, so that
// both always show the same part of the axis.
//
// The creating panel sets the option fields directly after construction. Everything runs
// on the window's threads under its lock; the animation step touches only the visible
// range, the animation state and the target's visible range.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/curves/scale/FrequencyScaleKind.h"
#include "editor/curves/scale/ScaleTicks.h"
#include "ui/core/element/UIElement.h"

class PTextLayout;
struct UIAnimation;

class FrequencyScale : public UIElement {
public:
    // Does not call the target.
    FrequencyScale(float maximum, FrequencyScaleKind kind, FrequencyScaleTarget* target);
    ~FrequencyScale() override;
    FrequencyScale(const FrequencyScale&) = delete;
    FrequencyScale& operator=(const FrequencyScale&) = delete;

    // Store, invalidate and tell the target.
    void SetVisibleLow(float low);
    void SetVisibleHigh(float high);
    // Immediate redraws the frame at once; panels call it with 0 and 1 after changing the
    // maximum.
    void SetVisibleRange(float low, float high, bool immediate);

    // The ticks and labels of an axis into the frame (clipped to it); a fill colour other
    // than 0 fills the frame first.
    // The ticks of that axis in the frame with the labels it shows (those that fit whole and
    // apart); every tick without a label when there is no label to measure them with.
    static std::vector<ScaleTick> ShownTicks(PRect frame, FrequencyScaleKind kind, float maximum,
                                             float low, float high, PTextLayout* label);
    static void DrawTicksAndLabels(PBufferWindow* buffer, PRect frame, FrequencyScaleKind kind,
                                   float maximum, uint32_t fillColour, uint32_t textColour,
                                   float low, float high, PTextLayout* label);

    // One step of the scroll animation: both ends move a fifth of the way to their targets
    // (snapping within snapDistance); false once both have arrived.
    bool StepRangeAnimation(uint64_t elapsed);
    // What the harmonic-count dialog does with a new count (below 1 counts as 10).
    void ApplyHarmonicCount(int32_t count);
    // What the duration dialog does with a duration in milliseconds.
    void ApplyDuration(float milliseconds);

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;
    void UpdateHelpText(PPoint where) override;
    void WindowDetached() override;

    // Options, set by the creator after construction.
    bool allowKindSwitch = true;
    bool allowMaxEdit = false;
    bool allowDurationEdit = false;
    // A creator that changes the kind directly also calls the target's SetScaleKind.
    FrequencyScaleKind kind;
    FrequencyScaleTarget* target;
    float maximum;
    bool zoomable = false;
    float low = 0;
    float high = 1;
    // When set, the harmonic-count dialog also writes the count here (not owned).
    int32_t* harmonicCountOut = nullptr;

    // The animation's state, for the window's animation service.
    bool Animating() const { return animating_; }
    float TargetLow() const { return targetLow_; }
    float TargetHigh() const { return targetHigh_; }
    int32_t CursorState() const { return cursorState_; }

private:
    // Pixel positions of the zoom bar's ends, relative to the left edge.
    float LowEndPixel() const;
    float HighEndPixel() const;
    bool ShowsZoomBar() const { return zoomable && !IsLogScaleKind(kind); }
    // 1 on the low end, 2 on the high end, 0 elsewhere.
    int EndAt(PPoint where) const;
    void SwitchKind(PPoint where);
    void OpenHarmonicCountDialog(PPoint where);
    void OpenDurationDialog(PPoint where);
    // Opens the selector under its label in a bubble below the point.
    void OpenValueBubble(UIWindowBase* window, PPoint where, const char* label,
                         UIElement* selector);
    void ZoomBarPress(PPoint where, int clicks, int modifiers);
    void ResetRange();
    void PageScroll(int direction);
    // Animates from the current range (or the running animation's targets) to the targets.
    void StartAnimation();
    void SetLowFromDrag(float value);
    void SetHighFromDrag(float value);

    std::unique_ptr<PTextLayout> label_;
    std::function<bool(int64_t)> animationStep_;
    bool animating_ = false;
    float targetLow_ = 0;
    float targetHigh_ = 0;
    float snapDistance_ = 0;
    UIAnimation* animation_ = nullptr;
    int32_t cursorState_ = -1;
};
