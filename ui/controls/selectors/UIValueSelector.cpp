/*
 * Turns arrows, wheel, drags, typed text and menu choices into the value of a numeric field. Input
 * ends in SetValue, which fits the number to step and range, writes it through the binding and
 * shows its text; the input code then reports to the owner's handlers. A handler may delete the
 * selector, so code that goes on after one holds a UIElementWatcher and asks it before touching a
 * member. The range has to be set before the value, since fitting uses the ends and step in force
 * at that moment.
 */
#include "ui/controls/selectors/UIValueSelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <type_traits>

#include "base/attributes/DataItem.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/UIPopUp.h"

namespace {

constexpr int kShift = 0x1;
// In microseconds, as Pause takes it: 50 ms.
constexpr int64_t kWheelPause = 50000;

// Truncated toward zero and held within int32.
int32_t TruncatedInt(double value) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    // The ends are tested before the cast because converting a double outside int32 is undefined;
    // 3e9 becomes 2147483647.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

template <typename T>
T FromDouble(double value) {
    // Integers drop the fraction and saturate, so 2.9 gives 2; floats are merely narrowed.
    if constexpr (std::is_integral_v<T>)
        return TruncatedInt(value);
    else
        return static_cast<T>(value);
}

// The percent forms show the value times 100, and drags move in those units.
bool ShowsPercent(const PString& format) {
    for (const char* form : {"%.3p", "%.2p", "%.1p", "%.0p"}) {
        if (format.Contains(form)) return true;
    }
    return false;
}

}  // namespace

template <typename T>
UIValueSelector<T>::UIValueSelector(int32_t flags) : UIValueSelectorBase(flags) {}

template <typename T>
UIValueSelector<T>::~UIValueSelector() = default;

