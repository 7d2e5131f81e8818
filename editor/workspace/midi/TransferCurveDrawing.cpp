// Transfer curves as filled areas with handles, and the plus sign of an adding assignment.
#include "editor/workspace/midi/TransferCurveDrawing.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "ui/core/draw/ColorResolution.h"

namespace {

// Paints a curve column by column: the filled area, the ground above it, the middle line if
// wanted, and one partly covered pixel on top as the soft edge. The handles come last and so lie
// over the area. Colours are resolved once before the loop, with 0 kept as the mark of a
// transparent ground.
constexpr uint32_t kMiddleLineTint = 0x40ffffff;

uint32_t Resolved(uint32_t colour) {
    return colour != 0 ? ResolveColor(colour) : 0;
}

// The curve colour at alpha a over the ground. Over a transparent ground the pixel takes
// the colour at that alpha, so that the edge still blends over whatever it is drawn on.
uint32_t EdgeColour(uint32_t ground, uint32_t colour, uint32_t alpha) {
    const uint32_t overlay = (colour & 0xffffff) | (alpha << 24);
    return (ground >> 24) == 0 ? overlay : BlendColor(ground, overlay);
}

}  // namespace

// In a rectangle 100 wide and 50 high at the origin, a point at x 0.5 with value 1 and radius 4
// lands on pixel (50, 0). Its square would span -4 to 4 vertically and is moved down to 0 to 8.
PRect TransferHandleSquare(PRect rect, const CurvePoint& point, float handleRadius) {
    const float px = std::floor(rect.Width() * point.x + rect.left + 0.5f);
    const float py = std::floor(rect.bottom - rect.Height() * point.value + 0.5f);
    return PRect(px - handleRadius, py - handleRadius, px + handleRadius, py + handleRadius)
        .MoveInside(rect);
}

void DrawTransferCurve(PBufferWindow* buffer, PRect rect, const MultiSegmentCurve* curve,
                       uint32_t background, uint32_t curveColour, float handleRadius,
                       uint32_t highlightedHandleColour, uint32_t handleColour, bool middleLine) {
    // Written as negated comparisons so that a NaN size is turned away too.
    if (buffer == nullptr || curve == nullptr || !(rect.Width() > 0) || !(rect.Height() > 0))
        return;
    const uint32_t ground = Resolved(background);
    const uint32_t colour = Resolved(curveColour);
    const uint32_t middle = BlendColor(ground, kMiddleLineTint);
    const float width = rect.Width();
    const float height = rect.Height();
    const float half = std::floor((height + 1) * 0.5f);
    for (float x = rect.left; x < rect.right; x += 1) {
        float v = curve->GetValue((x - rect.left) * (1 / width)) * height;
        // Values beyond the curve's range (an overshooting segment, a random table) stay in
        // the rectangle.
        v = std::isfinite(v) ? std::clamp(v, 0.0f, height) : 0.0f;
        // At least one row is filled, so a curve lying at 0 still shows as a line.
        const float g = std::max(std::floor(v), 1.0f);
        buffer->FillRect(PRect(x, rect.bottom - g, x + 1, rect.bottom), 0, colour);
        buffer->FillRect(PRect(x, rect.top, x + 1, rect.bottom - g), 0, ground);
        // At height 50 half is 25 and the line takes the 26th row from the bottom. A column with g
        // 24 has its edge in the 25th, so the two do not meet.
        if (middleLine && g < half)
            buffer->FillRect(PRect(x, rect.bottom - half - 1, x + 1, rect.bottom - half), 0,
                             middle);
        // The fraction of the next pixel that is covered: v 12.5 fills 12 rows and gives the 13th
        // alpha 127. Below 1 it is negative, as g was raised to 1, and no edge is drawn.
        const float f = v - g;
        if (f > 0 && rect.bottom - g - 1 >= rect.top) {
            const auto alpha = static_cast<uint32_t>(f * 255);
            buffer->FillRect(PRect(x, rect.bottom - g - 1, x + 1, rect.bottom - g), 0,
                             EdgeColour(ground, colour, alpha));
        }
    }
    if (!(handleRadius > 0)) return;
    const uint32_t highlighted = Resolved(highlightedHandleColour);
    const uint32_t handle = Resolved(handleColour);
    for (int32_t i = 0; i < curve->CountPoints(); ++i) {
        const CurvePoint& point = *curve->GetPoint(i);
        buffer->FillRect(TransferHandleSquare(rect, point, handleRadius), 0,
                         point.flag != 0 ? highlighted : handle);
    }
}

void DrawPlusSign(PBufferWindow* buffer, PPoint at, uint32_t colour) {
    if (buffer == nullptr) return;
    const uint32_t c = Resolved(colour);
    buffer->FillRect(PRect(at.x + 4, at.y, at.x + 6, at.y + 10), 0, c);
    buffer->FillRect(PRect(at.x, at.y + 4, at.x + 10, at.y + 6), 0, c);
}
