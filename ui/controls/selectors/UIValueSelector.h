#pragma once
// UIValueSelector<T>: the compact numeric field, for float and 32-bit int values. It shows
// the value with an optional unit and lets the user change it with the spin arrows (click
// and auto-repeat), the wheel, a drag, typed text or a menu of choices. Every value set is
// rounded to the step and held in the range; the value lives where the binding says (its
// own store, an owner's variable or a data item) and the change handler hears of what the
// user did. The shared look and input pieces are UIValueSelectorBase's.
//
// Owners set the range first and the value after it; the range also sizes the field for
// its longest text. Setting a value never runs a handler.

#include <cstdint>
#include <functional>

#include "base/strings/PString.h"
#include "ui/controls/UIValueBinding.h"
#include "ui/controls/selectors/UIValueSelectorBase.h"

class DataItem;
class UIPopUp;

// What a selector bound to a data item takes from the item's owner: the range, the steps,
// the text forms and the help. A processor option carries the same as its own fields.
template <typename T>
struct UIValueDescription {
    T minimum = 0;
    T maximum = 1;
    T step = 1;
    T increment = 1;
    const char* format = "%d";
    const char* unit = "";
    const char* help = "";
};

template <typename T>
class UIValueSelector : public UIValueSelectorBase {
public:
    using Handler = std::function<void(UIValueSelector<T>*)>;

    explicit UIValueSelector(int32_t flags = 0);
    ~UIValueSelector() override;

    // A selector bound to the item: range, steps, format and unit from the description, the
    // value from the item (fitted to the range and written back) and the description's help.
    // Its changes are written into the item.
    static UIValueSelector* UIValueSelectorForDataItem(DataItem* item,
                                                       const UIValueDescription<T>& description,
                                                       int32_t flags);
    // The same over a processor option: any descriptor with the fields item, min, max, step,
    // coarseStep, format, unit and helpText (the engine's option type), through the path above.
    template <typename Descriptor>
    static UIValueSelector* UIValueSelectorForOption(Descriptor& descriptor, int32_t flags) {
        return UIValueSelectorForDataItem(
            &descriptor.item,
            {descriptor.min, descriptor.max, descriptor.step, descriptor.coarseStep,
             descriptor.format.String(), descriptor.unit.String(), descriptor.helpText.String()},
            flags);
    }
    // Re-reads a bound item (someone else may have changed it): rounds to the step, clamps
    // into the range, writes the fitted value back and shows its text. Nothing without an
    // item. An option's descriptor is its item, so both names share one path.
    void RefreshFromDataItem();
    void RefreshFromDescriptor() { RefreshFromDataItem(); }

    // Null texts are empty. Sizes the field for the widest value text.
    void SetRange(T minimum, T maximum, T step, T increment, const char* format, const char* unit);
    // Rounds to the step, clamps into the range (taken in either order), stores through the
    // binding and shows the text. Runs no handler.
    void SetValue(T value);
    // A bound item's value, else the value last set (a bound variable is written, not read).
    T GetValue() const;
    // One increment up or down from the value rounded to the increment's grid.
    void StepUp();
    void StepDown();
    void SetChangeHandler(Handler handler) { changeHandler_ = std::move(handler); }
    PString GetWidestValueText() override;
    // The value text SetValue shows for a value.
    PString ValueText(T value) const;

    // The nearest multiple of the step (0 counts as 1), halves away from zero, never -0.
    static T RoundToStep(T value, T step);

    T Minimum() const { return minimum_; }
    T Maximum() const { return maximum_; }
    T Step() const { return step_; }
    T Increment() const { return increment_; }
    // The ends alone, without resizing (for owners that follow another value's range).
    void SetEnds(T minimum, T maximum) {
        minimum_ = minimum;
        maximum_ = maximum;
    }

    // Where the value lives; binding one replaces the other. A null pointer returns the
    // value to the selector's own store.
    void BindVariable(T* variable);
    void BindValueItem(DataItem* item);
    UIValueBinding& Binding() { return binding_; }

    // Run when an interaction has ended: a drag released, an auto-repeat that changed the
    // value, a typed value taken, a wheel notch.
    Handler endOfChangeHandler;
    // Plain look: a menu of choices (items carrying an int32 value) instead of typing.
    std::function<void(UIPopUp*)> menuBuilder;
    // With kSelectorCustomText: the value text, and the value read from typed text.
    std::function<PString(T)> formatCallback;
    std::function<T(const PString&)> parseCallback;

    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseWheel(PPoint point, float delta, int modifiers) override;
    void PreciseScroll(PPoint point, float dx, float dy, int modifiers) override;

private:
    T Fit(T value) const;
    void RunChange();
    void RunEndOfChange();
    void ArrowRepeat(bool down);
    void SideDrag();
    void PlainDrag(PPoint point, int modifiers);
    void StartTyping();
    void ChooseFromMenu();
    // The wheel of both looks, after the plain look's checks or the button look's area.
    void Wheel(PPoint point, float delta);

    T minimum_ = 0;
    T maximum_ = 1;
    T step_ = 1;
    T increment_ = 1;
    T value_ = 0;
    UIValueBinding binding_;
    bool boundToItem_ = false;
    Handler changeHandler_;
};

extern template class UIValueSelector<float>;
extern template class UIValueSelector<int32_t>;

// A preference panel's int field: fixed to its preferred height, its range, help text and
// variable, and showing the variable's value when there is one.
UIValueSelector<int32_t>* CreateIntValueSelector(int32_t* variable, int32_t minimum,
                                                 int32_t maximum, int32_t step, int32_t increment,
                                                 const char* format, const char* unit,
                                                 const char* helpText);
