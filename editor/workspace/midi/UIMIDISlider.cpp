// The MIDI parameter slider: its scale, its edits and its notices.

#include "editor/workspace/midi/UIMIDISlider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "base/threads/SystemTime.h"
#include "editor/context/AsyncJob.h"
#include "editor/context/EditorSettings.h"
#include "editor/workspace/ParameterBinding.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/input/InputState.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr int32_t kAsyncPriority = 10;
// How often the wheel job looks at the window's clock.
constexpr int64_t kWheelPoll = 20000;
constexpr int kTextEntryFlags = 0x603;

// The power scales, by the whole format.
float ExponentOfFormat(const PString& format) {
    // The whole format string must match an entry: "%.3Lf" gives 2, while the same specifier with
    // anything before or after it falls through to 1.
    struct Scale {
        const char* format;
        float exponent;
    };
    static constexpr Scale kScales[] = {{"%.3Lf", 2}, {"%.3Mf", 3}, {"%.3Nf", 4},
                                        {"%.ALf", 2}, {"%.AMf", 3}, {"%.ANf", 4}};
    for (const Scale& s : kScales)
        if (std::strcmp(format.String(), s.format) == 0) return s.exponent;
    // An exponent of 1 means a linear scale: ValueToPosition and PositionToValue take their power
    // branch above 1.
    return 1;
}

}  // namespace

// Where a notice from another thread sends its redraw: the slider's window while it is
// attached. Shared with the redraws queued in the window, which find it emptied once the
// slider left.
struct UIMIDISlider::Route {
    // Guards the window pointer, which attaching and detaching write on the window's side while
    // notices read it from other threads.
    std::mutex lock;
    UIWindowBase* window = nullptr;
    UIElementWatcher slider;
    // Set while a redraw is queued, so that a burst of notices from a moving controller puts one
    // job in the window's queue instead of one each.
    std::atomic<bool> posted{false};

    void Post(const std::shared_ptr<Route>& self) {
        if (posted.exchange(true)) return;
        std::lock_guard<std::mutex> hold(lock);
        if (window == nullptr) {
            // Nothing was queued, so the flag is taken back; left set, it would block every later
            // notice, even after the slider is attached to a window.
            posted.store(false);
            return;
        }
        UIWindowBase* target = window;
        // The job captures the shared Route and not the slider, which may be destroyed before the
        // window gets round to running it.
        target->PostLambda([self, target] {
            // Cleared before the redraw, so that a notice arriving from here on queues another one
            // and its value is not missed.
            self->posted.store(false);
            if (!target->LockWindow()) return;
            bool attached;
            {
                std::lock_guard<std::mutex> hold(self->lock);
                // The slider may have left or moved to another window while the job was queued;
                // the redraw goes ahead if the window is still the one it was posted to.
                attached = self->window == target;
            }
            if (attached) self->slider.Visit([](UIElement* e) { e->Invalidate(false); });
            target->UnlockWindow();
        });
    }
};

UIMIDISlider::UIMIDISlider(MIDIParameter& parameter, bool subscribe)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_SHOW_HELP_TEXT | UI_WILL_DRAW, 1, 64000, 1,
                64000, 0, 0),
      parameter_(&parameter),
      binding_(BindParameter(parameter)),
      exponent_(ExponentOfFormat(parameter.format)),
      route_(std::make_shared<Route>()) {
    route_->slider.Reset(this);
    // Kept: the processor's queue, which leads to the engine, changes while windows draw.
    manager_ = parameter.GetSoundManager();
    roster_ = manager_ != nullptr ? manager_->GetParameterRoster() : nullptr;
    // An owner that passes false forwards the notices itself, as UIMIDIParameter does with its own
    // subscription that calls InvalidateCurrentValue.
    if (subscribe && roster_ != nullptr) {
        roster_->Subscribe(
            this, ~0u, [this](Publisher*, uint32_t, void*, int32_t) { InvalidateCurrentValue(); });
        subscribed_ = true;
    }
}

// Unsubscribing comes first so that no new notice starts, then the route is emptied; a redraw
// still queued shares the route and finds no window in it.
UIMIDISlider::~UIMIDISlider() {
    if (subscribed_) roster_->Unsubscribe(this);
    std::lock_guard<std::mutex> hold(route_->lock);
    route_->window = nullptr;
}

void UIMIDISlider::WindowAttached(UIWindowBase* window) {
    UIElement::WindowAttached(window);
    std::lock_guard<std::mutex> hold(route_->lock);
    route_->window = window;
}

