// The toolkit's rectangle drawing: outlines, stripes, single pixels, colour and alpha
// ramps, OKLCh ramps and alpha fades. Everything clips through ClippedSpan first.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/PixelSpans.h"
#include "ui/core/draw/ColorSpaces.h"

namespace {

// Truncation toward zero for values that may lie far outside the int32 range.
int64_t Trunc(float v) {
    // NaN fails this comparison too and becomes 0. The limits lie well inside int64, which leaves
    // room for later sums.
    if (!(v > -9.0e15f)) return v != v ? 0 : -9000000000000000LL;
    if (!(v < 9.0e15f)) return 9000000000000000LL;
    return static_cast<int64_t>(v);
}

// The clipped span of r as rows of 32-bit pixels; false when nothing is visible.
struct SpanRows {
    // The span is filled in even when ClipRows returns false, and callers return it as their
    // result. first points into the bitmap and owns nothing.
    PRect span;
    uint32_t* first = nullptr;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t stride = 0;  // pixels from one row to the next
};

bool ClipRows(const PBufferWindow& b, PRect r, SpanRows& out) {
    void* first = nullptr;
    int32_t skip = 0;
    b.ClipSpanInto(r, out.span, &first, &skip);
    if (!out.span.IsValid() || first == nullptr || b.bytesPerPixel != 4) return false;
    out.first = static_cast<uint32_t*>(first);
    out.columns = static_cast<int32_t>(out.span.right - out.span.left);
    out.rows = static_cast<int32_t>(out.span.bottom - out.span.top);
    // skip is the number of pixels between the end of one visible row and the start of the next:
    // 30 visible columns with a skip of 70 make a stride of 100.
    out.stride = out.columns + skip;
    return true;
}

// A horizontal run of one row from x1 to x2 at y: its first pixel, its pixel count and
// the integer length of the ramp (x2 and x1 truncated). False when nothing is visible.
struct Run {
    uint32_t* first = nullptr;
    int32_t count = 0;
    int64_t length = 0;
    float offset = 0.0f;  // from x1 to the first visible pixel
};

// Clips a strip one pixel high, but keeps the ramp tied to the unclipped ends so that clipping
// does not shift its colours. A run from 10 to 110 first visible at 30 has length 100 and offset
// 20.
bool FindRun(const PBufferWindow& b, float x1, float x2, float y, Run& run) {
    void* first = nullptr;
    PRect s = b.ClippedSpan(PRect(x1, y, x2, y + 1.0f), &first);
    if (!s.IsValid() || first == nullptr || b.bytesPerPixel != 4) return false;
    run.first = static_cast<uint32_t*>(first);
    run.count = static_cast<int32_t>(s.right - s.left);
    run.length = Trunc(x2) - Trunc(x1);
    run.offset = s.left - x1;
    return true;
}

// (end - start) x 65536 / length, truncating; a ramp of no length does not step.
int64_t RampStep(int32_t start, int32_t end, int64_t length) {
    return length == 0 ? 0 : (static_cast<int64_t>(end - start) * 65536) / length;
}

}  // namespace

// The side strips leave out the top and bottom rows, so corners are not blended twice in mode 1. A
// 10 x 10 outline is 10 + 8 + 8 + 10 = 36 pixels.
void PBufferWindow::StrokeRect(PRect r, int32_t mode, uint32_t colour) {
    FillRect(PRect(r.left, r.top, r.right, r.top + 1.0f), mode, colour);
    FillRect(PRect(r.left, r.top + 1.0f, r.left + 1.0f, r.bottom - 1.0f), mode, colour);
    FillRect(PRect(r.right - 1.0f, r.top + 1.0f, r.right, r.bottom - 1.0f), mode, colour);
    FillRect(PRect(r.left, r.bottom - 1.0f, r.right, r.bottom), mode, colour);
}

