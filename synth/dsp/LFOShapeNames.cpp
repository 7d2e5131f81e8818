#include "synth/dsp/LFOShapeNames.h"

#include <cstdio>

#include "base/chunks/FourCC.h"

namespace {

constexpr int32_t kMenuOrder[kLFOShapeMenuCount] = {0, 4, 2, 3, 1, 7, 8, 9, 5, 6};

constexpr const char* kNames[kLFOShapeMenuCount] = {
    "Sine",         "Triangle",  "Saw Up",           "Saw Down",      "Square",
    "Sine Squared", "Sine Cube", "Square Root Sine", "Random Sine 1", "Random Sine 2"};

constexpr uint32_t kIcons[kLFOShapeMenuCount] = {
    FourCC("!sin"), FourCC("!tri"), FourCC("!sau"), FourCC("!sad"), FourCC("!sqr"),
    FourCC("!si2"), FourCC("!si3"), FourCC("!siR"), FourCC("!rnd"), FourCC("!rnd")};

// Menu position of a shape value; unknown values take the last position.
int32_t MenuPosition(int32_t shape) {
    for (int32_t i = 0; i < kLFOShapeMenuCount; ++i) {
        if (kMenuOrder[i] == shape) return i;
    }
    return kLFOShapeMenuCount - 1;
}

}  // namespace

PString GetLFOShapeName(int32_t shape) {
    return PString(kNames[MenuPosition(shape)]);
}

uint32_t GetLFOShapeIcon(int32_t shape) {
    return kIcons[MenuPosition(shape)];
}

PString GetLFOShapeLabel(int32_t shape) {
    int32_t position = MenuPosition(shape);
    uint32_t icon = kIcons[position];
    char text[64];
    std::snprintf(text, sizeof(text), "['%c%c%c%c':1.5] %s", static_cast<char>(icon >> 24),
                  static_cast<char>(icon >> 16), static_cast<char>(icon >> 8),
                  static_cast<char>(icon), kNames[position]);
    return PString(text);
}

int32_t GetLFOShapeAt(int32_t position) {
    if (position < 0 || position >= kLFOShapeMenuCount) return kMenuOrder[0];
    return kMenuOrder[position];
}

void ForEachLFOShape(const std::function<void(int32_t)>& function) {
    for (int32_t shape : kMenuOrder) function(shape);
}
