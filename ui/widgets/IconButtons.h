#pragma once
// The icon buttons that panels, browsers and list rows share: a button turned into an
// icon (toggle or push) in given colours, fixed to the icon's size. Codes the icon
// factory does not draw are looked up among the embedded images.

#include <cstdint>

class PBufferWindow;
class UIButton;

// What an icon button shows: its off image, its on image and (for 'flsh') its disabled
// one, from the icon cache or the embedded images, which own them; null where none is
// known. The colours and size are SetupIconButton's.
struct IconButtonImages {
    const PBufferWindow* off = nullptr;
    const PBufferWindow* on = nullptr;
    const PBufferWindow* third = nullptr;
};
IconButtonImages IconButtonImagesOf(uint32_t icon, uint32_t onIcon, int32_t size, uint32_t colour,
                                    uint32_t onColour);

// Colour 0 is the button-text token resolved now; on colour 0 is "Global selection
// active" ('clea' is always light red). Size below 8 is relative to the line height.
void SetupIconButton(UIButton* button, uint32_t icon, uint32_t onIcon, bool push, const char* help,
                     int32_t size, uint32_t colour, uint32_t onColour);
// A new button labelled "X", set up as above.
UIButton* CreateIconButton(uint32_t icon, uint32_t onIcon, bool push, const char* help,
                           int32_t size, uint32_t colour, uint32_t onColour);
