/*
 * Paints a list of levels as a filled curve, column by column from the bottom of the frame, then
 * draws the outline over it. Render first lets a mode 1 subclass refresh the values through
 * RebuildValues, then resolves the colours and asks one height function for both passes, so fill
 * and outline agree. Subclasses own the contents of values and call ForgetWidth when these go
 * stale without a change of width.
 */
#include "editor/curves/envelopes/UIGenericCurveRenderer.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/widgets/WidgetColors.h"

namespace {
// A colour of the editors' token table without a colour manager: its default, followed
// through tokens that default to another token.
uint32_t Resolve(uint32_t colour) {
    if (UIColorManager::Current() != nullptr) return ResolveWidgetColor(colour, colour);
    // Four hops at most, so tokens that refer to each other in a circle cannot hang the drawing.
    for (int depth = 0; depth < 4; ++depth) {
        // Anything with a non-zero alpha byte is above 0xFFFFFF and counts as a finished colour.
        if (colour < 0x100 || colour > 0xFFFFFF) return colour;
        uint32_t next = colour;
        for (const UIDefaultToken& t : EditorColorTokens())
            if (t.token == colour) next = t.value;
        // A token that is not in the table becomes opaque black.
        if (next == colour) return 0xFF000000;
        colour = next;
    }
    return colour;
}

uint32_t Blend(uint32_t base, uint32_t over, float alpha) {
    auto channel = [&](int shift) {
        const float b = static_cast<float>((base >> shift) & 0xFF);
        const float o = static_cast<float>((over >> shift) & 0xFF);
        // Mixes one channel and rounds it: from 0 towards 255 at alpha 0.5 gives 128. The result
        // keeps the alpha byte of base.
        return static_cast<uint32_t>(b + (o - b) * alpha + 0.5f) << shift;
    };
    return (base & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}
}  // namespace

UIGenericCurveRenderer::UIGenericCurveRenderer(int32_t mode, uint32_t background, uint32_t outline,
                                               uint32_t fill)
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      mode(mode),
      background(background),
      outline(outline),
      fill(fill) {
    values.SetGrowStep(128);
    RegisterEditorColorTokens();
}

UIGenericCurveRenderer::~UIGenericCurveRenderer() = default;

void UIGenericCurveRenderer::RebuildValues(float) {}

void UIGenericCurveRenderer::DrawColumn(PBufferWindow* buffer, float x, float bottom, float t,
                                        uint32_t fillColour, uint32_t backgroundColour) {
    // The top row is blended by the fraction left over, which smooths the edge: a height of 10.25
    // fills 10 rows and tints the one above with a quarter of the fill colour.
    const float whole = std::floor(t);
    buffer->FillRect(PRect(x, bottom - whole, x + 1, bottom), 0, fillColour);
    const float fraction = t - whole;
    if (fraction > 0) {
        buffer->FillRect(PRect(x, bottom - whole - 1, x + 1, bottom - whole), 0,
                         Blend(backgroundColour, fillColour, fraction));
    }
}

void UIGenericCurveRenderer::Render(PBufferWindow* buffer) {
    const PRect f = Frame();
    const float width = f.Width();
    if (mode == 1 && width != lastWidth) {
        RebuildValues(width);
        lastWidth = width;
    }
    const uint32_t backgroundColour = Resolve(background);
    buffer->FillRect(f, 0, backgroundColour);
    const int32_t n = values.Count();
    // Also keeps the division by width - 4 below from reaching zero.
    if (n == 0 || width <= 4) return;
    const uint32_t fillColour = Resolve(fill);
    const uint32_t outlineColour = Resolve(outline);
    const float h = f.Height() - 6;
    const float bottom = f.bottom;
    // Columns run from 2 to width - 3, which makes width - 4 of them: 2 to 101 for a width of 104.
    const int32_t last = static_cast<int32_t>(width) - 3;
    const float step = static_cast<float>(n) / (width - 4);
    // Height of column m, or -1 past the values (mode 1).
    auto heightAt = [&](int32_t m) -> float {
        // Negative values are raised to 0, so that -1 can only mean the end of the values.
        if (mode == 1) return m - 2 < n ? h * std::max(values[m - 2], 0.0f) : -1.0f;
        // Linear between neighbours; beyond the end the last value.
        const float p = static_cast<float>(m - 2) * step;
        // With 50 values over 100 columns step is 0.5, so column 5 has p = 1.5 and lies midway
        // between values 1 and 2.
        const int32_t i = static_cast<int32_t>(std::floor(p));
        const float a = values[std::min(i, n - 1)];
        const float b = values[std::min(i + 1, n - 1)];
        return h * std::max(a + (b - a) * (p - std::floor(p)), 0.0f);
    };
    for (int32_t m = 2; m <= last; ++m) {
        const float t = heightAt(m);
        if (t < 0) break;
        DrawColumn(buffer, f.left + static_cast<float>(m), bottom, t, fillColour, backgroundColour);
    }
    // The outline over the fill, from each column to the next.
    for (int32_t m = 3; m <= last; ++m) {
        const float t = heightAt(m);
        if (t < 0) break;
        const float x = f.left + static_cast<float>(m);
        buffer->DrawLine(x - 1, bottom - heightAt(m - 1), x, bottom - t, outlineColour, 2, 1);
    }
}
