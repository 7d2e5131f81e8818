/*
 * Builds a bit mask of held modifier keys by joining SDL's keyboard state with environment
 * variables, which are read anew at every call.
 */
#include "platform/KeyboardState.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool StandInHeld(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0 && std::strcmp(value, "0") != 0;
}

uint32_t KeyboardModifiers() {
    // Without SDL video there is no keyboard state to read, so only the variables count.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
    SDL_Keymod mod = SDL_GetModState();
    uint32_t keys = 0;
    if ((mod & KMOD_CTRL) != 0) keys |= kModifierCtrl;
    if ((mod & KMOD_ALT) != 0) keys |= kModifierAlt;
    // Right shift is left out, while either Ctrl or Alt key counts.
    if ((mod & KMOD_LSHIFT) != 0) keys |= kModifierLeftShift;
    return keys;
}

}  // namespace

uint32_t GetModifierKeys() {
    return KeyboardModifiers() | StandInModifierKeys();
}

uint32_t StandInModifierKeys() {
    uint32_t keys = 0;
    if (StandInHeld("VORL_START_SAFE")) keys |= kModifierCtrl;
    if (StandInHeld("VORL_START_NO_AUDIO")) keys |= kModifierAlt;
    if (StandInHeld("VORL_START_SOFTWARE_RENDERER")) keys |= kModifierLeftShift;
    return keys;
}

}  // namespace platform
