/*
 * Gives a control one way to read and write a number, whether it lives in the binding, a variable,
 * a data item, an observed item, behind a handler or in a message template. A variant holds the
 * chosen form, and most methods branch on it. A change goes through Set, which clamps it to the
 * range and the storage type, stores it and then reports it to the handler or the looper. Gestures
 * bracket a series of such changes and report the values at both ends. Bindings move, and the
 * source is left holding a plain value of its own.
 */
#include "ui/controls/UIValueBinding.h"

#include <cmath>
#include <utility>

#include "base/attributes/DataItem.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "ui/controls/UIValueObserved.h"
#include "ui/controls/UIValueStorage.h"

namespace {

// Merges several lambdas into one callable, from which std::visit picks by the form's type. A
// lambda taking const auto& catches the forms not named beside it.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Limits for forms without a storage type of their own, where integer_ chooses between the two.
constexpr UIValueLimits kReal = ValueLimitsOf<double>();
constexpr UIValueLimits kWhole = ValueLimitsOf<int32_t>();

}  // namespace

UIValueBinding::UIValueBinding() : form_(OwnForm{}) {}

UIValueBinding::UIValueBinding(Form form) : form_(std::move(form)) {}

UIValueBinding::UIValueBinding(UIValueBinding&& other) noexcept
    : form_(std::move(other.form_)),
      range_(std::move(other.range_)),
      hasRange_(other.hasRange_),
      integer_(other.integer_),
      gestureDepth_(other.gestureDepth_),
      gestureStart_(other.gestureStart_),
      gestureHandler_(std::move(other.gestureHandler_)) {
    // A moved-from variant keeps its alternative, and a variable's address or an item's pointer is
    // merely copied, so without this both bindings would write to the same place.
    other.form_ = OwnForm{};
    // An open gesture goes on in the new binding; an EndGesture on the source then reports
    // nothing.
    other.gestureDepth_ = 0;
}

UIValueBinding& UIValueBinding::operator=(UIValueBinding&& other) noexcept {
    if (this == &other) return *this;
    // Must precede the assignment of form_, which would overwrite the observed state before it was
    // stopped.
    Release();
    form_ = std::move(other.form_);
    range_ = std::move(other.range_);
    hasRange_ = other.hasRange_;
    integer_ = other.integer_;
    gestureDepth_ = other.gestureDepth_;
    gestureStart_ = other.gestureStart_;
    gestureHandler_ = std::move(other.gestureHandler_);
    other.form_ = OwnForm{};
    other.gestureDepth_ = 0;
    return *this;
}

UIValueBinding::~UIValueBinding() {
    Release();
}

void UIValueBinding::Release() {
    // The state is null after a move or an earlier release, so a repeated call does nothing.
    if (auto* observed = std::get_if<ObservedForm>(&form_); observed && observed->state) {
        observed->state->Stop();
        observed->state.reset();
    }
}

// The binding keeps only the address, so the variable must outlive it: Get and Set go straight
// through the pointer.
UIValueBinding UIValueBinding::FromVariable(VariableAddress address) {
    return UIValueBinding(VariableForm{address});
}

UIValueBinding BindDataItem(DataItem* item) {
    // A null item gives a binding with its own value, which can still be read and set.
    if (item == nullptr) return UIValueBinding();
    return UIValueBinding(UIValueBinding::ItemForm{item});
}

UIValueBinding ObserveDataItem(DataItem* item) {
    if (item == nullptr) return UIValueBinding();
    return UIValueBinding(UIValueBinding::ObservedForm{UIObservedValue::Observe(item)});
}

UIValueBinding BindHandler(UIValueHandler handler) {
    // The 0 is the stored value, used as long as the handler has no get function.
    return UIValueBinding(UIValueBinding::HandlerForm{std::move(handler), 0});
}

// The message is copied as a template, and a null field name means "value". Nothing is posted
// until SetMessageRoute supplies a looper.
UIValueBinding BindMessage(const PMessage& message, const char* valueField) {
    UIValueBinding::MessageForm form;
    form.message = std::make_unique<PMessage>(message);
    form.valueField = valueField != nullptr ? valueField : "value";
    return UIValueBinding(std::move(form));
}

double UIValueBinding::Get() const {
    return std::visit(
        Overloaded{
            [](const OwnForm& f) { return f.value; },
            [](const VariableForm& f) {
                return std::visit([](auto* p) { return static_cast<double>(*p); }, f.address);
            },
            [](const ItemForm& f) { return ReadItemValue(*f.item); },
            [](const ObservedForm& f) { return f.state ? f.state->Value() : 0.0; },
            [](const HandlerForm& f) { return f.handler.get ? f.handler.get() : f.value; },
            [](const MessageForm& f) { return f.value; },
        },
        form_);
}

int32_t UIValueBinding::GetInt() const {
    double value = Get();
    // NaN has no integer counterpart and casting it is undefined, so it is answered before the
    // conversion.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(FitValue(value, kWhole));
}

double UIValueBinding::Clamp(double value) const {
    if (hasRange_) {
        // The ends may come in either order: a range from 10 to 0 gives low 0 and high 10, and 12
        // becomes 10.
        double low = std::fmin(range_.min, range_.max), high = std::fmax(range_.min, range_.max);
        if (value < low) value = low;
        if (value > high) value = high;
    }
    // The type's limits come after the range, so the result suits the storage even when the range
    // is wider.
    UIValueLimits limits = std::visit(
        Overloaded{
            [](const VariableForm& f) {
                return std::visit(
                    [](auto* p) { return ValueLimitsOf<std::remove_pointer_t<decltype(p)>>(); },
                    f.address);
            },
            [](const ItemForm& f) { return ValueLimitsOfItem(f.item->Type()); },
            [](const ObservedForm& f) { return f.state ? f.state->Limits() : kReal; },
            [this](const auto&) { return integer_ ? kWhole : kReal; },
        },
        form_);
    return FitValue(value, limits);
}

