#pragma once

// Names, icons and menu order of the LFO shapes (shape values 0 to 9).

#include <cstdint>
#include <functional>

#include "base/strings/PString.h"
#include "synth/dsp/LFOShape.h"

// Number of shapes in the menu.
constexpr int32_t kLFOShapeMenuCount = 10;

// The menu's shapes in menu order, with their names: for tables built at compile time.
struct LFOShapeMenuEntry {
    int32_t shape;
    const char* name;
};
inline constexpr LFOShapeMenuEntry kLFOShapeMenu[kLFOShapeMenuCount] = {
    {kLFOSine, "Sine"},
    {kLFOTriangle, "Triangle"},
    {kLFOSawUp, "Saw Up"},
    {kLFOSawDown, "Saw Down"},
    {kLFOSquare, "Square"},
    {kLFOSineSquared, "Sine Squared"},
    {kLFOSineCube, "Sine Cube"},
    {kLFOSquareRootSine, "Square Root Sine"},
    {kLFORandomSine1, "Random Sine 1"},
    {kLFORandomSine2, "Random Sine 2"},
};

PString GetLFOShapeName(int32_t shape);
// Four characters, the first in the highest byte ('!sin' for "Sine").
uint32_t GetLFOShapeIcon(int32_t shape);
// Rich text: the icon reference at scale 1.5, a space and the name.
PString GetLFOShapeLabel(int32_t shape);
// Shape value at a menu position; "Sine" (0) out of range.
int32_t GetLFOShapeAt(int32_t position);
void ForEachLFOShape(const std::function<void(int32_t)>& function);
