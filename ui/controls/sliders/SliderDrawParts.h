#pragma once
// What the two sliders share in drawing: the theme tokens and their stand-ins, the filled
// and outlined boxes, the groove parts, the faded colours, clipping across, and the range
// formats built from a value format.

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chunks/PBufferWindow.h"
#include "base/strings/PString.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/DrawShadedBox.h"

namespace slider_draw {

constexpr uint32_t kCornerToken = 0x870000;  // "Slider corner rounding"
constexpr int32_t kCornerDefault = 5;
constexpr uint32_t kEdgeToken = 0x880000;       // "Slider edge color"
constexpr uint32_t kRightPartToken = 0xe50be6;  // the selected range, shifted
constexpr uint32_t kTextToken = 0xe60000;       // "Slider text normal"
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kKnobGrey = 0xff666666;
constexpr uint32_t kGrooveShade = 0x22000000;
constexpr uint32_t kGrooveLight = 0x44ffffff;

// What the tokens are without a colour manager.
constexpr uint32_t kFillDefault = 0xff0085e3;
constexpr uint32_t kTrackDefault = 0xff303030;
constexpr uint32_t kEdgeDefault = 0x20ffffff;
constexpr uint32_t kTextDefault = 0xffe0e0e0;
constexpr uint32_t kLabelDefault = 0xffa0a0a0;

inline uint32_t HalfAlpha(uint32_t c) {
    return ((c >> 1) & 0x7f000000u) | (c & 0xffffffu);
}

inline uint32_t FaintAlpha(uint32_t c) {
    return (c & 0xffffffu) | 0x60000000u;
}

inline void FilledBox(PBufferWindow* b, PRect box, int32_t r, uint32_t colour) {
    DrawShadedBox(b, box, 0, 0, r, colour, 0, false, false, 3);
}

inline void Outline(PBufferWindow* b, PRect box, int32_t r, uint32_t edge) {
    DrawShadedBox(b, box, 1, edge, r, 0, 0, false, false, 3);
}

// Draws with the clip narrowed to its part inside the limit, then restores it.
template <typename Draw>
inline void ClippedTo(PBufferWindow* b, PRect limit, Draw draw) {
    const PRect saved = b->ClipRect();
    PRect narrowed = saved;
    narrowed.left = std::max(saved.left, limit.left);
    narrowed.right = std::min(saved.right, limit.right);
    narrowed.top = std::max(saved.top, limit.top);
    narrowed.bottom = std::min(saved.bottom, limit.bottom);
    if (narrowed.right > narrowed.left && narrowed.bottom > narrowed.top) {
        b->SetClipRect(narrowed);
        draw();
    }
    b->SetClipRect(saved);
}

// The same narrowed to [left, right) across, or to [top, bottom) down.
template <typename Draw>
inline void ClippedAcross(PBufferWindow* b, float left, float right, Draw draw) {
    const PRect clip = b->ClipRect();
    ClippedTo(b, PRect(left, clip.top, right, clip.bottom), draw);
}
template <typename Draw>
inline void ClippedDown(PBufferWindow* b, float top, float bottom, Draw draw) {
    const PRect clip = b->ClipRect();
    ClippedTo(b, PRect(clip.left, top, clip.right, bottom), draw);
}

// A groove part: the colour, a dark band along its top and a light line at its bottom.
inline void GroovePart(PBufferWindow* b, float left, float right, float top, float bottom,
                       uint32_t colour) {
    if (right <= left) return;
    b->FillRect(PRect(left, top + 1, right, bottom - 1), 0, colour);
    b->FillRect(PRect(left, top + 1, right, top + 3), 1, kGrooveShade);
    b->FillRect(PRect(left, bottom - 2, right, bottom - 1), 1, kGrooveLight);
}

// A range format repeats the format's first conversion around a '-': "Name: %.0f" becomes
// "Name: %.0f-%.0f". The conversion is the '%' and the run of characters that follows it
// from the set; a doubled '%' is no conversion.
inline PString RangeFormatOf(const PString& format, const char* conversionCharacters) {
    const char* text = format.String();
    for (int i = 0; text[i] != 0; ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        int end = i + 1;
        while (text[end] != 0 && std::strchr(conversionCharacters, text[end]) != nullptr) ++end;
        const std::string before(text, static_cast<size_t>(i));
        const std::string conversion(text + i, static_cast<size_t>(end - i));
        return PString(before + conversion + "-" + conversion + (text + end));
    }
    return format;
}

// The name part of a label format, with the '%' it doubled shown single again.
inline PString NameOfLabel(const PString& labelFormat) {
    return labelFormat.BeforeFirst(':').ReplaceAll("%%", "%");
}

inline void SetText(PTextLayout* layout, const PString& text, uint32_t colour) {
    if (std::strcmp(layout->Text(), text.String()) != 0) layout->SetTextString(text);
    layout->SetColor(colour);
}

}  // namespace slider_draw