void PBufferWindow::FillRectStriped(PRect r, int32_t mode, uint32_t colour, uint8_t w) {
    if (mode != 0 && mode != 1) return;
    SpanRows area;
    if (!ClipRows(*this, r, area)) return;
    PRect s = area.span;
    auto phase = static_cast<uint32_t>(Trunc((s.left - r.left) + (s.right - r.right)));
    // The value is used as a bit mask, which acts as a remainder when it is one below a power of
    // two, as for w = 0, 1, 3 or 7. With w = 1 the mask is 15 and the stripe 2, so 3 of every 16
    // pixels are drawn.
    uint32_t period = 8u * w + 7u;
    uint32_t stripe = 2u * w;
    uint32_t* row = area.first;
    for (int32_t i = 0; i < area.rows; ++i, row += area.stride) {
        for (int32_t j = 0; j < area.columns; ++j) {
            // i + j is constant along a diagonal, so each row starts its pattern one pixel further
            // on and the stripes slant.
            if (((phase + static_cast<uint32_t>(i + j)) & period) > stripe) continue;
            if (mode == 0) {
                row[j] = colour;
            } else {
                BlendPixelSpan(row + j, 1, colour);
            }
        }
    }
}

// Positions outside the clip yield no pointer and are dropped, so the stroke routines can call
// this for every pixel. Modes other than 0 and 1 draw nothing.
void PBufferWindow::PlotPixel(float x, float y, int32_t mode, uint32_t colour) {
    uint32_t* p = ClippedPixelPointer(x, y);
    if (p == nullptr) return;
    if (mode == 0) {
        *p = colour;
    } else if (mode == 1) {
        BlendPixelSpan(p, 1, colour);
    }
}

// Overwrites the run with opaque pixels; the alpha of both colours is ignored. Each channel runs
// in its own 16.16 accumulator.
void PBufferWindow::DrawGradientRow(float x1, float x2, float y, uint32_t colour1,
                                    uint32_t colour2) {
    Run run;
    if (!FindRun(*this, x1, x2, y, run)) return;
    int64_t acc[3], step[3];
    for (int c = 0; c < 3; ++c) {
        // c = 0, 1, 2 selects red, green and blue through shifts of 16, 8 and 0.
        auto a = static_cast<int32_t>((colour1 >> (16 - 8 * c)) & 0xFF);
        auto b = static_cast<int32_t>((colour2 >> (16 - 8 * c)) & 0xFF);
        step[c] = RampStep(a, b, run.length);
        // Starts the ramp at the first visible pixel: 0 to 255 over 100 pixels with 20 clipped
        // starts at 167116 x 20, which truncates to 50.
        acc[c] = Trunc(static_cast<float>(a) * 65536.0f + static_cast<float>(step[c]) * run.offset);
    }
    for (int32_t i = 0; i < run.count; ++i) {
        run.first[i] = 0xFF000000u | (static_cast<uint32_t>((acc[0] >> 16) & 0xFF) << 16) |
                       (static_cast<uint32_t>((acc[1] >> 16) & 0xFF) << 8) |
                       static_cast<uint32_t>((acc[2] >> 16) & 0xFF);
        for (int c = 0; c < 3; ++c) acc[c] += step[c];
    }
}

// Mode 1 blends the colour over the row and any other mode overwrites it with the ramp's alpha.
// The alpha byte of colour is not used in either case.
void PBufferWindow::DrawAlphaRampRow(float x1, float x2, float y, uint32_t colour, uint8_t alpha1,
                                     uint8_t alpha2, int32_t mode) {
    Run run;
    if (!FindRun(*this, x1, x2, y, run)) return;
    int64_t step = RampStep(alpha1, alpha2, run.length);
    int64_t acc =
        Trunc(run.offset * static_cast<float>(step) + static_cast<float>(alpha1) * 65536.0f);
    for (int32_t i = 0; i < run.count; ++i, acc += step) {
        // A rounded-out end pixel may reach one step beyond the ramp.
        auto a = static_cast<uint32_t>(std::clamp<int64_t>(acc >> 16, 0, 255));
        uint32_t& p = run.first[i];
        if (mode == 1) {
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t c = (colour >> shift) & 0xFF, d = (p >> shift) & 0xFF;
                // Alpha 0 gives 256 x d >> 8 and so keeps the old channel exactly. Alpha 255 still
                // leaves 1/256 of it: 255 over 0 gives 254. The result is made opaque.
                out |= ((a * c + (256 - a) * d) >> 8) << shift;
            }
            p = out;
        } else {
            p = (a << 24) | (colour & 0x00FFFFFFu);
        }
    }
}

