/*
 * Translates LFO shape values into what a menu shows. MenuPosition finds the row of a shape, and
 * that row indexes both the menu table and the icon table, from which the name, icon and label are
 * built.
 */
#include "synth/dsp/LFOShapeNames.h"

#include <cstdio>

#include "base/chunks/FourCC.h"

namespace {

// Must stay in the order of kLFOShapeMenu, since both tables are read with the same position. The
// two random shapes share an icon.
constexpr uint32_t kIcons[kLFOShapeMenuCount] = {
    FourCC("!sin"), FourCC("!tri"), FourCC("!sau"), FourCC("!sad"), FourCC("!sqr"),
    FourCC("!si2"), FourCC("!si3"), FourCC("!siR"), FourCC("!rnd"), FourCC("!rnd")};

// Menu position of a shape value; unknown values take the last position.
int32_t MenuPosition(int32_t shape) {
    for (int32_t i = 0; i < kLFOShapeMenuCount; ++i) {
        if (kLFOShapeMenu[i].shape == shape) return i;
    }
    return kLFOShapeMenuCount - 1;
}

}  // namespace

PString GetLFOShapeName(int32_t shape) {
    return PString(kLFOShapeMenu[MenuPosition(shape)].name);
}

uint32_t GetLFOShapeIcon(int32_t shape) {
    return kIcons[MenuPosition(shape)];
}

PString GetLFOShapeLabel(int32_t shape) {
    int32_t position = MenuPosition(shape);
    uint32_t icon = kIcons[position];
    char text[64];
    // Unpacks the icon from its highest byte down, giving "['!sin':1.5] Sine" for the sine. The
    // longest name makes 29 characters, well within the buffer.
    std::snprintf(text, sizeof(text), "['%c%c%c%c':1.5] %s", static_cast<char>(icon >> 24),
                  static_cast<char>(icon >> 16), static_cast<char>(icon >> 8),
                  static_cast<char>(icon), kLFOShapeMenu[position].name);
    return PString(text);
}

int32_t GetLFOShapeAt(int32_t position) {
    if (position < 0 || position >= kLFOShapeMenuCount) return kLFOShapeMenu[0].shape;
    return kLFOShapeMenu[position].shape;
}

void ForEachLFOShape(const std::function<void(int32_t)>& function) {
    for (const LFOShapeMenuEntry& entry : kLFOShapeMenu) function(entry.shape);
}
