/*
 * Draws a filled box with an optional edge, either square or with rounded corners on chosen sides.
 * DrawShadedBox limits the edge width, has MakeShades turn the shading number into colours, and
 * passes both to RoundedPath or SquarePath depending on the radius. The rounded route paints the
 * face as three bands, then the four corners under a narrowed clip, then the edge over them. The
 * clip rectangle belongs to the destination and is shared by all steps, so it is put back after
 * each use.
 */
#include "ui/widgets/DrawShadedBox.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/GradientFill.h"
#include "ui/core/draw/ColorFunctions.h"

namespace {

enum class Shade { kFlat, kGradient, kGlass };

// The kind decides which colours are valid: kFlat uses none of them and is painted with the plain
// fill colour.
struct Shades {
    Shade kind = Shade::kFlat;
    uint32_t top = 0, bottom = 0;                                         // gradient kinds
    uint32_t upperStart = 0, upperEnd = 0, lowerStart = 0, lowerEnd = 0;  // glass kinds
};

uint32_t GlassColour(uint32_t fill, uint32_t hueSaturation, int32_t value) {
    // The value shares a packed word with hue and saturation, so it must stay within one byte or
    // it would spill into the saturation. The alpha does not go through the conversion and is
    // taken from the fill again at the end.
    uint32_t v = static_cast<uint32_t>(std::clamp(value, 0, 255));
    uint32_t rgb = HSVToRGBPacked(0xFF000000u | (hueSaturation & 0x00FFFF00u) | v);
    return (fill & 0xFF000000u) | (rgb & 0x00FFFFFFu);
}

Shades MakeShades(uint32_t fill, int32_t shading, bool darker) {
    Shades s;
    if (shading == 0) return s;
    if (shading >= 4 && shading <= 6) {
        // Value bytes of the upper start and end and the lower start and end.
        static const int32_t kValues[3][4] = {
            {246, 102, 198, 102}, {230, 86, 166, 70}, {214, 70, 134, 38}};
        const int32_t* v = kValues[shading - 4];
        // The darker form lowers all four values by 16: shading 5 goes from 230, 86, 166, 70 to
        // 214, 70, 150, 54. Hue and saturation stay those of the fill.
        const int32_t d = darker ? 16 : 0;
        uint32_t hs = RGBToHSVPacked(fill);
        s.kind = Shade::kGlass;
        s.upperStart = GlassColour(fill, hs, v[0] - d);
        s.upperEnd = GlassColour(fill, hs, v[1] - d);
        s.lowerStart = GlassColour(fill, hs, v[2] - d);
        s.lowerEnd = GlassColour(fill, hs, v[3] - d);
        return s;
    }
    // Numbers other than 0, 1, 2 and 4 to 6 end up with the strongest alpha, 0x43. The same alpha
    // is used with white for the top and with black for the bottom, so the fill is lightened and
    // darkened by equal weights.
    uint32_t a = shading == 1 ? 0x13u : shading == 2 ? 0x23u : 0x43u;
    s.kind = Shade::kGradient;
    s.top = BlendColor(fill, (a << 24) | 0xFFFFFFu);
    s.bottom = BlendColor(fill, a << 24);
    return s;
}

// The ends of the colour ramp are given apart from the rectangle, so several rectangles can show
// slices of one ramp without a visible seam. Empty or reversed rectangles are skipped, and callers
// count on that.
void Gradient(PBufferWindow* b, PRect r, float from, uint32_t c1, float to, uint32_t c2, float x) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    FillLinearGradient(b, r, PPoint(x, from), c1, PPoint(x, to), c2);
}

struct Box {
    float l, t, r, b;
};

