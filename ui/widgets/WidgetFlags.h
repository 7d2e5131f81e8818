#pragma once
// Element flag bits that the widgets set or test beyond the ones the element base names.

#include <cstdint>

namespace widget_flags {
constexpr uint32_t kRadioButton = 0x4;
constexpr uint32_t kRadioButtonInParent = 0x100;
constexpr uint32_t kRadioButtonCheckFirstChild = 0x400;
// Radio clearing searches two levels deep.
constexpr uint32_t kRadioTwoLevels = 0x800000;
constexpr uint32_t kStopMouseDownSearch = 0x8000000;
constexpr uint32_t kPreferredWidthIsMinimum = 0x10000000;
}  // namespace widget_flags
