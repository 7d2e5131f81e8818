// The slider's presses, drags, wheel and typed values.

#include <algorithm>
#include <cmath>

#include "base/messaging/EventLoop.h"
#include "base/messaging/PMessage.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

constexpr int kRightButton = 2;
constexpr int kShift = 0x1;
constexpr int kCtrl = 0x2;
constexpr int64_t kDragPoll = 20000;
// The right button drags this much slower than the pointer.
constexpr float kFineDrag = 0.02f;
// The numeric style the toolkit's number fields pass to the window's text field.
constexpr int kNumericField = 0x603;
constexpr float kFieldWidth = 64;

}  // namespace

// A press runs to its end in here: the routines below don't return until the buttons are up. The
// drag pumps messages, so another press can arrive meanwhile, and tracking_ turns it away.
void UISliderControl::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    if ((sliderFlags_ & kInert) != 0 || tracking_) return;
    tracking_ = true;
    const PRect f = Frame();
    // Positions count from one pixel inside the left edge: with left 10 and width 200, a press at
    // 111 gives x 100 and p 0.5.
    const float x = where.x - f.left - 1;
    const float p = std::clamp(x / f.Width(), 0.0f, 1.0f);
    if (!(where.x >= f.left && where.x < f.left + f.Width() && where.y >= f.top &&
          where.y < f.top + height_)) {
        tracking_ = false;
        return;
    }
    const UIElementWatcher self(this);
    if (rangeMode_) {
        PressRange(where, buttons, p);
    } else if (twoSided) {
        PressTwoSided(where, buttons, clicks, p);
    } else {
        PressOne(where, buttons, clicks, modifiers, p);
    }
    // Handlers called during the press may delete the slider, so the member is written only if it
    // still exists.
    if (self.Alive()) tracking_ = false;
}

// Calls step when the x coordinate changes, until no button is held. A press without movement
// never reaches step, so callers apply the press themselves. The slider may be gone on return, so
// they also check their own watcher.
void UISliderControl::DragLoop(PPoint press, int buttons, const std::function<void(float)>& step) {
    UIWindowBase* window = Window();
    const UIElementWatcher self(this);
    PPoint pointer = press;
    float lastX = press.x;
    int32_t held = buttons;
    while (held != 0) {
        if ((held & kRightButton) != 0) {
            // Scaled around the press point: pressed at 100 with the pointer at 150, the drag sees
            // 101.
            pointer = PPoint(press.x + (pointer.x - press.x) * kFineDrag,
                             press.y + (pointer.y - press.y) * kFineDrag);
        }
        if (pointer.x != lastX) {
            lastX = pointer.x;
            // Read again for each step, because messages pumped in between can move or resize the
            // slider.
            const PRect f = Frame();
            step(std::clamp((pointer.x - f.left - 1) / f.Width(), 0.0f, 1.0f));
            if (!self.Alive()) return;
        }
        PumpPendingMessages(window);
        WidgetLoopPause(window, kDragPoll);
        if (!self.Alive()) return;
        WidgetMouse(window, &pointer, &held);
    }
}

void UISliderControl::PressOne(PPoint where, int buttons, int clicks, int modifiers, float p) {
    // A double click returns before BeginGesture, so no gesture stays open while the text is
    // edited.
    if (clicks > 1) {
        OpenTextField(GetValue(), false);
        return;
    }
    const bool right = (buttons & kRightButton) != 0;
    const bool ctrl = (modifiers & kCtrl) != 0;
    if (right) {
        // The right button ignores where the press landed: Ctrl gives the upper end, otherwise it
        // is the default value's position or, without a default, the middle.
        p = ctrl ? 1.0f : hasDefault ? std::clamp(PositionOf(defaultValue), 0.0f, 1.0f) : 0.5f;
    } else if (ctrl) {
        p = 0;
    }
    const UIElementWatcher self(this);
    binding_.BeginGesture();
    position_ = p;
    Store(ValueAt(p), kValueSet);
    Tell(kValueSet, GetValue());
    // Leaving without EndGesture is right only here, where the slider is gone and binding_ with
    // it.
    if (!self.Alive()) return;
    Post({kValueSet, GetDisplayValue()});
    Redraw(true);
    DragLoop(where, buttons, [this, &self](float at) {
        position_ = at;
        Store(ValueAt(at), kValueDrag);
        Tell(kValueDrag, GetValue());
        if (!self.Alive()) return;
        Post({kValueDrag, GetDisplayValue()});
        Redraw(true);
    });
    if (!self.Alive()) return;
    binding_.EndGesture();
    TellRelease(kValueRelease, GetValue(), {kValueRelease, GetDisplayValue()});
}