PRect PBufferWindow::FillRectAlphaRamp(PRect r, int32_t mode, uint32_t colour, uint8_t alphaLeft,
                                       uint8_t alphaRight) {
    PRect s = ClippedSpan(r);
    if (!s.IsValid()) return s;
    // The ends come from the unclipped rectangle, rounded half up (10.5 becomes 11), so every row
    // gets the same ramp whatever is visible. Only the row range comes from the clipped span.
    float left = std::floor(r.left + 0.5f);
    float right = std::floor(r.right + 0.5f);
    auto rows = static_cast<int32_t>(s.bottom - s.top);
    for (int32_t i = 0; i < rows; ++i)
        DrawAlphaRampRow(left, right, s.top + static_cast<float>(i), colour, alphaLeft, alphaRight,
                         mode);
    return s;
}

namespace {

// The hue is not wrapped here; HCLToARGB passes it to cos and sin, for which 370 degrees is the
// same as 10.
ui_hcl_color Plus(const ui_hcl_color& a, const ui_hcl_color& b) {
    return {a.hue + b.hue, a.chroma + b.chroma, a.lightness + b.lightness, a.alpha + b.alpha};
}

// The hue takes the plain numeric path: 350 to 10 runs down through 180, while 350 to 370 passes
// through 0. Dividing by the full extent means the last pixel stops one step short of to:
// lightness 0 to 1 over 4 pixels gives 0, 0.25, 0.5 and 0.75.
ui_hcl_color StepOf(const ui_hcl_color& from, const ui_hcl_color& to, float extent) {
    return {(to.hue - from.hue) / extent, (to.chroma - from.chroma) / extent,
            (to.lightness - from.lightness) / extent, (to.alpha - from.alpha) / extent};
}

}  // namespace

// Colours vary only across the columns, so the costly conversion runs once for the first row and
// the remaining rows are copies of it.
PRect PBufferWindow::FillRectHCLHorizontal(PRect r, const ui_hcl_color& from,
                                           const ui_hcl_color& to) {
    ui_hcl_color step = StepOf(from, to, r.right - r.left);
    SpanRows area;
    if (!ClipRows(*this, r, area)) return area.span;
    uint32_t* row = area.first;
    ui_hcl_color c = from;
    for (int32_t k = 0; k < area.columns; ++k, c = Plus(c, step)) HCLToARGB(&row[k], &c);
    for (int32_t i = 1; i < area.rows; ++i)
        CopyPixelSpan(row, row + static_cast<int64_t>(i) * area.stride, area.columns);
    return area.span;
}

// Here each row has a single colour, so one conversion per row is followed by a plain fill.
PRect PBufferWindow::FillRectHCLVertical(PRect r, const ui_hcl_color& from,
                                         const ui_hcl_color& to) {
    ui_hcl_color step = StepOf(from, to, r.bottom - r.top);
    SpanRows area;
    if (!ClipRows(*this, r, area)) return area.span;
    uint32_t* row = area.first;
    ui_hcl_color c = from;
    for (int32_t k = 0; k < area.rows; ++k, c = Plus(c, step), row += area.stride) {
        uint32_t argb = 0;
        FillPixelSpan(row, area.columns, *HCLToARGB(&argb, &c));
    }
    return area.span;
}

PRect PBufferWindow::FadeAlphaVertical(PRect r, uint8_t alphaTop, uint8_t alphaBottom) {
    SpanRows area;
    if (!ClipRows(*this, r, area)) return area.span;
    // The step is 16.16 per row of the unclipped height. Fading 255 to 0 over 10 rows steps by
    // -1671168 and gives factors 255, 229 and so on down to 25. Trunc also takes the infinity or
    // NaN that a height of 0 produces.
    int64_t step = Trunc((static_cast<float>(alphaBottom) - static_cast<float>(alphaTop)) *
                         65536.0f / (r.bottom - r.top));
    int64_t acc = static_cast<int64_t>(alphaTop) * 65536;
    uint32_t* row = area.first;
    for (int32_t i = 0; i < area.rows; ++i, row += area.stride, acc += step) {
        auto f = static_cast<uint32_t>((acc >> 16) & 0xFF);
        // The factor is handed over in the alpha byte's position.
        MultiplyAlphaSpan(row, f << 24, area.columns);
    }
    return area.span;
}
