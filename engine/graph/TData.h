#pragma once
// TData<int> and TData<float>: a processor setting that MIDI cannot move (a choice or a
// plain number): its value as a DataItem, range, steps, display settings, help text and
// the labelled choices a menu offers. Chunks store the value as a 'Data' record.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"

template <typename T>
struct TDataChoice {
    T value;
    PString label;
};

template <typename T>
class TData {
public:
    // A choice setting: the value, its help text and the (value, label) entries in order.
    TData(T initial, const char* help, std::initializer_list<std::pair<T, const char*>> choices)
        : item(initial), helpText(help) {
        for (const auto& [choiceValue, label] : choices) {
            list.AddItem(new TDataChoice<T>{choiceValue, PString(label)});
        }
    }
    TData(T initial, T minimum, T maximum, T stepSize, T coarse, const char* formatText,
          const char* unitText, const char* help)
        : item(initial),
          min(minimum),
          max(maximum),
          step(stepSize),
          coarseStep(coarse),
          format(formatText),
          unit(unitText),
          helpText(help) {}
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    T Get() const;
    void Set(T x) { item = x; }

    void Flatten(PBuffer& buffer) const { item.Flatten(buffer); }
    // 0, or -1 (value unchanged) when the record cannot be read.
    int32_t Unflatten(PBuffer& buffer) {
        int32_t result = item.Unflatten(buffer);
        return result == 0 || result == DataItem::kOlderLayout ? 0 : -1;
    }

    int32_t CountChoices() const { return list.CountItems(); }
    const TDataChoice<T>* ChoiceAt(int32_t i) const { return list.ItemAt(i); }

    DataItem item;
    T min{};
    T max{};
    T step{};
    T coarseStep{};
    PString format;
    PString unit;
    PString helpText;
    TObjectList<TDataChoice<T>*> list;
};

template <>
inline int32_t TData<int32_t>::Get() const {
    return item.AsInt32();
}

template <>
inline float TData<float>::Get() const {
    return item.AsFloat();
}