void UIMIDISlider::WindowDetached() {
    {
        // Emptied before the base class detaches, in its own block so that the route's lock is not
        // held while UIElement does its part.
        std::lock_guard<std::mutex> hold(route_->lock);
        route_->window = nullptr;
    }
    UIElement::WindowDetached();
}

void UIMIDISlider::InvalidateCurrentValue() {
    // Marked stale before a redraw is asked for, so that the redraw finds the flag down and does
    // not settle for the old value and text.
    currentValid_.store(false);
    UIWindowBase* window;
    {
        std::lock_guard<std::mutex> hold(route_->lock);
        window = route_->window;
    }
    // Under the window lock the frame is ours to read; elsewhere the window redraws it.
    if (window != nullptr && window->IsLockedByCaller()) {
        Invalidate(false);
    } else {
        route_->Post(route_);
    }
}

// A parameter may run backwards, with min above max, but std::clamp needs its bounds in order. For
// min 127 and max 0, a value of 130 becomes 127.
float UIMIDISlider::ClampToRange(float value) const {
    const float low = std::min(parameter_->min, parameter_->max);
    const float high = std::max(parameter_->min, parameter_->max);
    return std::clamp(value, low, high);
}

// The power scale starts at 0 and ignores min: position = (value / max)^(1 / exponent). With
// exponent 2 and max 4, the value 1 sits at 0.5. The linear branch is not clamped, so a value
// outside the range gives a position outside 0 to 1.
float UIMIDISlider::ValueToPosition(float value) const {
    const float min = parameter_->min, max = parameter_->max;
    if (exponent_ > 1) {
        if (max <= 0) return 0;
        return std::clamp(std::pow(std::max(value, 0.0f) / max, 1 / exponent_), 0.0f, 1.0f);
    }
    return max == min ? 0 : (value - min) / (max - min);
}

// The inverse of ValueToPosition: with exponent 2 and max 4, position 0.5 gives (2 * 0.5)^2 = 1.
// The linear branch also serves a reversed range: min 10 and max 0 give 7.5 at position 0.25.
float UIMIDISlider::PositionToValue(float position) const {
    const float min = parameter_->min, max = parameter_->max;
    position = std::clamp(position, 0.0f, 1.0f);
    if (exponent_ > 1) {
        if (max <= 0) return 0;
        return std::pow(std::pow(max, 1 / exponent_) * position, exponent_);
    }
    return min + (max - min) * position;
}

// The track is inset by one unit on each side. For a frame from 10 to 112, x = 61 gives (61 - 11)
// / 100 = 0.5. An x beyond the frame ends at a bound, because PositionToValue clamps.
float UIMIDISlider::ValueAtX(float x) const {
    const PRect f = Frame();
    const float width = f.Width() - 2;
    return PositionToValue(width > 0 ? (x - (f.left + 1)) / width : 0);
}

bool UIMIDISlider::Replaced() const {
    int32_t index = 0;
    return parameter_->FindReplacingController(&index);
}

// Drags, wheel steps, typed values and the reset to 0 all end here, so the clamping, the redraw
// and the owner's notice are the same for each.
void UIMIDISlider::Store(float value) {
    // A mode may have moved the parameter's range since the binding took it.
    UIValueRange range = binding_.Range();
    if (range.min != parameter_->min || range.max != parameter_->max) {
        range.min = parameter_->min;
        range.max = parameter_->max;
        binding_.SetRange(range);
    }
    binding_.Set(ClampToRange(value));
    Invalidate(false);
    // Last, because the handler is the owner's code and may destroy the slider; no member is
    // touched after it, and Drag checks its watcher when Store returns.
    if (changeHandler_) changeHandler_(this);
}

PString UIMIDISlider::TextOf(float value) const {
    PString text("[m]");
    text += parameter_->format.FormatValue(value, 0);
    if (!parameter_->unit.IsEmpty()) {
        text += " [n]";
        text += parameter_->unit;
        text += "[/n]";
    }
    text += "[/m]";
    return text;
}

// Reads the value as the controllers currently leave it, for the shown note, and keeps it with its
// text until currentValid_ is cleared again.
void UIMIDISlider::RefreshCurrent() {
    current_ = parameter_->GetCurrentValue(manager_, ShownNote(manager_));
    label_ = TextOf(current_);
    currentValid_.store(true);
}

// Four line heights wide and one high: 64 by 16 when there is no font engine. LineHeight also
// fills textOffset_.
void UIMIDISlider::ComputeOwnSize() {
    PFontEngine* fonts = PFontEngine::Instance();
    const float h = fonts != nullptr ? fonts->LineHeight(&textOffset_) : 16;
    SetPreferredSize(4 * h, h);
    SetCurrentLimits(4 * h, 4 * h, h, h);
    ApplyLayoutRules();
}

