// Anti-aliased lines of one to five pixels: Wu's two-pixel split along the minor axis with
// a fully covered core for wider lines. Every pixel is one FillRect of its unit square, so
// it follows the blend rules and the clipping of the rectangle fill.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"

namespace {

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

uint32_t WithAlpha(uint32_t colour, float coverage) {
    float a = std::clamp(coverage * 255.0f, 0.0f, 255.0f);
    return (static_cast<uint32_t>(a) << 24) | (colour & 0x00FFFFFFu);
}

// Draws the line's pixels at major coordinate u (a whole number); steep lines swap the
// axes back when a pixel is written.
struct LinePainter {
    PBufferWindow& buffer;
    uint32_t colour;
    int32_t mode;
    int32_t width;
    bool steep;

    void Pixel(float u, float v, uint32_t argb) const {
        float x = steep ? v : u, y = steep ? u : v;
        buffer.FillRect(PRect(x, y, x + 1.0f, y + 1.0f), mode, argb);
    }

    // One column (or row) of the line: top edge, opaque core, bottom edge. gap < 0 marks
    // the interior.
    void Column(float u, float v, float gap) const {
        float p = std::floor(v);
        float f = v - p;
        bool end = gap >= 0.0f;
        float top, coreFirst, coreLast, bottom;
        switch (std::min(width, 5)) {
            case 1:
                top = p, coreFirst = 1, coreLast = 0, bottom = p + 1;
                break;
            case 2:
                top = p - 1, coreFirst = p, coreLast = p, bottom = p + 1;
                break;
            case 3:
                top = p - 1, coreFirst = p, coreLast = p + 1, bottom = p + 2;
                break;
            case 4:
                top = p - 2, coreFirst = p - 1, coreLast = p + 1, bottom = p + 2;
                break;
            default:
                top = p - 2, coreFirst = p - 1;
                coreLast = end ? p + 1 : p + 2;
                bottom = end ? p + 2 : p + 3;
                break;
        }
        Pixel(u, top, WithAlpha(colour, end ? (1.0f - f) * gap : 1.0f - f));
        for (float c = coreFirst; c <= coreLast; c += 1.0f) Pixel(u, c, colour | 0xFF000000u);
        float bottomCoverage = !end ? f : (width == 1 ? f * gap : f);
        Pixel(u, bottom, WithAlpha(colour, bottomCoverage));
    }
};

void DrawWu(PBufferWindow& buffer, float x1, float y1, float x2, float y2, uint32_t colour,
            int32_t width, int32_t mode) {
    PRect clip = buffer.ClipRect();
    if (std::max(x1, x2) < clip.left || std::min(x1, x2) > clip.right ||
        std::max(y1, y2) < clip.top || std::min(y1, y2) > clip.bottom)
        return;
    bool steep = std::fabs(x2 - x1) < std::fabs(y2 - y1);
    float u0 = steep ? y1 : x1, v0 = steep ? x1 : y1;
    float u1 = steep ? y2 : x2, v1 = steep ? x2 : y2;
    if (u1 < u0) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    float g = u1 != u0 ? (v1 - v0) / (u1 - u0) : 0.0f;
    LinePainter paint{buffer, colour, mode, width, steep};

    float ue0 = std::floor(u0 + 0.5f);
    float gap0 = 1.0f - ((u0 + 0.5f) - ue0);
    float w0 = v0 + g * (ue0 - u0);
    paint.Column(ue0, w0, gap0);
    float ue1 = std::floor(u1 + 0.5f);
    float gap1 = (u1 + 0.5f) - ue1;
    paint.Column(ue1, v1 + g * (ue1 - u1), gap1);

    // The interior, limited to the columns the clip rectangle can show (with one to
    // spare), so that a long line costs only what is visible.
    double lo = (steep ? clip.top : clip.left) - 1.0;
    double hi = (steep ? clip.bottom : clip.right) + 1.0;
    double first = std::max<double>(ue0 + 1.0, std::floor(lo));
    double last = std::min<double>(ue1 - 1.0, std::ceil(hi));
    if (first > last) return;
    float v = w0 + g * static_cast<float>(first - ue0);
    for (double u = first; u <= last; u += 1.0, v += g)
        paint.Column(static_cast<float>(u), v, -1.0f);
}

}  // namespace

void PBufferWindow::DrawLine(float x1, float y1, float x2, float y2, uint32_t colour, int32_t width,
                             int32_t mode) {
    // Infinite ends are refused like NaN ones: they have no pixel to start from.
    if (!Finite(x1, y1, x2, y2)) return;
    width = std::max(width, 1);
    if (x2 - x1 == 1.0f && std::fabs(y2 - y1) <= 1.0f && width <= 5) {
        // A unit step: one short column.
        float m = (y1 + y2) * 0.5f;
        float f = std::floor(m);
        auto a = static_cast<uint32_t>((1.0f - (m - f)) * 255.0f);
        uint32_t rgb = colour & 0x00FFFFFFu;
        FillRect(
            PRect(x1, f - static_cast<float>(width - 1), x2, f - static_cast<float>(width - 2)),
            mode, (a << 24) | rgb);
        if (width > 1)
            FillRect(PRect(x1, f - static_cast<float>(width - 2), x2, f + 1.0f), mode,
                     0xFF000000u | rgb);
        FillRect(PRect(x1, f + 1.0f, x2, f + 2.0f), mode, ((255 - a) << 24) | rgb);
        return;
    }
    if (x1 == x2 && y1 == y2) return;
    DrawWu(*this, x1, y1, x2, y2, colour, width, mode);
}

void PBufferWindow::DrawLineAA(float x1, float y1, float x2, float y2, uint32_t colour,
                               int32_t mode) {
    if (!Finite(x1, y1, x2, y2)) return;
    DrawWu(*this, x1, y1, x2, y2, colour, 1, mode);
}

namespace {

// Two neighbouring pixels share the colour by the fraction of the coordinate that splits
// them (y for a vertical split, x for a horizontal one).
void PlotSplit(PBufferWindow& b, float x, float y, bool vertical, int32_t mode, uint32_t colour) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    float along = vertical ? y : x;
    float first = std::floor(along);
    auto a = static_cast<uint32_t>((along - first) * 255.0f);
    uint32_t rgb = colour & 0x00FFFFFFu;
    b.PlotPixel(vertical ? x : first, vertical ? first : y, mode, ((255 - a) << 24) | rgb);
    b.PlotPixel(vertical ? x : first + 1.0f, vertical ? first + 1.0f : y, mode, (a << 24) | rgb);
}

}  // namespace

void PBufferWindow::PlotSplitVertical(float x, float y, int32_t mode, uint32_t colour) {
    PlotSplit(*this, x, y, true, mode, colour);
}

void PBufferWindow::PlotSplitHorizontal(float x, float y, int32_t mode, uint32_t colour) {
    PlotSplit(*this, x, y, false, mode, colour);
}