// The second knob counts down from the right end: in a range of 0 to 100, position2_ 0.3 means
// value2_ 70. The knob is chosen once per press and stays the dragged one when it meets the other.
void UISliderControl::PressTwoSided(PPoint where, int buttons, int clicks, float p) {
    const float w = Frame().Width();
    const float x = where.x - Frame().left - 1;
    // The 0.001 lets coinciding knobs be pulled apart. With both at 0.5 on a width of 200, a press
    // at x 99 measures 0.8 against 1 and takes the first; at 101 it is 1.2 against 1 and takes the
    // second.
    const bool first = std::fabs((position_ - 0.001f) * w - x) <= std::fabs(position2_ * w - x);
    if (clicks > 1) {
        OpenTextField(first ? GetValue() : value2_, !first);
        return;
    }
    const float span = max_ - min_;
    // Each knob pushes the other along so that the two never take more than the range.
    auto apply = [this, first, span](float at) {
        if (first) {
            position_ = at;
            Store(ValueAt(at), kValueDrag);
            // In a range of 0 to 100 with value2_ 70, a first value of 50 exceeds the 30 left
            // over, so value2_ drops to 50 and the knobs meet.
            if (GetValue() > span - value2_) {
                position2_ = at;
                value2_ = span - GetValue();
            }
        } else {
            position2_ = at;
            value2_ = (1 - at) * span + min_;
            if (value2_ > span - GetValue()) {
                position_ = at;
                Store(span - value2_, kValueDrag);
            }
        }
    };
    DragEnd(where, buttons, p, !first, "value2", apply);
}

void UISliderControl::PressRange(PPoint where, int buttons, float p) {
    const float w = Frame().Width();
    const float x = where.x - Frame().left - 1;
    const bool high = std::fabs(position2_ * w - x) < std::fabs((position_ - 0.001f) * w - x);
    // The knobs keep the minimum distance, pushing the other one, and stay in the range.
    auto apply = [this, high](float at) {
        // The distance is in value units. At zero or below nothing is pushed here, and DragEnd
        // deals with knobs that cross.
        const float g = ValueAt(at), m = minimumDistance;
        if (high) {
            position2_ = at;
            value2_ = g;
            if (m > 0 && value2_ - GetValue() < m) {
                Store(value2_ - m, kValueDrag);
                position_ = PositionOf(GetValue());
                // The pushed low knob would leave the range, so the pair is set against the lower
                // end: with 0 to 100 and a distance of 10, the values become 0 and 10, the
                // positions 0 and 0.1.
                if (position_ < 0) {
                    Store(min_, kValueDrag);
                    position_ = 0;
                    value2_ = min_ + m;
                    position2_ = m / (max_ - min_);
                }
            }
        } else {
            position_ = at;
            Store(g, kValueDrag);
            if (m > 0 && value2_ - GetValue() < m) {
                value2_ = GetValue() + m;
                position2_ = PositionOf(value2_);
                if (position2_ > 1) {
                    value2_ = max_;
                    position2_ = 1;
                    Store(max_ - m, kValueDrag);
                    position_ = PositionOf(GetValue());
                }
            }
        }
    };
    DragEnd(where, buttons, p, high, "valuemax", apply);
}

// Runs press, drag and release for both two-knob modes; apply moves the knobs and reports nothing.
// In notifyMask, 1 lets the press be reported, 2 the drag steps and 4 the release. Values change
// and the slider repaints whatever the mask says.
void UISliderControl::DragEnd(PPoint where, int buttons, float p, bool dragsSecond,
                              const char* secondName, const std::function<void(float)>& apply) {
    // 0x80 in an action marks a report about the second value, and tellBoth picks the value to
    // send by that bit.
    const ui_action second = dragsSecond ? 0x80 : 0;
    const UIElementWatcher self(this);
    // Taken before apply(p), so a press that moves a knob without a drag still counts as a change
    // at release.
    const float startValue = GetValue(), startValue2 = value2_;
    auto tellBoth = [this](ui_action action) {
        Tell(action, (action & 0x80) != 0 ? value2_ : GetValue());
    };
    binding_.BeginGesture();
    apply(p);
    if ((notifyMask & 1) != 0) {
        tellBoth(kValueSet | second);
        if (!self.Alive()) return;
        Post({kValueSet, GetValue(), secondName, value2_});
    }
    Redraw(true);
    DragLoop(where, buttons, [&](float at) {
        apply(at);
        if ((notifyMask & 2) != 0) {
            tellBoth(kValueDrag | second);
            // This leaves just the step; DragLoop then finds the slider gone through its own
            // watcher and stops.
            if (!self.Alive()) return;
        }
        // A knob dragged past the other takes it along.
        if (position2_ < position_) {
            if (dragsSecond) {
                position_ = at;
                Store(ValueAt(at), kValueDrag);
            } else {
                position2_ = at;
                value2_ = ValueAt(at);
            }
            if ((notifyMask & 2) != 0) {
                tellBoth(dragsSecond ? 0 : 0x80);
                if (!self.Alive()) return;
            }
        }
        if ((notifyMask & 2) != 0) Post({kValueDrag, GetValue(), secondName, value2_});
        Redraw(true);
    });
    if (!self.Alive()) return;
    // Comes before the checks below, so the gesture is closed even when no release is reported.
    binding_.EndGesture();
    const bool changed = GetValue() != startValue || value2_ != startValue2 ||
                         (sliderFlags_ & kAlwaysReportRelease) != 0;
    if (!changed || (notifyMask & 4) == 0) return;
    TellRelease(kValueRelease | second, dragsSecond ? value2_ : GetValue(),
                {kValueRelease, GetValue(), secondName, value2_});
}