void RoundedFace(PBufferWindow* d, const Box& k, float r, float mid, uint32_t fill, int32_t m,
                 const Shades& s) {
    // The three bands touch but do not overlap, so a translucent fill is not laid down twice. For
    // a box of 100 by 40 with radius 10, the middle covers 0, 10 to 100, 30, the top 10, 0 to 90,
    // 10 and the bottom 10, 30 to 90, 40. The four squares left over are the corners.
    PRect middle(k.l, k.t + r, k.r, k.b - r), top(k.l + r, k.t, k.r - r, k.t + r),
        bottom(k.l + r, k.b - r, k.r - r, k.b);
    switch (s.kind) {
        case Shade::kFlat:
            d->FillRect(middle, m, fill);
            d->FillRect(top, m, fill);
            d->FillRect(bottom, m, fill);
            break;
        case Shade::kGradient:
            for (const PRect& band : {middle, top, bottom})
                Gradient(d, band, k.t, s.top, k.b, s.bottom, k.l);
            break;
        case Shade::kGlass:
            // The max here and the min below keep both halves inside the middle band. With a
            // height of 40 and a radius of 20, mid and both limits are 20, so the two rectangles
            // are empty and nothing is drawn.
            Gradient(d, PRect(k.l, k.t + r, k.r, std::max(mid, k.t + r)), k.t, s.upperStart, k.b,
                     s.upperEnd, k.l);
            Gradient(d, top, k.t, s.upperStart, k.b, s.upperEnd, k.l);
            Gradient(d, PRect(k.l, std::min(mid, k.b - r), k.r, k.b - r), k.t, s.lowerStart, k.b,
                     s.lowerEnd, k.l);
            Gradient(d, bottom, k.t, s.lowerStart, k.b, s.lowerEnd, k.l);
            break;
    }
}

struct Corner {
    PRect square;
    float cx, cy;
    bool rounded;
    bool right;
};

void Corners(const Box& k, float r, uint8_t roundSides, Corner out[4]) {
    // Bit 2 rounds both left corners and bit 1 both right ones, so 3 rounds all four. Each
    // circle's centre is the corner of its square that points into the box, which leaves a quarter
    // circle inside the square.
    bool left = (roundSides & 2) != 0, right = (roundSides & 1) != 0;
    out[0] = {PRect(k.l, k.t, k.l + r, k.t + r), k.l + r, k.t + r, left, false};
    out[1] = {PRect(k.l, k.b - r, k.l + r, k.b), k.l + r, k.b - r, left, false};
    out[2] = {PRect(k.r - r, k.t, k.r, k.t + r), k.r - r, k.t + r, right, true};
    out[3] = {PRect(k.r - r, k.b - r, k.r, k.b), k.r - r, k.b - r, right, true};
}

// Large enough for a corner to look square within its clip: a square of 16 reaches about 23 from
// the centre, so a disc of this radius covers it whole and its outline falls outside.
constexpr float kSquareCornerRadius = 200;

void RoundedPath(PBufferWindow* d, Box k, float r, int32_t w, uint32_t edge, uint32_t fill,
                 int32_t m, const Shades& s, uint8_t roundSides) {
    float mid = std::floor((k.t + k.b) / 2);
    RoundedFace(d, k, r, mid, fill, m, s);
    Corner corners[4];
    Corners(k, r, roundSides, corners);
    const PRect saved = d->ClipRect();
    // With radius 1 each corner is a single pixel, too small for a circle, so it gets a faded fill
    // instead. The exact comparison works because the radius comes from an integer.
    if (r == 1) {
        uint32_t faded = ColorMultiplyAlpha(fill, 80);
        for (const Corner& c : corners) d->FillRect(c.square, m, faded);
    } else {
        for (const Corner& c : corners) {
            // Intersecting with the saved clip limits the circle to its own quarter and still
            // respects the caller's clip.
            d->SetClipRect(saved & c.square);
            float radius = c.rounded ? r : kSquareCornerRadius;
            if (s.kind == Shade::kFlat) {
                if (c.rounded)
                    d->DrawCircleAA(true, c.cx, c.cy, radius, -1, fill, m, 0, 0, 0, 0, 0, false);
                else
                    d->FillRect(c.square, m, fill);
            } else {
                // No colour is passed for a shaded corner. The last argument is 1 on the left and
                // -1 on the right, the direction in which the face painted earlier lies.
                d->DrawDiscSampled(true, c.cx, c.cy, radius, c.right ? -1.0f : 1.0f);
            }
        }
        d->SetClipRect(saved);
    }
    if (w <= 0) return;
    const auto fw = static_cast<float>(w);
    bool leftRound = (roundSides & 2) != 0, rightRound = (roundSides & 1) != 0;
    // The straight edges stop short of rounded corners and run to the end at square ones: from 0
    // to 100 with radius 10 and just the left side rounded, the horizontal lines go from 10 to
    // 100.
    float hl = leftRound ? k.l + r : k.l, hr = rightRound ? k.r - r : k.r;
    d->FillRect(PRect(hl, k.t, hr, k.t + fw), m, edge);
    d->FillRect(PRect(hl, k.b - fw, hr, k.b), m, edge);
    d->FillRect(leftRound ? PRect(k.l, k.t + r, k.l + fw, k.b - r) : PRect(k.l, k.t, k.l + fw, k.b),
                m, edge);
    d->FillRect(
        rightRound ? PRect(k.r - fw, k.t + r, k.r, k.b - r) : PRect(k.r - fw, k.t, k.r, k.b), m,
        edge);
    if (r == 1) return;
    for (const Corner& c : corners) {
        d->SetClipRect(saved & c.square);
        d->DrawCircleAA(true, c.cx, c.cy, c.rounded ? r : kSquareCornerRadius, fw, edge, m, 0, 0, 0,
                        0, 0, false);
    }
    d->SetClipRect(saved);
}