bool UIValueBinding::Set(double value, int32_t event) {
    if (std::isnan(value) || !IsNumeric()) return false;
    value = Clamp(value);
    // Read after clamping and before the store. At 10 in a range of 0 to 10, Set(12) becomes 10
    // and returns false, though the report still goes out.
    const double before = Get();
    std::visit(Overloaded{
                   [value](OwnForm& f) { f.value = value; },
                   [value](VariableForm& f) {
                       std::visit(
                           [value](auto* p) {
                               *p = static_cast<std::remove_pointer_t<decltype(p)>>(value);
                           },
                           f.address);
                   },
                   [value](ItemForm& f) { WriteItemValue(*f.item, value); },
                   [value](ObservedForm& f) {
                       if (f.state) f.state->Write(value);
                   },
                   [value](HandlerForm& f) {
                       // With a get function the handler owns the value and learns the new one
                       // through changed, so nothing is stored here.
                       if (!f.handler.get) f.value = value;
                   },
                   [value](MessageForm& f) { f.value = value; },
               },
               form_);
    Report(value, event);
    return value != before;
}

// After the store, so that a handler reading the binding sees the new value.
void UIValueBinding::Report(double value, int32_t event) {
    if (auto* f = std::get_if<HandlerForm>(&form_)) {
        if (f->handler.changed) f->handler.changed(value, event);
    } else if (auto* m = std::get_if<MessageForm>(&form_)) {
        if (m->looper == nullptr || !m->message) return;
        PMessage& message = *m->message;
        // The field's type follows the binding, so a receiver must read an int32 from an integer
        // binding and a float from any other.
        if (IsInteger()) {
            message.ReplaceInt32(m->valueField.String(), static_cast<int32_t>(value));
        } else {
            message.ReplaceFloat(m->valueField.String(), static_cast<float>(value));
        }
        message.ReplaceInt32("event", event);
        // The looper sets the target on the message it is handed; the template keeps its own.
        Context* ownTarget = message.target;
        m->looper->PostMessage(&message, m->target);
        message.target = ownTarget;
    }
}

// The current value stays as it is until the next Set clamps it.
void UIValueBinding::SetRange(const UIValueRange& range) {
    range_ = range;
    hasRange_ = true;
}

double UIValueBinding::Default() const {
    if (!hasRange_) return 0;
    // A range from 5 to 20 without a default of its own gives 5.
    return range_.hasDefault ? range_.defaultValue : range_.min;
}

bool UIValueBinding::IsInteger() const {
    // Variables and items answer from their storage type; integer_ counts only for the own,
    // handler and message forms.
    return std::visit(
        Overloaded{
            [](const VariableForm& f) {
                return std::visit(
                    [](auto* p) { return std::is_integral_v<std::remove_pointer_t<decltype(p)>>; },
                    f.address);
            },
            [](const ItemForm& f) { return ValueLimitsOfItem(f.item->Type()).integer; },
            [](const ObservedForm& f) { return f.state && f.state->Limits().integer; },
            [this](const auto&) { return integer_; },
        },
        form_);
}

bool UIValueBinding::IsNumeric() const {
    if (const auto* f = std::get_if<ItemForm>(&form_))
        return ValueLimitsOfItem(f->item->Type()).numeric;
    if (const auto* f = std::get_if<ObservedForm>(&form_))
        return f->state && f->state->Limits().numeric;
    // The remaining forms hold plain numbers. An observed form without a state was refused above,
    // which makes Set return false.
    return true;
}

void UIValueBinding::BeginGesture() {
    // Gestures nest, and only the outermost pair reports: of Begin, Begin, End, End the first and
    // the last call the handler.
    if (gestureDepth_++ > 0) return;
    gestureStart_ = Get();
    if (gestureHandler_) gestureHandler_(UIValueGesture{true, gestureStart_, gestureStart_});
}

void UIValueBinding::EndGesture() {
    // The zero test comes first, so an unmatched end cannot push the depth below 0.
    if (gestureDepth_ == 0 || --gestureDepth_ > 0) return;
    if (gestureHandler_) gestureHandler_(UIValueGesture{false, gestureStart_, Get()});
}

bool UIValueBinding::Observes() const {
    const auto* f = std::get_if<ObservedForm>(&form_);
    return f != nullptr && f->state != nullptr;
}

bool UIValueBinding::TakeOutsideChange() {
    auto* f = std::get_if<ObservedForm>(&form_);
    return f != nullptr && f->state && f->state->TakeChange();
}

void UIValueBinding::Listen(UIWindowBase* window, std::function<void()> listener) {
    // For other forms the listener is dropped, as they have no observed state to call it.
    if (auto* f = std::get_if<ObservedForm>(&form_); f && f->state)
        f->state->Listen(window, std::move(listener));
}

void UIValueBinding::SetMessageRoute(PLooper* looper, Context* target) {
    if (auto* m = std::get_if<MessageForm>(&form_)) {
        // Both are kept as plain pointers and used at each report, so they must stay valid while
        // the binding can be set.
        m->looper = looper;
        m->target = target;
    }
}

PMessage* UIValueBinding::Message() {
    auto* m = std::get_if<MessageForm>(&form_);
    // The template itself, still owned by the binding: edits show in later posts, except in the
    // value and "event" fields, which each post rewrites.
    return m != nullptr ? m->message.get() : nullptr;
}
