#pragma once
// Preference collections: an Object publishes typed, labelled settings items, and a
// settings panel turns each into a control (GenerateUI) that reads and writes the item's
// variable itself. The items are members of their owner and register themselves when
// constructed, in order, with the owner's collection (the DataItem "PreferenceCollection"
// of the owner, made by the first item) or, without an owner, with one process-wide
// collection. The collection refers to the items; it never deletes them.
//
// Choices are given as (label, value) argument pairs after the first one, ended by a null
// label or by a label beginning with ':', whose rest is the item's help text.

#include <cstdarg>
#include <cstdint>
#include <functional>

#include "base/attributes/Object.h"
#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

class UIElement;

// One choice of an item: for a bit set a mask, for a byte choice only the low byte counts.
struct PCIState {
    PString label;
    int32_t value = 0;
};

using PreferenceHandler = std::function<void(int)>;

class PreferenceCollectionItem {
public:
    enum Kind : int32_t {
        kSwitch = 0,
        kInteger = 1,
        kChoice = 2,
        kNumber = 3,
        kBitSet = 4,
        kFormattedInteger = 5,
        kText = 6,
        kByteChoice = 7,
    };

    // Switch ("off" 0, "on" 1 as a check box).
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             const char* help);
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             PreferenceHandler handler, const char* help);
    // Integer in min..max.
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             int32_t min, int32_t max, const char* help);
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             PreferenceHandler handler, int32_t min, int32_t max, const char* help);
    // Formatted integer in min..max.
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             PreferenceHandler handler, const char* format, int32_t min,
                             int32_t max, const char* help);
    // Choice: pairs from the first, then the help terminator.
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             const char* firstLabel, int firstValue, ...);
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             PreferenceHandler handler, const char* firstLabel, int firstValue,
                             ...);
    // Bit set: one bit per pair, ended by a null label (no help text); unused is ignored.
    PreferenceCollectionItem(Object* owner, int32_t* value, const char* category, const char* label,
                             int32_t unused, const char* firstLabel, int firstBit, ...);
    // Number with a printf format.
    PreferenceCollectionItem(Object* owner, float* value, const char* category, const char* label,
                             const char* format, float min, float max, const char* help);
    PreferenceCollectionItem(Object* owner, float* value, const char* category, const char* label,
                             PreferenceHandler handler, const char* format, float min, float max,
                             const char* help);
    // Text; the label "nolabel" shows none.
    PreferenceCollectionItem(Object* owner, PString* value, const char* category, const char* label,
                             const char* help);
    // Byte choice: pairs from the first, then the help terminator.
    PreferenceCollectionItem(Object* owner, int8_t* value, const char* category, const char* label,
                             const char* firstLabel, int firstValue, ...);

    PreferenceCollectionItem(const PreferenceCollectionItem&) = delete;
    PreferenceCollectionItem& operator=(const PreferenceCollectionItem&) = delete;
    ~PreferenceCollectionItem();

    // The control for the item, to be added to a panel; labelWidth is the panel's label
    // column. Null for an unknown kind.
    UIElement* GenerateUI(float labelWidth);

    PString category;
    PString label;
    PString help;
    PString format;
    int32_t* value = nullptr;
    float* floatValue = nullptr;
    PString* textValue = nullptr;
    int8_t* byteValue = nullptr;
    int32_t min = 0;
    int32_t max = 0;
    float floatMin = 0;
    float floatMax = 0;
    int32_t kind = kSwitch;
    TObjectList<PCIState*> choices;
    PreferenceHandler handler;

private:
    void Register(Object* owner);
    // Reads pairs after the first until the terminator; with ':' its rest is the help text.
    void ReadChoices(const char* firstLabel, int firstValue, va_list* rest);
    UIElement* GenerateSwitchOrChoice(float labelWidth);
    UIElement* GenerateInteger(float labelWidth);
    UIElement* GenerateNumber(float labelWidth);
    UIElement* GenerateBitSet(float labelWidth);
    UIElement* GenerateText(float labelWidth);
    UIElement* GenerateByteChoice(float labelWidth);
    UIElement* WrapInLabelGroup(UIElement* control, float labelWidth);

    Object* owner_ = nullptr;
};

class PreferenceCollection : public Object {
public:
    static constexpr const char* kAttributeName = "PreferenceCollection";

    // The owner's collection (null owner: the process-wide one); null when no item was
    // registered with it yet.
    static PreferenceCollection* Of(Object* owner);
    // The owner's collection, made now when it has none.
    static PreferenceCollection* Ensure(Object* owner);

    // The index-th item (from 0) whose category is exactly category, or null.
    PreferenceCollectionItem* ItemAt(int32_t index, const char* category) const;
    int32_t CountItems() const { return items_.CountItems(); }
    void AddItem(PreferenceCollectionItem* item) { items_.AddItem(item); }
    void RemoveItem(PreferenceCollectionItem* item) { items_.RemoveItem(item); }

private:
    TList<PreferenceCollectionItem*> items_;
};

// True for an item of the held category, compared exactly (case-sensitive).
struct PreferenceCategoryIs {
    const char* category;
    bool operator()(const PreferenceCollectionItem* item) const;
};
