#pragma once
// UIChoiceStores<T>: where a choice control's value lives. Up to three homes besides the
// control's own store: a bound value item (a processor option's item, say), an observed
// value item (one that others change too, whose changes the control follows), and an
// owner's variable. Reading takes the first home present in that order, the own store
// last; a value the user chooses is written to every home present and to the own store.
//
// Numbers up to 32 bits travel through value bindings (UIValueBinding.h), which convert to
// and from the home's own type and tell the item's other subscribers of a change. 64-bit
// masks and texts would not survive the binding's double, so their homes are read and
// written in their own type (an item through its 64-bit or text accessors); they have no
// observed item, since the binding's way of handing a change across threads is a number.

#include <cstdint>
#include <functional>
#include <type_traits>

#include "base/attributes/DataItem.h"
#include "base/strings/PString.h"
#include "ui/controls/UIValueBinding.h"

class UIWindowBase;

// A double holds every value of the type, so a value binding carries it unchanged.
template <typename T>
inline constexpr bool kChoiceThroughBinding = std::is_arithmetic_v<T> && sizeof(T) <= 4;

template <typename T>
class UIChoiceStores {
    static_assert(kChoiceThroughBinding<T> || std::is_same_v<T, uint64_t> ||
                      std::is_same_v<T, PString>,
                  "the homes hold numbers up to 32 bits, 64-bit masks or texts");

public:
    // A null item or variable removes that home.
    void BindValueItem(DataItem* item) {
        if constexpr (kChoiceThroughBinding<T>)
            valueItem_ = BindDataItem(item);
        else
            item_ = item;
        hasValueItem_ = item != nullptr;
    }
    // The item's value is read now; later changes reach the listener (Listen).
    void ObserveValueItem(DataItem* item) requires kChoiceThroughBinding<T> {
        observed_ = ObserveDataItem(item);
        hasObserved_ = item != nullptr;
    }
    // The variable's present value becomes the own store's.
    void BindVariable(T* variable) {
        if constexpr (kChoiceThroughBinding<T>)
            variable_ = ::BindVariable(variable);
        else
            ownTypeVariable_ = variable;
        hasVariable_ = variable != nullptr;
        if (variable != nullptr) stored = *variable;
    }
    bool HasValueItem() const { return hasValueItem_; }
    bool HasObservedItem() const { return hasObserved_; }
    bool HasVariable() const { return hasVariable_; }

    T Get() const {
        if (hasValueItem_) return ReadItem();
        if (hasObserved_) return FromHome(observed_);
        if (hasVariable_) return ReadVariable();
        return stored;
    }
    void Write(T value) {
        if (hasValueItem_) WriteItem(value);
        if constexpr (kChoiceThroughBinding<T>)
            if (hasObserved_) observed_.Set(static_cast<double>(value));
        if (hasVariable_) WriteVariable(value);
        stored = value;
    }
    // The bound item's value, which someone else may have changed, becomes the variable's
    // and the own store's. Nothing without a bound item.
    void TakeFromValueItem() {
        if (!hasValueItem_) return;
        const T value = ReadItem();
        if (hasVariable_) WriteVariable(value);
        stored = value;
    }
    // Changes others make to the observed item reach the listener on the window's looper
    // thread with the window locked; a null window stops it.
    void Listen(UIWindowBase* window, std::function<void()> listener) {
        if constexpr (kChoiceThroughBinding<T>)
            if (hasObserved_) observed_.Listen(window, std::move(listener));
    }

    // The control's own store.
    T stored = T();

private:
    static T FromHome(const UIValueBinding& home) {
        if constexpr (std::is_integral_v<T>)
            // Wider values keep their low bits, as a byte read of a wider item does.
            return static_cast<T>(static_cast<int64_t>(home.Get()));
        else if constexpr (std::is_arithmetic_v<T>)
            return static_cast<T>(home.Get());
        else
            return T();
    }
    T ReadItem() const {
        if constexpr (kChoiceThroughBinding<T>)
            return FromHome(valueItem_);
        else if constexpr (std::is_same_v<T, uint64_t>)
            return item_->AsUInt64();
        else
            return item_->AsPString();
    }
    void WriteItem(const T& value) {
        if constexpr (kChoiceThroughBinding<T>) {
            valueItem_.Set(static_cast<double>(value));
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            item_->SetUInt64(value);
        } else {
            // An item holding text tells its subscribers at every write, also of no change.
            if (item_->AsPString() != value) item_->SetText(value);
        }
    }
    T ReadVariable() const {
        if constexpr (kChoiceThroughBinding<T>)
            return FromHome(variable_);
        else
            return *ownTypeVariable_;
    }
    void WriteVariable(const T& value) {
        if constexpr (kChoiceThroughBinding<T>)
            variable_.Set(static_cast<double>(value));
        else
            *ownTypeVariable_ = value;
    }

    UIValueBinding valueItem_;
    UIValueBinding observed_;
    UIValueBinding variable_;
    DataItem* item_ = nullptr;
    T* ownTypeVariable_ = nullptr;
    bool hasValueItem_ = false;
    bool hasObserved_ = false;
    bool hasVariable_ = false;
};
