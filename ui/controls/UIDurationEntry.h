#pragma once
// UIDurationEntry: a number field with a unit switch for a duration given either as time
// or as a number of quarter notes. One signed float carries both: zero or above is seconds,
// below zero minus a number of quarter notes. The field shows seconds or milliseconds (flag
// bit 0) or quarter notes; the switch chooses between the two units, or a plain label names
// a fixed unit (flag bit 1). The entry never converts between time and quarter notes: the
// engine reads the sign at the tempo of the moment.

#include <cstdint>
#include <functional>

#include "ui/core/element/UIElement.h"

template <typename T>
class UIValueSelector;
template <typename T>
class UIUniversalControllerT;

enum UIDurationEntryFlag : int32_t {
    kDurationMilliseconds = 1,  // time shown in milliseconds
    kDurationFixedUnit = 2,     // no unit switch
};

class UIDurationEntry : public UIElement {
public:
    using ChangeHandler = std::function<void(float value)>;

    UIDurationEntry(float value, int32_t flags, float timeMinimum, float timeMaximum,
                    float timeStep, float quarterMinimum, float quarterMaximum, float quarterStep,
                    const char* helpText);
    ~UIDurationEntry() override;

    // Shows the value in its unit (a value of 0 keeps the unit it had); runs no handler.
    void SetValue(float value);
    float Value() const { return value_; }
    bool IsQuarterNotes() const { return quarterNotes_; }
    void SetChangeHandler(ChangeHandler handler) { changeHandler_ = std::move(handler); }

    // The parts, for owners and tests; the switch is null with a fixed unit.
    UIValueSelector<float>* ValueField() const { return field_; }
    UIUniversalControllerT<int32_t>* UnitSwitch() const { return unitSwitch_; }

private:
    // What the field's and the switch's handlers do.
    void FieldChanged();
    void UnitChosen(int32_t unit);

    float value_ = 0;
    bool quarterNotes_ = false;
    int32_t flags_;
    float timeMinimum_, timeMaximum_, timeStep_;
    float quarterMinimum_, quarterMaximum_, quarterStep_;
    UIValueSelector<float>* field_ = nullptr;
    UIUniversalControllerT<int32_t>* unitSwitch_ = nullptr;
    ChangeHandler changeHandler_;
};