template <typename T>
T UIValueSelector<T>::RoundToStep(T value, T step) {
    // The integer branch works on 64-bit magnitudes, so the absolute value of the lowest int32 and
    // the sum v + s both fit. With step 5, 12 leaves 2 and goes to 10, 13 leaves 3 and goes to 15,
    // and -13 mirrors that to -15.
    if constexpr (std::is_integral_v<T>) {
        int64_t s = std::llabs(static_cast<int64_t>(step));
        if (s == 0) s = 1;
        const int64_t v = value, magnitude = std::llabs(v);
        const int64_t r = magnitude % s;
        if (r == 0) return value;
        int64_t rounded;
        // Doubling the remainder avoids halving an odd step. An exact half fails the test and
        // moves away from zero: with step 4, 6 becomes 8 and -6 becomes -8.
        if (2 * r < s)
            rounded = v >= 0 ? v - r : r - magnitude;
        else
            rounded = v >= 0 ? v + s - r : r - magnitude - s;
        // Rounding up near the end can leave int32: 2147483647 with step 10 rounds to 2147483650
        // and is held at 2147483647, which is then no multiple of the step.
        return static_cast<T>(std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
    } else {
        double s = std::fabs(static_cast<double>(step));
        if (s == 0) s = 1;
        double v = value;
        double r = std::fmod(std::fabs(v), s);
        // In the upper half the remainder turns negative, so the one subtraction below rounds
        // outward. With step 0.5, 1.3 leaves 0.3, which becomes -0.2, and the result is 1.5.
        if (r >= s * 0.5) r -= s;
        v = v >= 0 ? v - r : r - std::fabs(v);
        T result = static_cast<T>(v);
        return result == 0 ? T(0) : result;  // never -0
    }
}

template <typename T>
T UIValueSelector<T>::Fit(T value) const {
    // Rounding comes before clamping, so an end off the step grid can still be reached: in 0 to 10
    // with step 4, 10 rounds to 12 and is clamped back to 10. The other order could return a value
    // outside the range.
    value = RoundToStep(value, step_);
    if (minimum_ < maximum_) {
        if (value < minimum_) value = minimum_;
        if (value > maximum_) value = maximum_;
    } else {
        if (value < maximum_) value = maximum_;
        if (value > minimum_) value = minimum_;
    }
    return value;
}

template <typename T>
void UIValueSelector<T>::SetRange(T minimum, T maximum, T step, T increment, const char* format,
                                  const char* unit) {
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    increment_ = increment;
    // The ends, steps and texts must be stored before GetWidestValueText reads them. The widest
    // text then stands as the label until the next SetValue; the current value is not fitted to
    // the new range here.
    SetFormatAndUnit(format, unit);
    SetLimits(1, UI_UNBOUNDED, -1, -1, Weight(), Ortho());
    ShowText(GetWidestValueText());
}

template <typename T>
void UIValueSelector<T>::SetValue(T value) {
    if constexpr (!std::is_integral_v<T>) {
        // Fit's comparisons are all false for NaN, so it would pass through to the binding and the
        // label. Dropping it keeps the previous value.
        if (std::isnan(value)) return;
    }
    // The fitted value, not the one passed in, goes to the store and the label, so both agree with
    // value_.
    value_ = Fit(value);
    binding_.Set(static_cast<double>(value_));
    ShowText(ValueText(value_));
}

template <typename T>
T UIValueSelector<T>::GetValue() const {
    // An item can change without the selector knowing, so it is read afresh, while value_ stays at
    // the last value set until SetValue runs again.
    if (!boundToItem_) return value_;
    if constexpr (std::is_integral_v<T>)
        return binding_.GetInt();
    else
        return binding_.GetFloat();
}

template <typename T>
void UIValueSelector<T>::StepUp() {
    // The step starts from the nearest point of the increment's grid: with increment 5, 7 snaps to
    // 5 and ends at 10, while 8 snaps to 10 and ends at 15. SetValue still applies the step and
    // the range afterwards.
    value_ = RoundToStep(value_, increment_);
    SetValue(value_ + increment_);
}

template <typename T>
void UIValueSelector<T>::StepDown() {
    // The same snap comes first on the way down: with increment 5, 8 goes by way of 10 to 5, and 7
    // by way of 5 to 0.
    value_ = RoundToStep(value_, increment_);
    SetValue(value_ - increment_);
}

template <typename T>
PString UIValueSelector<T>::ValueText(T value) const {
    const bool custom = (selectorFlags_ & kSelectorCustomText) != 0;
    PString text;
    // The callback's text is put before the formatted number and does not replace it.
    if (custom && formatCallback) text = formatCallback(value);
    text += format_.FormatValue(static_cast<float>(value), 0);
    if (!unit_.IsEmpty()) {
        text += " ";
        text += unit_;
        // Just 1 and -1 stay singular; 0 and fractions take the "s".
        if ((selectorFlags_ & kSelectorPluralUnit) != 0 && value != T(1) && value != T(-1))
            text += "s";
    }
    return text;
}

template <typename T>
PString UIValueSelector<T>::GetWidestValueText() {
    // Custom text can be longest anywhere in the range, so the values are walked one increment at
    // a time. The cost grows with the range divided by the increment, and the callback runs for
    // each value visited.
    if ((selectorFlags_ & kSelectorCustomText) != 0) {
        PString widest;
        // The walk ends when a value stops growing: an increment of 0, or one too small to
        // change a large value, would otherwise never reach the maximum.
        for (T a = RoundToStep(minimum_, step_); a < maximum_;) {
            PString text = formatCallback ? formatCallback(a) : ValueText(a);
            if (text.Length() > widest.Length()) widest = text;
            T next;
            // The sum is formed in double and held within int32, so a step near the upper limit
            // ends the walk instead of overflowing.
            if constexpr (std::is_integral_v<T>)
                next = FromDouble<T>(static_cast<double>(a) + static_cast<double>(increment_));
            else
                next = a + increment_;
            if (!(next > a)) break;
            a = next;
        }
        return widest;
    }
    // For plain numbers the two ends stand for the whole range. The lower one can be longer
    // through its sign: in -100 to 50 the text of -100 wins.
    const PString top = ValueText(RoundToStep(maximum_, step_));
    const PString bottom = ValueText(RoundToStep(minimum_, step_));
    return bottom.Length() > top.Length() ? bottom : top;
}

template <typename T>
void UIValueSelector<T>::BindVariable(T* variable) {
    // The leading :: reaches the free function; without it the member of the same name would be
    // found.
    binding_ = ::BindVariable(variable);
    boundToItem_ = false;
}

template <typename T>
void UIValueSelector<T>::BindValueItem(DataItem* item) {
    binding_ = BindDataItem(item);
    // With a null item GetValue falls back to value_, and RefreshFromDataItem does nothing.
    boundToItem_ = item != nullptr;
}

template <typename T>
UIValueSelector<T>* UIValueSelector<T>::UIValueSelectorForDataItem(
    DataItem* item, const UIValueDescription<T>& description, int32_t flags) {
    auto* selector = new UIValueSelector<T>(flags);
    // The range must precede the refresh, which writes the fitted value back into the item: under
    // the default range of 0 to 1, an item holding 50 would be overwritten with 1.
    selector->SetRange(description.minimum, description.maximum, description.step,
                       description.increment, description.format, description.unit);
    selector->BindValueItem(item);
    selector->RefreshFromDataItem();
    selector->SetHelpText(description.help);
    return selector;
}

template <typename T>
void UIValueSelector<T>::RefreshFromDataItem() {
    if (!boundToItem_) return;
    // SetValue fits the value and writes it back through the binding.
    SetValue(GetValue());
}

template <typename T>
void UIValueSelector<T>::RunChange() {
    // A copy: the handler may delete the selector and with it the handler.
    if (Handler handler = changeHandler_) handler(this);
}

template <typename T>
void UIValueSelector<T>::RunEndOfChange() {
    // Copied for the same reason as in RunChange; an empty handler tests false and is skipped.
    if (Handler handler = endOfChangeHandler) handler(this);
}

template <typename T>
void UIValueSelector<T>::MouseDown(PPoint point, int buttons, int clicks, int modifiers) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    if (IsPlainText()) {
        // A range given in reverse order, which Fit accepts, turns mouse input off in the plain
        // look.
        if (maximum_ < minimum_) return;
        // A single press of button 1 drags; other presses open the owner's menu, or the typing box
        // when there is no builder.
        if (buttons == 1 && clicks == 1) {
            PlainDrag(point, modifiers);
        } else if (menuBuilder) {
            ChooseFromMenu();
        } else {
            StartTyping();
        }
        return;
    }
    if (!LabelArea().Contains(point)) return;
    window->SetInModalLoop(true);
    if (buttons == 1) {
        bool lower = false;
        // The arrows are tested first, so a press on them never opens the typing box, however many
        // clicks it carries.
        if (InArrowZone(point, &lower)) {
            ArrowRepeat(lower);
        } else if (clicks == 2 || (selectorFlags_ & kSelectorDoubleClickTypes) == 0) {
            StartTyping();
        }
        return;
    }
    if ((buttons == 2 || buttons == 4) && (selectorFlags_ & kSelectorNoSideDrag) == 0) SideDrag();
}

