/*
 * Turns presses, drags, wheel turns and typed text into a slider's value and sizes the control for
 * either orientation. Knob positions run from 0 to 1; mouse input goes through MoveKnobTo, which
 * converts a position to a value, snaps and stores it, then pulls the knob onto the step. The
 * handler is told after the store and may destroy the slider, so code that goes on using the
 * object holds a UIElementWatcher and checks it first. A horizontal slider in range mode leaves
 * its presses to the base class.
 */
#include "ui/controls/sliders/UISliderControl2.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/sliders/SliderFormats.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr int kShift = 0x1;
constexpr int kCtrl = 0x2;
constexpr int kRightButton = 2;
constexpr float kFineDrag = 0.001f;

}  // namespace

UISliderControl2::UISliderControl2(const char* name, const char* format, float min, float max,
                                   const char* minLabel, const char* maxLabel, uint32_t sliderFlags)
    : UISliderControl(name, format, min, max, minLabel, maxLabel, sliderFlags) {
    // ComputeOwnSize reads length_ for the preferred size, so the base's width is copied first.
    length_ = width_;
    rangeMode_ = (sliderFlags & kRange) != 0;
    ComputeOwnSize();
}

UISliderControl2::~UISliderControl2() = default;

void UISliderControl2::Report(ui_action action) {
    if (handler_) TellHandler(action);
}

float UISliderControl2::Snapped(float value) const {
    const float span = max_ - min_;
    if (valueStep <= 0 || span == 0 || std::isnan(value)) return value;
    // Whole steps from the minimum towards the maximum, but never past it: with 0..10 in
    // steps of 4 the right end is 8, not 12.
    const float direction = span > 0 ? 1.0f : -1.0f;
    // The 1e-4 keeps a quotient that rounds to just under a whole number from losing its last
    // step.
    const float steps = std::floor(std::fabs(span) / valueStep + 1e-4f);
    // The added half makes the floor pick the nearest step: in 0..10 by 4, 9 gives 2.75, so 2
    // steps and 8. On a range from 10 down to 0, 3 gives 2.25 and becomes 10 - 8 = 2.
    const float n =
        std::clamp(std::floor((value - min_) * direction / valueStep + 0.5f), 0.0f, steps);
    return min_ + direction * n * valueStep;
}

void UISliderControl2::MoveKnobTo(float position) {
    position_ = position;
    const float value = Snapped(ValueAt(position));
    Store(value, kValueSet);
    if (valueStep > 0) position_ = PositionOf(value);
}

// Mode 3 moves the knob silently, 1 moves it and reports, and 0 or 2 reports while the knob stays
// put.
void UISliderControl2::SetValue(float value, int32_t mode) {
    Store(Clamp(value), kValueSet);
    if ((mode & 1) != 0) position_ = PositionOf(GetValue());
    if (mode != 3) {
        const UIElementWatcher self(this);
        Report(kValueSet);
        if (!self.Alive()) return;
    }
    Invalidate(false);
}

void UISliderControl2::SetValue2(float value, int32_t mode) {
    sliderFlags_ |= kRange;
    rangeMode_ = true;
    value = Clamp(value);
    // Range mode is already on here, so even an unchanged value switches it, but without a report
    // or a redraw.
    if (value == value2_) return;
    value2_ = value;
    if ((mode & 1) != 0) position2_ = PositionOf(value2_);
    if (mode != 3) {
        const UIElementWatcher self(this);
        Report(kValueSet);
        if (!self.Alive()) return;
    }
    Invalidate(false);
}

void UISliderControl2::SetValues(float low, float high) {
    sliderFlags_ |= kRange;
    rangeMode_ = true;
    UISliderControl::SetValues(low, high);
}

void UISliderControl2::SetPosition(float position) {
    MoveKnobTo(position);
    Invalidate(false);
}

void UISliderControl2::SetLength(float length) {
    length_ = length;
    ComputeOwnSize();
}

void UISliderControl2::SetThickness(float thickness) {
    thickness_ = thickness;
    thicknessFixed_ = true;
    ComputeOwnSize();
}

