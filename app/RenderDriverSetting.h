#pragma once
// Which SDL renderer the program's window starts with: the user's choice in the settings
// (the editor's part of them, "sdl_render_driver") when they hold one, else the driver in
// use at the last quit; Left Shift held at start forces SDL's software renderer.

#include <cstdint>

#include "base/strings/PString.h"

class PMessage;

PString StartRenderDriver(const PMessage* settings, const PString& lastUsed);
// Hands the choice to the SDL layer; modifiers as GetModifierKeys reports them.
void ApplyStartRenderer(const PMessage* settings, const PString& lastUsed, uint32_t modifiers);
