#pragma once
// Key tables: the framework's key codes (UIKeyCodes.h) and plain characters for SDL key
// codes, and the modifier mask bits for SDL's modifier state. The SDL key values are
// written out here so that the tables need no SDL header.

#include <cstdint>

#include "ui/core/input/UIKeyCodes.h"

// The framework key code of an SDL key code; 0 when the press is not reported (the lock
// keys, the modifier keys and key code 0).
int32_t KeyCodeForSDLKey(int32_t sdlKey);

// The key's plain character: printable keys and keypad keys; 0 for every other key.
int32_t PlainCharForSDLKey(int32_t sdlKey);

// Left or right Ctrl, Alt or Shift: their presses only refresh the hover feedback.
bool IsHoverModifierSDLKey(int32_t sdlKey);

// The mask bits for SDL's modifier state word (SDL_Keymod).
uint32_t ModifiersFromSDLKeymod(uint32_t keymod);