void UIMIDISlider::UpdateHelpText(PPoint) {
    const char* name = parameter_->name.String();
    PString text;
    // A replaced parameter refuses edits, so its text speaks of the current value alone and leaves
    // out the Shift hints.
    if (Replaced()) {
        text = PString::Format("Current value of '[b]%s[/b]'\ndetermined by MIDI CC's\n\n", name);
        text += parameter_->description;
    } else {
        text = parameter_->HasControllers()
                   ? PString::Format(
                         "Initial and current value of '[b]%s[/b]'\n(Current value "
                         "is determined by MIDI CC's)\n\n",
                         name)
                   : PString::Format("Value of '[b]%s[/b]'\n(Independent of MIDI CC's)\n\n", name);
        text += parameter_->description;
        text += "\n\nUse left Shift for fine control,\nor right Shift for even finer control.";
    }
    SetHelpTextString(text);
}

void UIMIDISlider::Refuse() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const layer_id bubble = window->OpenBubble(
        Frame().CenterTop(), 3, PString("Cannot set (dependent on MIDI CC's or automation)"),
        nullptr, 0, nullptr);
    window->AnimateLayer(bubble, kRefusalBubbleTime, false, 1.0f, 1.0f, false, false, PRect(),
                         PRect(), true, true, false);
}

void UIMIDISlider::MouseDown(PPoint where, int buttons, int clicks, int) {
    // Tested before the buttons, so that a drag, a reset and a typed entry are all refused while a
    // controller replaces the value.
    if (Replaced()) {
        Refuse();
        return;
    }
    if (buttons == 2) {
        // 0 within the range: the bound nearest to it when the range leaves 0 out.
        Store(0);
    } else if (buttons == 1 && clicks < 2) {
        Drag(where);
    } else {
        BeginTypedEntry();
    }
}

// Runs for the whole gesture, since TrackMouse returns when the tracking is over. Each Store calls
// the owner's handler, which may destroy the slider, hence the watcher checked after every step
// that can run it.
void UIMIDISlider::Drag(PPoint where) {
    UIWindowBase* window = Window();
    const UIElementWatcher self(this);
    layer_id bubble = 0;
    if (window != nullptr && parameter_->HasControllers())
        bubble = window->OpenBubble(Frame().CenterTop(), 3, PString("Setting initial value"),
                                    nullptr, 0, nullptr);
    bool fine = (GetModifierKeys() & UI_MOD_SHIFT) != 0;
    binding_.BeginGesture();
    // With Shift already down the value does not jump to the pointer: the drag then moves it
    // relative to where it stood.
    if (!fine) Store(ValueAtX(where.x));
    if (!self.Alive()) return;
    showingBase_ = true;
    Invalidate(false);
    if (window != nullptr) {
        window->SetInModalLoop(true);
        // Read after the first Store, so relative movement starts from the clamped value now in
        // the parameter.
        float anchorX = where.x, anchorValue = parameter_->GetValue();
        bool anchorSet = false;
        window->TrackMouse(
            [&](PPoint at) {
                if (!self.Alive()) return;
                const uint32_t keys = GetModifierKeys();
                const bool shift = (keys & UI_MOD_SHIFT) != 0;
                const bool precision = EditorSettings::midiSliderPrecisionMode != 0;
                // Shift pressed in mid-drag takes a new anchor at this point; with the old one the
                // value would leap by the distance already covered.
                if (!fine && shift) {
                    fine = true;
                    anchorX = at.x;
                    anchorValue = parameter_->GetValue();
                } else if (!fine && precision && !anchorSet) {
                    anchorX = at.x;
                    anchorValue = parameter_->GetValue();
                    anchorSet = true;
                } else if (fine && !shift) {
                    fine = false;
                }
                float value;
                if (fine || precision) {
                    // Relative movement is linear in the value, even on a power scale. For a range
                    // of 0 to 100 and a width of 200, moving 20 units changes the value by 0.5
                    // with left Shift, 0.01 with right Shift and 1 in precision mode alone.
                    const float factor =
                        (keys & UI_MOD_RIGHT_SHIFT) != 0 ? 0.001f : (shift ? 0.05f : 0.1f);
                    const float width = std::max(Frame().Width() - 2, 1.0f);
                    value = anchorValue +
                            (parameter_->max - parameter_->min) * factor * (at.x - anchorX) / width;
                } else {
                    value = ValueAtX(at.x);
                }
                Store(value);
            },
            true);
        if (self.Alive()) window->SetInModalLoop(false);
    }
    if (!self.Alive()) return;
    binding_.EndGesture();
    showingBase_ = false;
    // The base value has moved, so the cached current value and its text have to be worked out
    // again.
    currentValid_.store(false);
    Invalidate(false);
    if (bubble != 0 && window != nullptr) window->CloseLayer(bubble, true, true);
}

