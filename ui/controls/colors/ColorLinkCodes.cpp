/*
 * Packs signed percentages into a link's amount byte and back, and words a link for the colour
 * control's transformation field. LinkCaption relies on DecodeLinkPercentage for the number it
 * prints, so the packing and its inverse must change together.
 */
#include "ui/controls/colors/ColorLinkCodes.h"

#include <cstdlib>

namespace {
constexpr int32_t kStep = 5;
constexpr int32_t kAmountPerStep = 13;
// From this many steps on a percentage takes the end of the byte.
constexpr int32_t kFullSteps = 20;
}  // namespace

uint8_t EncodeLinkPercentage(int32_t percent) {
    const int32_t steps = std::abs(percent) / kStep;
    if (percent >= 0)
        return steps < kFullSteps ? static_cast<uint8_t>(steps * kAmountPerStep) : 255;
    // Negative amounts count down from 255: -20 is 4 steps, so 255 - 52 = 203.
    return steps < kFullSteps ? static_cast<uint8_t>(255 - steps * kAmountPerStep) : 1;
}

int32_t DecodeLinkPercentage(uint8_t amount) {
    if (amount == 255) return 100;
    if (amount == 1) return -100;
    // The remainder tells the sign. Positive amounts are multiples of 13 (52 gives 20), while 255
    // less a multiple of 13 always leaves 8 (203 gives -20). The two full-scale codes fit neither
    // pattern and are tested first.
    if (amount % kAmountPerStep == 0) return amount / kAmountPerStep * kStep;
    return -((255 - amount) / kAmountPerStep) * kStep;
}

bool LinkCaption(uint32_t link, PString& caption) {
    const uint32_t kind = LinkKind(link);
    const int32_t d = DecodeLinkPercentage(LinkAmount(link));
    // A kind of 0 with a nonzero amount is no plain link; it reaches the default case and is
    // refused.
    if (kind == UI_LINK_NONE && d == 0) {
        caption = "+";
        return true;
    }
    const char* format = nullptr;
    switch (kind) {
        case UI_LINK_LIGHTEN:
            format = "Lighten By %d%%";
            break;
        case UI_LINK_DARKEN:
            format = "Darken By %d%%";
            break;
        case UI_LINK_OPACITY:
            format = "Set Opacity To %d%%";
            break;
        case UI_LINK_SATURATE:
            format = "Saturate By %d%%";
            break;
        case UI_LINK_DESATURATE:
            format = "Desaturate By %d%%";
            break;
        case UI_LINK_HUE:
            format = "Change Hue By %d%%";
            break;
        case UI_LINK_BLACK_OR_WHITE:
            caption = "Auto Black Or White";
            return true;
        default:
            return false;
    }
    caption = PString::Format(format, d);
    return true;
}
