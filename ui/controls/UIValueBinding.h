#pragma once
// UIValueBinding: where a value control's number lives and whom it tells. Sliders, numeric
// selectors, universal controllers and the editors' handles hold one binding and read and
// write their value through it, whatever the value's home is:
//   - their own store (a default-made binding, or a null variable or item);
//   - a bound variable (BindVariable): a float, double or integer read and written in place;
//   - a bound data item (BindDataItem): read and written through the item, whose setters
//     tell the item's subscribers;
//   - an observed data item (ObserveDataItem): as a bound item, and the control also
//     follows changes that others make to the item, from any thread;
//   - a handler (BindHandler): callables that read the value and are told of every change;
//   - a message (BindMessage): a copy of a template posted with the value and the event to
//     a looper and target at every change, as the slider reports.
// A binding may carry a range (clamping every Set), a default, a step and a display format
// and unit when its source has them; it counts the user's gestures (a press to its
// release) for undo and automation.
//
// Threads: a binding is read and written on the window's threads with the window lock
// held. A message binding only posts (a copy is queued; nothing waits for the receiver).
// An observed item may change on any thread: the notice never calls into the control from
// there. It publishes the item's new value in an atomic that Get reads, raises a pending
// flag, and, when the control has asked with Listen, posts one call to the window's looper
// thread, which runs the listener with the window lock held. Further changes before that
// call are folded into it, so a burst of changes reaches the control once with the latest
// value. A control that draws often may instead take the flag with TakeOutsideChange.
// A change the control makes itself through Set is not reported back to it. The item's
// subscription list is not locked (DataItem's rule): the item must not change while the
// binding is being made or destroyed.
//
// An engine parameter: a processor panel adapts a MIDIParameter with BindHandler. Its get
// reads MIDIParameter::GetValue (the atomic base value the render path reads without a
// lock); its changed calls MIDIParameter::SetValue (clamped, published with one atomic
// store). SetRange takes min, max, step, default, format and unit from the parameter's
// ParameterDescription. No lock is taken on either side, so dragging on a window thread
// never holds up rendering; automation that moves the value shows when the panel redraws,
// since Get reads the parameter each time. The gesture handler marks the begin and end of
// the user's move for the undo record and for automation's touch.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/strings/PString.h"

class Context;
class DataItem;
class PLooper;
class PMessage;
class UIObservedValue;
class UIWindowBase;

// Report codes, the slider's action codes: a drag step, a value set by a press, the wheel
// or typed text, the end of a drag. Controls of two values add 0x80 for the second.
constexpr int32_t kValueDrag = 0;
constexpr int32_t kValueSet = 1;
constexpr int32_t kValueRelease = 2;

// What the source knows about its value besides the number. The step is for the control's
// snapping; the binding does not snap.
struct UIValueRange {
    double min = 0;
    double max = 1;
    double step = 0;
    double defaultValue = 0;
    bool hasDefault = false;
    PString format;
    PString unit;
};

// A value behind callables. Without get the binding keeps the value itself and changed is
// told of it; changed is called at every Set with the stored value and the report code.
struct UIValueHandler {
    std::function<double()> get;
    std::function<void(double value, int32_t event)> changed;
};

// The begin (startValue = value) or end of a user's gesture.
struct UIValueGesture {
    bool begin = true;
    double startValue = 0;
    double value = 0;
};
using UIValueGestureHandler = std::function<void(const UIValueGesture&)>;

// The variable types a binding writes in place.
template <typename T>
concept UIBindableNumber = std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>;

class UIValueBinding {
public:
    // The binding keeps the value itself, starting at 0.
    UIValueBinding();
    UIValueBinding(UIValueBinding&& other) noexcept;
    UIValueBinding& operator=(UIValueBinding&& other) noexcept;
    UIValueBinding(const UIValueBinding&) = delete;
    UIValueBinding& operator=(const UIValueBinding&) = delete;
    // An observed item is let go; a gesture still open is not ended.
    ~UIValueBinding();

    double Get() const;
    float GetFloat() const { return static_cast<float>(Get()); }
    // The nearest whole number (halves away from zero), held within int32.
    int32_t GetInt() const;
    // Clamps into the range when there is one and into what the storage holds (integer
    // storage takes the nearest whole number), stores, and reports to a handler or a
    // message. True when the stored value changed. NaN changes nothing and reports nothing.
    bool Set(double value, int32_t event = kValueSet);
    // The value Set would store.
    double Clamp(double value) const;