void UISliderControl2::ComputeOwnSize() {
    if (!thicknessFixed_) {
        float offset = 0;
        thickness_ = PFontEngine::Instance()->LineHeight(&offset);
        textY_ = offset;
        labelY_ =
            std::floor((thickness_ - PFontEngine::Instance()->TextHeight(labelText_->Font())) / 2);
    }
    // The range mode's presses are the slider's, which measure the track by its height.
    height_ = thickness_;
    // Equal lower and upper limits across the slider pin it to its thickness; the limits along it
    // stay as they were.
    if (IsVertical()) {
        SetPreferredSize(thickness_, length_);
        SetCurrentLimits(thickness_, thickness_, MinH(), MaxH());
    } else {
        SetPreferredSize(length_, thickness_);
        SetCurrentLimits(MinW(), MaxW(), thickness_, thickness_);
    }
    ApplyLayoutRules();
}

void UISliderControl2::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    if ((sliderFlags_ & kInert) != 0 || tracking_) return;
    const bool vertical = IsVertical();
    if (rangeMode_ && !vertical) {
        UISliderControl::MouseDown(where, buttons, clicks, modifiers);
        return;
    }
    const PRect f = Frame();
    const float across = thickness_, along = vertical ? f.Height() : f.Width();
    const float extentX = vertical ? across : along, extentY = vertical ? along : across;
    // Passing this test also means along is above zero, which the divisions below need.
    if (!(where.x >= f.left && where.x < f.left + extentX && where.y >= f.top &&
          where.y < f.top + extentY))
        return;
    UIWindowBase* window = Window();
    if (clicks > 1) {
        OpenTextField(GetValue(), false);
        return;
    }
    tracking_ = true;
    const UIElementWatcher self(this);
    const float startValue = GetValue();
    const bool fine = (modifiers & kShift) != 0;
    if (!fine) {
        // A vertical slider grows upwards: with top 10 and length 200, a press at y 60 gives (210
        // - 60) / 200 = 0.75.
        float p = vertical ? (f.top + along - where.y) / along : (where.x - f.left) / along;
        if ((modifiers & kCtrl) != 0)
            p = (buttons & kRightButton) != 0 ? 1.0f : 0.0f;
        else if (buttons == kRightButton)
            p = 0.5f;
        else
            p = std::clamp(p, 0.0f, 1.0f);
        MoveKnobTo(p);
        Report(kValueSet);
        if (!self.Alive()) return;
        Redraw(true);
    }
    const float pressPosition = position_;
    if (window != nullptr) {
        // The callback holds locals by reference and the release is handled right below, so this
        // relies on TrackMouse returning after the drag has ended.
        window->TrackMouse(
            [&](PPoint at) {
                if (!self.Alive()) return;
                const PRect now = Frame();
                float p;
                // Measured from the press, not from the last event: MoveKnobTo snaps position_,
                // which would swallow small increments. 100 pixels move the knob by 0.1.
                if (fine)
                    p = pressPosition + (vertical ? where.y - at.y : at.x - where.x) * kFineDrag;
                else
                    p = vertical ? (now.top + now.Height() - at.y) / along
                                 : (at.x - now.left) / along;
                MoveKnobTo(std::clamp(p, 0.0f, 1.0f));
                Report(kValueDrag);
                if (!self.Alive()) return;
                Redraw(true);
            },
            true);
    }
    if (!self.Alive()) return;
    tracking_ = false;
    if (GetValue() != startValue || (sliderFlags_ & kAlwaysReportRelease) != 0)
        Report(kValueRelease);
}

void UISliderControl2::TypedValue(UIWindowBase* window, const PString& text, bool, bool) {
    const float number = Clamp(ParseSliderValue(text.String(), valueFormat_.String()));
    // Typed values are kept as typed; the next drag snaps again.
    Store(number, kValueSet);
    position_ = PositionOf(GetValue());
    Invalidate(false);
    window->UnlockWindow();
    // Reported last: nothing afterwards touches the slider, so no watcher is needed.
    Report(kValueRelease);
}

void UISliderControl2::MouseWheel(PPoint, float amount, int modifiers) {
    if ((sliderFlags_ & kInert) != 0) return;
    float p;
    if (valueStep > 0) {
        // One step per event whatever the amount, zero counting as up. From a typed 3 in 0..10 by
        // 4, the sum 7 is snapped to 8 by SetPosition.
        p = PositionOf(Clamp(GetValue()) + (amount >= 0 ? valueStep : -valueStep));
    } else {
        // An amount of 30 moves the knob by 0.1, or by 0.0075 with Shift.
        p = position_ + ((modifiers & kShift) != 0 ? amount * 0.00025f : amount / 300.0f);
    }
    SetPosition(std::clamp(p, 0.0f, 1.0f));
    Report(kValueDrag);
}
