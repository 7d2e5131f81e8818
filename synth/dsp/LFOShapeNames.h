#pragma once

// Names, icons and menu order of the LFO shapes (shape values 0 to 9).

#include <cstdint>
#include <functional>

#include "base/strings/PString.h"

// Number of shapes in the menu.
constexpr int32_t kLFOShapeMenuCount = 10;

PString GetLFOShapeName(int32_t shape);
// Four characters, the first in the highest byte ('!sin' for "Sine").
uint32_t GetLFOShapeIcon(int32_t shape);
// Rich text: the icon reference at scale 1.5, a space and the name.
PString GetLFOShapeLabel(int32_t shape);
// Shape value at a menu position; "Sine" (0) out of range.
int32_t GetLFOShapeAt(int32_t position);
void ForEachLFOShape(const std::function<void(int32_t)>& function);
