/*
 * Carries numbers between doubles and a DataItem, choosing the conversion by the item's type code.
 * A value to be stored goes through ValueLimitsOfItem and FitValue before WriteItemValue, which
 * casts without checking, so an unfitted value or NaN must not reach it. The three type switches
 * have to agree: a type missing from one gets empty limits, reads as 0 or is left unwritten.
 */
#include "ui/controls/UIValueStorage.h"

#include <cmath>

#include "base/attributes/DataItem.h"

namespace {
// The ends of the 64-bit ranges that a double holds exactly: the next doubles up are 2^63
// and 2^64, which the integers do not reach.
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt64High = 9223372036854774784.0;
constexpr double kUInt64High = 18446744073709549568.0;
}  // namespace

UIValueLimits ValueLimitsOfItem(uint32_t type) {
    switch (type) {
        case DataItem::kFloat:
            return ValueLimitsOf<float>();
        case DataItem::kByte:
            return ValueLimitsOf<int8_t>();
        case DataItem::kShort:
            return ValueLimitsOf<int16_t>();
        case DataItem::kLong:
            return ValueLimitsOf<int32_t>();
        case DataItem::kULong:
            return ValueLimitsOf<uint32_t>();
        case DataItem::kLongLong:
            return {kInt64Low, kInt64High, true, true};
        case DataItem::kULongLong:
            return {0, kUInt64High, true, true};
        default:
            return {0, 0, false, false};
    }
}

double FitValue(double value, const UIValueLimits& limits) {
    // Rounding comes before the bounds so that a value rounding past an end is still caught: 127.6
    // for a signed byte becomes 128, then 127. NaN fails both comparisons and falls through.
    if (limits.integer) value = std::round(value);
    if (value < limits.low) return limits.low;
    if (value > limits.high) return limits.high;
    return value;
}

double ReadItemValue(const DataItem& item) {
    switch (item.Type()) {
        case DataItem::kFloat:
            return item.AsFloat();
        case DataItem::kByte:
            return item.AsInt8();
        case DataItem::kShort:
            return item.AsInt16();
        case DataItem::kLong:
            return item.AsInt32();
        case DataItem::kULong:
            return item.AsUInt32();
        case DataItem::kLongLong:
            // Beyond 2^53 the double is only the nearest one: the largest int64 reads as 2^63,
            // which must be fitted again before it is written back.
            return static_cast<double>(item.AsInt64());
        case DataItem::kULongLong:
            return static_cast<double>(item.AsUInt64());
        default:
            return 0;
    }
}

void WriteItemValue(DataItem& item, double value) {
    switch (item.Type()) {
        case DataItem::kFloat:
            item.SetFloat(static_cast<float>(value));
            break;
        case DataItem::kByte:
        case DataItem::kShort:
        case DataItem::kLong:
            item.SetInt32(static_cast<int32_t>(value));
            break;
        case DataItem::kULong:
            // The cast goes through uint32_t because a value such as 3000000000 is outside int32's
            // range, where a direct cast from double would be undefined.
            item.SetInt32(static_cast<uint32_t>(value));
            break;
        case DataItem::kLongLong:
            item.SetInt64(static_cast<int64_t>(value));
            break;
        case DataItem::kULongLong:
            item.SetUInt64(static_cast<uint64_t>(value));
            break;
        default:
            break;
    }
}
