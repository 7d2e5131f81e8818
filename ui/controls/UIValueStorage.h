#pragma once
// The places a value binding stores numbers into: the limits of each storage type (so a
// value is held within what the place can take before it is converted, never cast out of
// range), and a DataItem's number read and written by the item's own type.

#include <cstdint>
#include <limits>
#include <type_traits>

class DataItem;

struct UIValueLimits {
    double low = 0;
    double high = 0;
    bool integer = false;
    // False for a place that holds no number.
    bool numeric = true;
};

template <typename T>
constexpr UIValueLimits ValueLimitsOf() {
    if constexpr (std::is_floating_point_v<T>) {
        return {-static_cast<double>(std::numeric_limits<T>::max()),
                static_cast<double>(std::numeric_limits<T>::max()), false, true};
    } else {
        static_assert(sizeof(T) <= 4, "64-bit integers do not fit a double's whole numbers");
        return {static_cast<double>(std::numeric_limits<T>::min()),
                static_cast<double>(std::numeric_limits<T>::max()), true, true};
    }
}

// By the item's type code (without the bound bit): floats, the signed byte, short and long,
// the unsigned long, and the 64-bit integers; anything else holds no number.
UIValueLimits ValueLimitsOfItem(uint32_t type);
// Within the limits; integer places take the nearest whole number, halves away from zero.
// NaN stays NaN.
double FitValue(double value, const UIValueLimits& limits);
// 0 for an item without a number.
double ReadItemValue(const DataItem& item);
// A value already fitted to the item's limits; an item without a number is left alone.
// The item's setter tells its subscribers when the value changed.
void WriteItemValue(DataItem& item, double value);