void UISliderControl::MouseWheel(PPoint, float amount, int modifiers) {
    if ((sliderFlags_ & kInert) != 0) return;
    // An amount of 30 moves the knob by a tenth of the track, or by 0.0075 with Shift.
    const float step = (modifiers & kShift) != 0 ? amount * 0.00025f : amount * 0.0033333334f;
    position_ = amount >= 0 ? std::min(position_ + step, 1.0f) : std::max(position_ + step, 0.0f);
    Store(ValueAt(position_), kValueSet);
    Invalidate(false);
    const UIElementWatcher self(this);
    Tell(kValueSet, GetValue());
    if (!self.Alive()) return;
    Post({kValueRelease, GetDisplayValue()});
    Invalidate(false);
}

void UISliderControl::OpenTextField(float value, bool second) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const PRect f = Frame();
    InvalidateRect(PRect(f.left - 1, f.top - 1, f.right + 1, f.bottom + 1), false, 0);
    PString text;
    if (formatter_ && !second) {
        text = formatter_(value);
    } else {
        FormatSliderValue(text, valueFormat_.String(), value);
    }
    const PRect inset(f.left + 2, f.top + 2, f.right - 2, f.bottom - 2);
    // Centred on a whole pixel: a frame from 0 to 104 has an inset of 2 to 102 and a field from 20
    // to 84.
    const float left = std::floor(inset.left + (inset.Width() - kFieldWidth) / 2);
    const PRect box(left, inset.top, left + kFieldWidth, inset.bottom);
    const bool twoValues = twoSided;
    const UIElementWatcher watcher(this);
    // The field closes later than the press, on whichever thread closes it: by then the
    // slider may have left the window.
    window->BeginTextEditing(
        box, text.String(),
        [watcher, window, twoValues, second](const PString& typed, bool accepted) {
            // Cancelled or empty input changes nothing. The lock comes before the lookup, so the
            // check and the use of the slider fall under the same lock, which TypedValue gives
            // back.
            if (!accepted || typed.IsEmpty() || !window->LockWindow()) return;
            auto* slider = static_cast<UISliderControl*>(watcher.Get());
            if (slider == nullptr || !window->ContainsElement(slider)) {
                window->UnlockWindow();
                return;
            }
            slider->TypedValue(window, typed, twoValues, second);
        },
        {}, false, nullptr, true, kNumericField);
}

// With the window locked; unlocks it before the reports.
void UISliderControl::TypedValue(UIWindowBase* window, const PString& text, bool twoValues,
                                 bool second) {
    // Parsing follows the way OpenTextField wrote the text: the second value goes through
    // valueFormat_ and never through the custom formatter.
    const float number =
        Clamp(second ? ParseSliderValue(text.String(), valueFormat_.String()) : ParseTyped(text));
    const UIElementWatcher self(this);
    if (!twoValues) {
        Store(number, kValueSet);
        position_ = PositionOf(GetValue());
        Invalidate(false);
        window->UnlockWindow();
        Tell(kValueSet, GetValue());
        if (!self.Alive()) return;
        Post({kValueSet, GetDisplayValue()});
    } else if (!second) {
        Store(number, kValueSet);
        position_ = PositionOf(GetValue());
        Invalidate(false);
        window->UnlockWindow();
        Tell(kValueSet, GetValue());
    } else {
        const bool changed = number != value2_;
        if (changed) {
            value2_ = number;
            // Reverses the mapping in PressTwoSided: 70 in a range of 0 to 100 lands at 0.3. An
            // empty range would divide by zero, so it gets the end position.
            position2_ = max_ == min_ ? 1.0f : (max_ - value2_) / (max_ - min_);
            Invalidate(false);
        }
        window->UnlockWindow();
        if (changed) Tell(kValueSet | 0x80, value2_);
    }
    if (self.Alive()) Invalidate(false);
}