void Frame1(PBufferWindow* d, const Box& k, int32_t m, uint32_t edge) {
    // The side strips leave out the first and last row, so each corner pixel is painted once even
    // with a translucent edge.
    d->FillRect(PRect(k.l, k.t, k.r, k.t + 1), m, edge);
    d->FillRect(PRect(k.l, k.b - 1, k.r, k.b), m, edge);
    d->FillRect(PRect(k.l, k.t + 1, k.l + 1, k.b - 1), m, edge);
    d->FillRect(PRect(k.r - 1, k.t + 1, k.r, k.b - 1), m, edge);
}

void Shrink(Box& k, float by) {
    k.l += by, k.t += by, k.r -= by, k.b -= by;
}

void SquarePath(PBufferWindow* d, Box k, int32_t w, uint32_t edge, uint32_t fill, int32_t m,
                const Shades& s) {
    // One or two pixels are drawn as nested frames, shrinking the box after each: from 0 to 20
    // with width 2, the frames start at 0 and 1 and the face covers 2 to 18. The box is a copy, so
    // the caller's stays as it was.
    if (w == 1 || w == 2) {
        for (int32_t i = 0; i < w; ++i) {
            Frame1(d, k, m, edge);
            Shrink(k, 1);
        }
    } else if (w >= 3) {
        const auto fw = static_cast<float>(w);
        d->FillRect(PRect(k.l, k.t, k.r, k.t + fw), m, edge);
        d->FillRect(PRect(k.l, k.b - fw, k.r, k.b), m, edge);
        d->FillRect(PRect(k.l, k.t + fw, k.l + fw, k.b - fw), m, edge);
        d->FillRect(PRect(k.r - fw, k.t + fw, k.r, k.b - fw), m, edge);
        Shrink(k, 1);
    }
    const PRect face(k.l, k.t, k.r, k.b);
    float mid = std::floor((k.t + k.b) / 2);
    switch (s.kind) {
        case Shade::kFlat:
            d->FillRect(face, m, fill);
            break;
        case Shade::kGradient:
            Gradient(d, face, k.t, s.top, k.b, s.bottom, k.l);
            break;
        case Shade::kGlass:
            // Each half runs through its own complete ramp, and the colour jumps where they meet.
            // The shared mid is a whole number, so no gap is left: 0 to 15 splits at 7.
            Gradient(d, PRect(k.l, k.t, k.r, mid), k.t, s.upperStart, mid, s.upperEnd, k.l);
            Gradient(d, PRect(k.l, mid, k.r, k.b), mid, s.lowerStart, k.b, s.lowerEnd, k.l);
            break;
    }
}

}  // namespace

void DrawShadedBox(PBufferWindow* destination, PRect box, int32_t edgeWidth, uint32_t edgeColor,
                   int32_t radius, uint32_t fillColor, int32_t shading, bool on, bool opaque,
                   uint8_t roundSides) {
    if (destination == nullptr) return;
    const PRect saved = destination->ClipRect();
    // The unsigned comparison brings the width into 0 to 8 in one step: 12 becomes 8, and so does
    // -1, which wraps to a huge number.
    const auto w = static_cast<int32_t>(std::min(static_cast<uint32_t>(edgeWidth), 8u));
    const int32_t m = opaque ? 0 : 1;
    const Box k{box.left, box.top, box.right, box.bottom};
    if (radius != 0)
        RoundedPath(destination, k, static_cast<float>(radius), w, edgeColor, fillColor, m,
                    MakeShades(fillColor, shading, on), roundSides);
    else
        SquarePath(destination, k, w, edgeColor, fillColor, m,
                   MakeShades(fillColor, shading, false));
    destination->SetClipRect(saved);
}
