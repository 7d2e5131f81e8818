#pragma once
// The modifier keys held at the moment of the call. Where SDL video runs, SDL's keyboard
// state is read; in addition each key has an environment variable that stands in for it
// where no keyboard can be read (a server, CI, tests): set to anything but "" or "0" it
// counts as held.

#include <cstdint>

namespace platform {

constexpr uint32_t kModifierCtrl = 0x2;        // VORL_START_SAFE
constexpr uint32_t kModifierAlt = 0x4;         // VORL_START_NO_AUDIO
constexpr uint32_t kModifierLeftShift = 0x80;  // VORL_START_SOFTWARE_RENDERER

uint32_t GetModifierKeys();

// Those of the modifier bits that only an environment variable holds: no key is down.
uint32_t StandInModifierKeys();

}  // namespace platform