void UIMIDISlider::BeginTypedEntry() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const PRect f = Frame();
    InvalidateRect(PRect(f.left - 1, f.top - 1, f.right + 1, f.bottom + 1), false, 0);
    // The entry starts from the base value, the one typing changes, and not from the current value
    // that controllers may have shifted.
    const PString text = parameter_->format.FormatValue(parameter_->GetValue(), 0);
    const UIElementWatcher watcher(this);
    // The entry ends later, on whichever thread ends it: by then the slider may be gone.
    window->BeginTextEditing(
        PRect(f.left + 2, f.top + 2, f.right - 2, f.bottom - 2), text.String(),
        [watcher, window](const PString& typed, bool accepted) {
            if (!window->LockWindow()) return;
            UIElement* slider = watcher.Get();
            // Being alive is not enough: the slider may have been taken out of this window, whose
            // lock is the one held here.
            if (slider != nullptr && window->ContainsElement(slider))
                static_cast<UIMIDISlider*>(slider)->TypedEntryDone(typed, accepted);
            window->UnlockWindow();
        },
        {}, false, nullptr, true, kTextEntryFlags);
}

void UIMIDISlider::TypedEntryDone(const PString& text, bool accepted) {
    float value = 0;
    // Clamped as a drag is; a text without a number leaves the value as it was.
    if (accepted && ReadParameterValue(*parameter_, text.String(), &value)) Store(value);
    currentValid_.store(false);
    Invalidate(false);
}

void UIMIDISlider::MouseWheel(PPoint, float delta, int modifiers) {
    if (Replaced()) return;
    if (!wheelActive_) StartWheelDisplay();
    showingBase_ = true;
    const bool shift = (modifiers & UI_MOD_SHIFT) != 0;
    const float coarse = parameter_->coarseStep;
    // The grid the value snaps to before the step: the coarse step, or a tenth of it with Shift.
    const float d = shift ? coarse * 0.1f : coarse;
    float v = parameter_->GetValue();
    // A zero step would make fmod return NaN, so the value then stays unsnapped.
    if (d > 0) {
        // To a multiple of d, halves away from zero.
        float r = std::fmod(std::fabs(v), d);
        // With d = 1, 2.6 leaves 0.6, which becomes -0.4, and the value snaps to 3; -2.6 snaps to
        // -3 by the same remainder, and 2.4 goes to 2.
        if (r >= d / 2) r -= d;
        v = v >= 0 ? v - r : r - std::fabs(v);
    }
    // Shift divides the step by ten if the coarse step is larger than the parameter's own step;
    // otherwise a notch still moves by the full coarse step.
    const float step = shift && coarse > parameter_->step ? coarse * 0.1f : coarse;
    Store(delta >= 0 ? v + step : v - step);
}

void UIMIDISlider::StartWheelDisplay() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    wheelActive_ = true;
    // Fixed at the first notch: while wheelActive_ is set MouseWheel does not come back here, so
    // later notches do not extend the time.
    const int64_t due = window->Now() + kWheelDisplayTime;
    const UIWindowWatcher windowWatcher(window);
    const UIElementWatcher sliderWatcher(this);
    // The window's clock decides when the time is up, so that a test's clock can run it.
    const bool started = StartAsyncJob(
        [windowWatcher, sliderWatcher, due] {
            for (bool waiting = true; waiting;) {
                SleepMicroseconds(kWheelPoll);
                // Each round ends the loop unless the window is still there, has not quit and its
                // clock has not reached the due time.
                waiting = false;
                const bool windowAlive = windowWatcher.Visit([&](UIWindowBase* w) {
                    if (w->Now() < due && !w->HasQuit()) {
                        waiting = true;
                        return;
                    }
                    if (!w->LockWindow()) return;
                    sliderWatcher.Visit([w](UIElement* e) {
                        if (!w->ContainsElement(e)) return;
                        auto* slider = static_cast<UIMIDISlider*>(e);
                        // Checked under the window lock, which also guards the change back from
                        // the base value to the current one.
                        if (!slider->wheelActive_) return;
                        slider->wheelActive_ = false;
                        slider->showingBase_ = false;
                        slider->Invalidate(false);
                    });
                    w->UnlockWindow();
                });
                if (!windowAlive) return;
            }
        },
        kAsyncPriority);
    // Without the job nothing would clear the flag, and no later notch could start the display
    // again.
    if (!started) wheelActive_ = false;
}
