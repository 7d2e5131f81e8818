#pragma once
// The vocabulary of controller sources: names, value ranges, the controller menu's order
// and the pitch-bend conversion. The tables are constants, read from any thread.

#include <cstdint>

// Row n names MIDI controller n; a leading '#' marks a controller the menus leave out.
extern const char* const MIDIControllerNameTable[128];
// How controller n forms its value: 0 plain 7-bit, a positive distance to the low half of
// a 14-bit pair, -1 the low half lies one below, -128 no controller of its own.
extern const int8_t MIDIControllerPairTable[128];
// The controllers of the controller menu, in menu order, and each controller's menu index
// (-1 when the menu leaves it out).
inline constexpr int32_t kControllerMenuCount = 62;
extern const uint8_t CompactControllerTable[kControllerMenuCount];
extern const int32_t CompactControllerIndexTable[128];

// Name of a controller source: a controller's row, a pseudo source's name, else
// "Invalid CC".
const char* GetMIDIControllerName(int32_t source);
// min is always 0; max 16383 for pitch bend and paired controllers, 1 for automation,
// else 127.
void GetMIDIControllerRange(int32_t source, int32_t* min, int32_t* max);
// Menu index 0-61: the listed controllers, 62 pitch bend, 63 note-on velocity; any other
// index gives controller 1.
int32_t ControllerMenuIndexToSource(int32_t index);
// The inverse; -1 for sources the menu does not offer.
int32_t ControllerSourceToMenuIndex(int32_t source);
int32_t ControllerMenuCount();
// 14-bit bend to -1..+1: 0 -> -1, 8192 -> 0, 16383 -> +1.
float PitchBendToBipolar(int32_t value);
