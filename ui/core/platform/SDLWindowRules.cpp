/*
 * Translates between SDL's values and the window's own: creation flags, display scale, mouse
 * buttons, wheel turns and size limits. Each function works from its arguments alone and keeps no
 * state. TranslateWheel's result is what NotchDelta reads, and UnpackSizePair reverses
 * PackSizePair.
 */
#include "ui/core/platform/SDLWindowRules.h"

#include <SDL.h>

#include <algorithm>

uint32_t SDLWindowFlagsFor(int32_t look, uint32_t flags) {
    uint32_t sdl = (flags & kWindowCreateHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    sdl |= SDL_WINDOW_ALLOW_HIGHDPI;
    // Returns before the look is read, so a tooltip gets neither a resizable nor a borderless flag
    // from it.
    if (flags & kWindowToolTip) return sdl | SDL_WINDOW_TOOLTIP | SDL_WINDOW_ALWAYS_ON_TOP;
    // SDL has one flag for both directions, so either bit is enough to set it.
    const bool resizable = (flags & (kWindowResizableWidth | kWindowResizableHeight)) != 0;
    switch (look) {
        case kLookDocument:
        case kLookTitled:
            if (resizable) sdl |= SDL_WINDOW_RESIZABLE;
            break;
        case kLookPopUpMenu:
            sdl |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS;
            break;
        case kLookBorderless:
            sdl |= SDL_WINDOW_BORDERLESS;
            break;
        case kLookUtility:
            sdl |= SDL_WINDOW_SKIP_TASKBAR;
            if (resizable) sdl |= SDL_WINDOW_RESIZABLE;
            break;
        default:
            break;
    }
    if (flags & kWindowAlwaysOnTop) sdl |= SDL_WINDOW_ALWAYS_ON_TOP;
    return sdl;
}

int32_t DisplayScaleFor(int32_t rendererWidth, int32_t windowWidth, bool hasParent,
                        const std::string& renderDriver) {
    if (hasParent || windowWidth <= 0 || renderDriver == "software") return 1;
    // Whole-number division: 2560 over 1280 gives 2, 2559 over 1280 gives 1, and 3840 over 1280
    // gives 3, which falls back to 1.
    int32_t scale = rendererWidth / windowWidth;
    return scale == 2 ? 2 : 1;
}

// SDL numbers middle 2 and right 3, while the bits here are right 2 and middle 4, so the number
// cannot be passed through.
int32_t ButtonsOfSDLButton(int32_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 4;
        case SDL_BUTTON_RIGHT:
            return 2;
        default:
            return 0;
    }
}

// Middle and right swap places: SDL's mask 5 (left and right) becomes 3, and its mask 2 (middle)
// becomes 4.
int32_t ButtonsOfSDLButtonState(uint32_t state) {
    int32_t buttons = 0;
    if (state & SDL_BUTTON_LMASK) buttons |= 1;
    if (state & SDL_BUTTON_MMASK) buttons |= 4;
    if (state & SDL_BUTTON_RMASK) buttons |= 2;
    return buttons;
}

WheelDeltas TranslateWheel(int32_t x, int32_t y, bool flipped, float preciseX, float preciseY) {
    WheelDeltas d;
    // One axis is negated in either case: a turn of (1, 1) gives (1, -1) when flipped and (-1, 1)
    // when not.
    if (flipped) {
        d.dx = static_cast<float>(x);
        d.dy = static_cast<float>(-y);
        d.preciseX = preciseX;
        d.preciseY = -preciseY;
    } else {
        d.dx = static_cast<float>(-x);
        d.dy = static_cast<float>(y);
        d.preciseX = -preciseX;
        d.preciseY = preciseY;
    }
    return d;
}

float NotchDelta(const WheelDeltas& deltas) {
    // The horizontal delta counts only when there is no vertical one: (3, 0) gives 3, but (3, -1)
    // gives -1.
    return (deltas.dx != 0 && deltas.dy == 0) ? deltas.dx : deltas.dy;
}

int8_t NextPreciseScrollMode(int8_t mode, float preciseX, float preciseY) {
    if (mode == -1 && preciseX != 0 && preciseY != 0) return 1;
    return mode;
}

int32_t PackSizePair(float first, float second) {
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined. Fractions are dropped: 640.9 and 480 pack to 0x028001E0.
    uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(first)) & 0xFFFF;
    uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(second)) & 0xFFFF;
    return static_cast<int32_t>((a << 16) | b);
}

void UnpackSizePair(int32_t packed, int32_t* first, int32_t* second) {
    uint32_t bits = static_cast<uint32_t>(packed);
    // Limits of -1 (none) travel as 0xFFFF and come back as -1.
    auto widen = [](uint32_t v) { return v == 0xFFFF ? -1 : static_cast<int32_t>(v); };
    *first = widen(bits >> 16);
    *second = widen(bits & 0xFFFF);
}

int32_t SmoothResizeExtent(int32_t start, float travel, int32_t minimum, int32_t maximum) {
    if (maximum <= 0) maximum = 64000;
    int32_t extent = start + static_cast<int32_t>(travel);
    // std::clamp needs its upper bound to be no lower than its lower one, so the minimum wins a
    // conflict: with a minimum of 300 and a maximum of 200 the extent is 300.
    return std::clamp(extent, minimum, std::max(minimum, maximum));
}
