#pragma once
// The plain rules of the SDL window that need no display: which SDL window flags a look
// and the window flags give, the display scale from the renderer's output size, the
// mouse button bits, the wheel's deltas and the packing of size limits into a request.

#include <cstdint>
#include <string>

// Window flag bits the SDL window reads; the others belong to the window base.
constexpr uint32_t kWindowResizableWidth = 0x10;
constexpr uint32_t kWindowResizableHeight = 0x20;
constexpr uint32_t kWindowAlwaysOnTop = 0x2000;
constexpr uint32_t kWindowNoActivate = 0x20000;
constexpr uint32_t kWindowCreateHidden = 0x400000;
constexpr uint32_t kWindowToolTip = 0x8000000;

// Looks.
constexpr int32_t kLookDocument = 1;
constexpr int32_t kLookTitled = 2;
constexpr int32_t kLookPopUpMenu = 3;
constexpr int32_t kLookBorderless = 4;
constexpr int32_t kLookUtility = 5;

// Event types treated like mouse motion, button down, button up and wheel.
constexpr uint32_t kMotionEventAlias = 0x410;
constexpr uint32_t kButtonDownEventAlias = 0x411;
constexpr uint32_t kButtonUpEventAlias = 0x412;
constexpr uint32_t kWheelEventAlias = 0x413;

// SDL_CreateWindow flags (SDL_WindowFlags values).
uint32_t SDLWindowFlagsFor(int32_t look, uint32_t flags);

// Pixels per window unit: the renderer's width over the window's in whole numbers; 1 for a
// window inside a host, for the "software" driver and for any ratio other than 1 or 2.
int32_t DisplayScaleFor(int32_t rendererWidth, int32_t windowWidth, bool hasParent,
                        const std::string& renderDriver);

// Button bits: left 1, right 2, middle 4. From an SDL button number (1 left, 2 middle,
// 3 right) and from an SDL button state mask (1 left, 2 middle, 4 right).
int32_t ButtonsOfSDLButton(int32_t button);
int32_t ButtonsOfSDLButtonState(uint32_t state);

// What one SDL wheel event asks of the window. In precise mode both precise deltas (times
// the display scale) go on; otherwise one notch delta, a horizontal-only turn counting as
// vertical.
struct WheelDeltas {
    float dx = 0;
    float dy = 0;
    float preciseX = 0;
    float preciseY = 0;
};
WheelDeltas TranslateWheel(int32_t x, int32_t y, bool flipped, float preciseX, float preciseY);
// The delta for the notch wheel call.
float NotchDelta(const WheelDeltas& deltas);
// -1 undecided, 1 precise: an event with both precise values non-zero decides for good.
int8_t NextPreciseScrollMode(int8_t mode, float preciseX, float preciseY);

// (first << 16) | second, each cut to 16 bits; and back.
int32_t PackSizePair(float first, float second);
void UnpackSizePair(int32_t packed, int32_t* first, int32_t* second);

// Smooth resize: start size plus the pointer's travel, kept within [minimum, maximum]; a
// maximum of 0 counts as 64000.
int32_t SmoothResizeExtent(int32_t start, float travel, int32_t minimum, int32_t maximum);
