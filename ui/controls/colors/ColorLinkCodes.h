#pragma once
// The link values of colour tokens as the colour control reads and writes them. A token
// that follows another holds that token's code (bits 16-23), a transformation kind (bits
// 8-15) and an amount (bits 0-7). Percentages in steps of 5 are packed into the amount byte
// in 13ths (positive from 0 up, negative from 255 down, 100 % as 255 and -100 % as 1), and
// the captions the control shows for a link are made here.

#include <cstdint>

#include "base/strings/PString.h"

// The transformation kinds the control offers.
enum UIColorLinkKind : uint32_t {
    UI_LINK_NONE = 0,
    UI_LINK_LIGHTEN = 1,
    UI_LINK_DARKEN = 2,
    UI_LINK_OPACITY = 3,
    UI_LINK_SATURATE = 4,
    UI_LINK_DESATURATE = 5,
    UI_LINK_BLACK_OR_WHITE = 8,
    UI_LINK_HUE = 11,
};

// The luminance above which the black-or-white link gives black.
inline constexpr uint8_t kBlackOrWhiteThreshold = 140;

// A percentage (a multiple of 5; others are truncated to one) as an amount byte.
uint8_t EncodeLinkPercentage(int32_t percent);
// The percentage an amount byte stands for.
int32_t DecodeLinkPercentage(uint8_t amount);

inline uint32_t LinkTarget(uint32_t link) {
    return link & 0xFFFF0000u;
}
inline uint32_t LinkKind(uint32_t link) {
    return (link >> 8) & 0xFF;
}
inline uint8_t LinkAmount(uint32_t link) {
    return static_cast<uint8_t>(link & 0xFF);
}

// The transformation field's caption for a link: "+" for a plain link, the kind's text
// ("Lighten By 20%", "Auto Black Or White") otherwise; false for a kind the control does
// not offer, whose caption the caller leaves as it is.
bool LinkCaption(uint32_t link, PString& caption);