template <typename T>
void UIValueSelector<T>::ArrowRepeat(bool down) {
    UIWindowBase* window = Window();
    const T start = GetValue();
    SetSpin(down ? 2 : 1);
    const UIElementWatcher self(this);
    // 200 ms before the first repeat, then 10 ms less each time down to 50 ms.
    int32_t delay = 40;
    window->TrackMouseRepeat([&](PPoint) -> int {
        // The count is in units of 10 ms, and 40 marks the first call: it drops to 20 at once,
        // then 19, 18 and so on to 5.
        delay = delay == 40 ? 20 : std::max(delay - 1, 5);
        // Tracking goes on after a handler has deleted the selector, so the callback must still
        // return a delay but touch no member.
        if (!self.Alive()) return delay * 10000;
        if (down)
            StepDown();
        else
            StepUp();
        if ((selectorFlags_ & kSelectorReportEveryStep) != 0) RunChange();
        if (self.Alive()) Invalidate(false);
        return delay * 10000;
    });
    if (!self.Alive()) return;
    SetSpin(0);
    // Holding an arrow at the end of the range changes nothing and so reports nothing. With
    // kSelectorReportEveryStep this report comes on top of those made for the steps.
    if (GetValue() != start) {
        RunChange();
        if (self.Alive()) RunEndOfChange();
    }
    if (self.Alive() && StillShown()) window->Invalidate(Frame(), 0, this);
}

