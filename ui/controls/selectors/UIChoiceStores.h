#pragma once
// UIChoiceStores<T>: where a choice control's value lives. Up to three homes besides the
// control's own store: a bound value item (a processor option's item, say), an observed
// value item (one that others change too, whose changes the control follows), and an
// owner's variable. Reading takes the first home present in that order, the own store
// last; a value the user chooses is written to every home present and to the own store.
// Each home is a value binding (UIValueBinding.h), which converts to and from the home's
// own type and tells the item's other subscribers of a change.

#include <cstdint>
#include <functional>
#include <type_traits>

#include "ui/controls/UIValueBinding.h"

class DataItem;
class UIWindowBase;

template <typename T>
class UIChoiceStores {
    static_assert(std::is_arithmetic_v<T>, "the homes hold numbers");

public:
    // A null item or variable removes that home.
    void BindValueItem(DataItem* item) {
        valueItem_ = BindDataItem(item);
        hasValueItem_ = item != nullptr;
    }
    // The item's value is read now; later changes reach the listener (Listen).
    void ObserveValueItem(DataItem* item) {
        observed_ = ObserveDataItem(item);
        hasObserved_ = item != nullptr;
    }
    // The variable's present value becomes the own store's.
    void BindVariable(T* variable) {
        variable_ = ::BindVariable(variable);
        hasVariable_ = variable != nullptr;
        if (variable != nullptr) stored = *variable;
    }
    bool HasValueItem() const { return hasValueItem_; }
    bool HasObservedItem() const { return hasObserved_; }
    bool HasVariable() const { return hasVariable_; }

    T Get() const {
        if (hasValueItem_) return FromHome(valueItem_);
        if (hasObserved_) return FromHome(observed_);
        if (hasVariable_) return FromHome(variable_);
        return stored;
    }
    void Write(T value) {
        if (hasValueItem_) valueItem_.Set(static_cast<double>(value));
        if (hasObserved_) observed_.Set(static_cast<double>(value));
        if (hasVariable_) variable_.Set(static_cast<double>(value));
        stored = value;
    }
    // Changes others make to the observed item reach the listener on the window's looper
    // thread with the window locked; a null window stops it.
    void Listen(UIWindowBase* window, std::function<void()> listener) {
        if (hasObserved_) observed_.Listen(window, std::move(listener));
    }

    // The control's own store.
    T stored = T();

private:
    static T FromHome(const UIValueBinding& home) {
        if constexpr (std::is_integral_v<T>)
            // Wider values keep their low bits, as a byte read of a wider item does.
            return static_cast<T>(static_cast<int64_t>(home.Get()));
        else
            return static_cast<T>(home.Get());
    }

    UIValueBinding valueItem_;
    UIValueBinding observed_;
    UIValueBinding variable_;
    bool hasValueItem_ = false;
    bool hasObserved_ = false;
    bool hasVariable_ = false;
};
