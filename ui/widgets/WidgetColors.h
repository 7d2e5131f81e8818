#pragma once
// Resolves a widget colour (ARGB value, or a colour token: alpha byte 0) at draw time, so
// that a theme change shows without touching the widget. Tokens fall back to the given
// colour when there is no colour manager.

#include <cstdint>

#include "ui/core/colors/UIColorManager.h"

inline uint32_t ResolveWidgetColor(uint32_t colour, uint32_t withoutManager) {
    if ((colour >> 24) != 0) return colour;
    UIColorManager* manager = UIColorManager::Current();
    return manager ? manager->GetColor(colour) : withoutManager;
}