template <typename T>
void UIValueSelector<T>::SideDrag() {
    UIWindowBase* window = Window();
    SetMouseCursor(UI_CURSOR_RESIZE_HORIZONTAL, window);
    PPoint start;
    window->GetMouse(&start, nullptr);
    // Each move is computed from the value at the press, not from the last one, so rounding to the
    // step cannot swallow slow movement.
    const T startValue = GetValue();
    const UIElementWatcher self(this);
    window->TrackMouse(
        [&](PPoint p) {
            if (!self.Alive()) return;
            const double dx = p.x - start.x, dy = p.y - start.y;
            // The longer axis decides. Sideways, 200 units cover the whole range; vertically it
            // takes 2000, with up increasing. In 0 to 100 from 50, 40 to the right gives a share
            // of 0.2 and the value 70.
            const double share = std::fabs(dx) > std::fabs(dy) ? dx * 0.005 : dy * -0.0005;
            if constexpr (std::is_integral_v<T>) {
                // Widened first, because the distance between two int32 ends may not fit in int32.
                const auto range = static_cast<double>(static_cast<int64_t>(maximum_) - minimum_);
                SetValue(TruncatedInt(startValue + range * share));
            } else {
                SetValue(static_cast<T>(startValue + (maximum_ - minimum_) * share));
            }
            if ((selectorFlags_ & kSelectorReportEveryStep) != 0) RunChange();
        },
        true);
    SetMouseCursor(UI_CURSOR_ARROW, window);
    if (!self.Alive()) return;
    Invalidate(false);
    // Unlike ArrowRepeat, the release reports even if the value is back where it started.
    RunChange();
    if (self.Alive()) RunEndOfChange();
}

template <typename T>
void UIValueSelector<T>::PlainDrag(PPoint point, int modifiers) {
    UIWindowBase* window = Window();
    const double factor = ShowsPercent(format_) ? 100 : 1;
    SetMouseCursor(UI_CURSOR_RESIZE_VERTICAL, window);
    double start = static_cast<double>(GetValue()) * factor;
    if constexpr (std::is_integral_v<T>) start = std::trunc(start);
    const double startY = point.y;
    const UIElementWatcher self(this);
    window->TrackMouse(
        [&](PPoint p) {
            if (!self.Alive()) return;
            const double d = startY - p.y;
            // Four units of movement make one step, and floor keeps to whole ones; with shift it
            // takes twenty, without the floor. From 0.50 in a percent format, 10 up gives 52.5,
            // floored to 52 and stored as 0.52. The modifiers are those of the press, so shift
            // pressed later has no effect.
            const double v =
                (modifiers & kShift) != 0 ? start + d * 0.05 : std::floor(start + d * 0.25);
            if constexpr (std::is_integral_v<T>)
                SetValue(TruncatedInt(std::trunc(v) / factor));
            else
                SetValue(static_cast<T>(v / factor));
            RunChange();
        },
        true);
    SetMouseCursor(UI_CURSOR_ARROW, window);
    if (self.Alive()) RunEndOfChange();
}