    // min and max may come in either order; clamping takes the smaller and the larger.
    void SetRange(const UIValueRange& range);
    void ClearRange() { hasRange_ = false; }
    bool HasRange() const { return hasRange_; }
    const UIValueRange& Range() const { return range_; }
    // The range's default when it has one, else the range's minimum, else 0.
    double Default() const;
    // Whole numbers only: an integer variable or item; set for the other forms.
    bool IsInteger() const;
    void SetInteger(bool integer) { integer_ = integer; }
    // False for an item that holds no number (a text, a pointer, a block, an untyped item):
    // Get answers 0 and Set changes nothing.
    bool IsNumeric() const;

    // A user's gesture: the first begin and the matching end are told to the gesture
    // handler; nested pairs are counted, and an end without a begin is ignored.
    void BeginGesture();
    void EndGesture();
    bool InGesture() const { return gestureDepth_ > 0; }
    void SetGestureHandler(UIValueGestureHandler handler) { gestureHandler_ = std::move(handler); }

    bool Observes() const;
    // Once per change made elsewhere to an observed item (a burst counts once); false for
    // the other forms.
    bool TakeOutsideChange();
    // The listener runs on the window's looper thread with the window lock held after a
    // change made elsewhere. A null window stops it; a control stops it when it leaves its
    // window, before the window can go. Only an observed item has outside changes.
    void Listen(UIWindowBase* window, std::function<void()> listener);

    // Where a message binding posts: the looper (the control's window) and the target
    // (its delivery context, may be null). A control sets it when it joins a window and
    // clears it when it leaves; without a looper nothing is posted.
    void SetMessageRoute(PLooper* looper, Context* target);
    // The message binding's own copy, for fields the control adds; null for other forms.
    PMessage* Message();

private:
    friend UIValueBinding BindDataItem(DataItem* item);
    friend UIValueBinding ObserveDataItem(DataItem* item);
    friend UIValueBinding BindHandler(UIValueHandler handler);
    friend UIValueBinding BindMessage(const PMessage& message, const char* valueField);
    template <UIBindableNumber T>
    friend UIValueBinding BindVariable(T* variable);

    struct OwnForm {
        double value = 0;
    };
    using VariableAddress =
        std::variant<float*, double*, int8_t*, uint8_t*, int16_t*, uint16_t*, int32_t*, uint32_t*>;
    struct VariableForm {
        VariableAddress address;
    };
    struct ItemForm {
        DataItem* item;
    };
    struct ObservedForm {
        std::shared_ptr<UIObservedValue> state;
    };
    struct HandlerForm {
        UIValueHandler handler;
        double value = 0;
    };
    struct MessageForm {
        std::unique_ptr<PMessage> message;
        PString valueField;
        PLooper* looper = nullptr;
        Context* target = nullptr;
        double value = 0;
    };
    using Form =
        std::variant<OwnForm, VariableForm, ItemForm, ObservedForm, HandlerForm, MessageForm>;

    explicit UIValueBinding(Form form);
    static UIValueBinding FromVariable(VariableAddress address);
    // Lets an observed item go.
    void Release();
    void Report(double value, int32_t event);

    Form form_;
    UIValueRange range_;
    bool hasRange_ = false;
    bool integer_ = false;
    int32_t gestureDepth_ = 0;
    double gestureStart_ = 0;
    UIValueGestureHandler gestureHandler_;
};

// A null variable or item gives a binding that keeps its own value.
template <UIBindableNumber T>
UIValueBinding BindVariable(T* variable) {
    if (variable == nullptr) return UIValueBinding();
    return UIValueBinding::FromVariable(variable);
}
UIValueBinding BindDataItem(DataItem* item);
// The item's current value is read now, on the calling thread.
UIValueBinding ObserveDataItem(DataItem* item);
UIValueBinding BindHandler(UIValueHandler handler);
// The value goes into the field named valueField (a float, an int32 for integer values),
// the report code into "event"; the template's fields, what code, handler and target stay.
UIValueBinding BindMessage(const PMessage& message, const char* valueField = "value");