template <typename T>
void UIValueSelector<T>::StartTyping() {
    const bool custom = (selectorFlags_ & kSelectorCustomText) != 0;
    const PString text = custom && formatCallback
                             ? formatCallback(value_)
                             : format_.FormatValue(static_cast<float>(value_), 0);
    // Both functions capture this bare; BeginTyping asks its own watcher before calling them. The
    // text offered for editing leaves the unit out.
    BeginTyping(
        text,
        [this, custom](const PString& typed) {
            if (custom && parseCallback)
                SetValue(parseCallback(typed));
            else
                SetValue(FromDouble<T>(format_.ParseValue(typed.String())));
        },
        [this] {
            const UIElementWatcher self(this);
            RunChange();
            if (self.Alive()) RunEndOfChange();
        });
}

template <typename T>
void UIValueSelector<T>::ChooseFromMenu() {
    int32_t chosen = 0;
    // A menu closed without a choice leaves the value alone and runs no handler.
    if (!RunMenu(menuBuilder, &chosen)) return;
    SetValue(static_cast<T>(chosen));
    RunChange();
}

template <typename T>
void UIValueSelector<T>::MouseWheel(PPoint point, float delta, int modifiers) {
    (void)modifiers;
    if (IsPlainText()) {
        if (!Frame().Contains(point) || maximum_ < minimum_) return;
    } else if (!LabelArea().Contains(point)) {
        return;
    }
    Wheel(point, delta);
}

template <typename T>
void UIValueSelector<T>::Wheel(PPoint point, float delta) {
    (void)point;
    UIWindowBase* window = Window();
    const UIElementWatcher self(this);
    if (IsPlainText()) {
        if (delta >= 0)
            StepUp();
        else
            StepDown();
        RunChange();
        // The pause serves the end handler here, so without one the wheel returns at once.
        if (!self.Alive() || !endOfChangeHandler || !StillShown()) return;
        Pause(kWheelPause);
        if (!self.Alive()) return;
        RunEndOfChange();
        if (self.Alive()) Invalidate(false);
        return;
    }
    if (window != nullptr) window->SetInModalLoop(true);
    if (delta != 0) {
        SetSpin(delta > 0 ? 1 : 2);
        if (window != nullptr) window->Invalidate(Frame(), 3, this);
        if (delta > 0)
            StepUp();
        else
            StepDown();
    }
    RunChange();
    if (!self.Alive() || !StillShown()) return;
    // The lit arrow stays visible for a moment.
    Pause(kWheelPause);
    if (!self.Alive()) return;
    // The lock is tried, not waited for; if another thread holds it, the rest is skipped. The
    // element is looked up again under the lock because it may have left the window during the
    // pause.
    std::unique_lock<UIWindowMutex> lock(window->WindowMutex(), std::try_to_lock);
    if (!lock.owns_lock() || !self.Alive() || !window->ContainsElement(this)) return;
    SetSpin(0);
    RunEndOfChange();
    if (self.Alive()) Invalidate(false);
}

template <typename T>
void UIValueSelector<T>::PreciseScroll(PPoint point, float dx, float dy, int modifiers) {
    // One time stamp for all selectors of the value type.
    static int64_t lastAccepted = std::numeric_limits<int64_t>::min() / 4;
    if (!PassPreciseScrollGate(&lastAccepted)) return;
    // Both axes add into one delta, so sideways scrolling steps the value too.
    MouseWheel(point, dx + dy, modifiers);
}

// The method bodies live in this source file, so a selector of another type would need its own
// line here to link.
template class UIValueSelector<float>;
template class UIValueSelector<int32_t>;

UIValueSelector<int32_t>* CreateIntValueSelector(int32_t* variable, int32_t minimum,
                                                 int32_t maximum, int32_t step, int32_t increment,
                                                 const char* format, const char* unit,
                                                 const char* helpText) {
    auto* selector = new UIValueSelector<int32_t>(0);
    selector->FixHeightToPreferred();
    selector->SetRange(minimum, maximum, step, increment, format, unit);
    selector->SetHelpText(helpText);
    // Bound before the value is set, so the fitted value goes back into the variable: 150 in a
    // range of 0 to 100 leaves 100 there. With a null variable the label keeps the widest text
    // from SetRange.
    selector->BindVariable(variable);
    if (variable != nullptr) selector->SetValue(*variable);
    return selector;
}
