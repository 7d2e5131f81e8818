// How the curve editor draws: the filled curve with its outline and handles, the voices'
// curves in live mode, and the value labels at the left edge.
#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "editor/curves/axes/ValueLabels.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "synth/curves/ParameterSource.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

// Paints the editor in one pass: the background and the curve column by column, then the handles
// in edit mode, then the value labels on top. Render chooses between the single curve, the live
// view of the playing voices and a bare background. Both views go through DrawCurve, where a
// background of 0 leaves out the ground fill and a radius of 0 the handles. The live view shares
// its monitor slots with the engine, which may write them during a paint, so hold and position are
// read as atomics.
constexpr uint32_t kBackgroundToken = 0x260000;
constexpr uint32_t kCurveToken = 0x270000;
constexpr uint32_t kHighlightedHandleToken = 0x280000;
constexpr uint32_t kHandleToken = 0x290000;
constexpr uint32_t kLabelToken = 0x1d0000;
constexpr uint32_t kLabelHoverToken = 0x1e0000;
constexpr uint32_t kCentreLineTint = 0x40ffffff;
constexpr uint32_t kVoiceAlpha = 0x40000000;
// Voice slot colours; slots 9 to 15 repeat slots 0 to 6.
constexpr uint32_t kVoiceColours[9] = {0x00A5FF, 0xBF00FF, 0xFF0061, 0xFFD800, 0x00FF19,
                                       0x0F02FF, 0xFF05D1, 0xFF8C00, 0xAAFF00};

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0xffffff) | (alpha << 24);
}

// The colour at full saturation and brightness, its alpha kept.
uint32_t Brightened(uint32_t colour) {
    // Saturation and brightness fill the low 16 bits of the packed form, so setting those bits
    // raises both to 255 and leaves the hue above them alone.
    const uint32_t hsv = RGBToHSVPacked(colour) | 0xffff;
    return (HSVToRGBPacked(hsv) & 0xffffff) | (colour & 0xff000000);
}

}  // namespace

// The double modulo also brings negative slots into 0 to 15: -1 becomes 15, and subtracting 9 then
// gives colour 6. The result carries alpha 0x40, so voices drawn over one another stay visible.
uint32_t CurveVoiceColour(int32_t slot) {
    slot = ((slot % 16) + 16) % 16;
    if (slot >= 9) slot -= 9;
    return WithAlpha(kVoiceColours[slot], kVoiceAlpha >> 24);
}

void UICurveEditor::Render(PBufferWindow* buffer) {
    MultiSegmentCurve* const curve = Curve();
    FreqEnvelopeArray* const envelopes = Envelopes();
    const PRect f = Frame();
    const uint32_t background = ResolveColor(kBackgroundToken);
    if (!Usable()) {
        // Nothing can be placed on a scale this small or empty.
        buffer->FillRect(f, 0, background);
        return;
    }
    const uint32_t colour = ResolveColor(kCurveToken);
    if (!live) {
        if (curve)
            DrawCurve(buffer, *curve, background, colour, handleRadius,
                      ResolveColor(kHighlightedHandleToken), ResolveColor(kHandleToken));
        else
            buffer->FillRect(f, 0, background);
    } else if (envelopes) {
        RenderLive(buffer);
    } else if (curve) {
        // Live mode without an envelope array still shows the curve, but with radius 0, as there
        // is nothing to grab in this mode.
        DrawCurve(buffer, *curve, background, colour, 0, 0, 0);
    } else {
        buffer->FillRect(f, 0, background);
    }
    DrawValueLabels(buffer);
}

// Each render draws the slots whose hold is above 0 and lowers that hold by one. A voice the
// engine no longer refreshes thus drops out of view after the renders it had left: a hold of 3
// gives three more.
void UICurveEditor::RenderLive(PBufferWindow* buffer) {
    FreqEnvelopeArray* const envelopes = Envelopes();
    const uint32_t background = ResolveColor(kBackgroundToken);
    const int32_t count = std::min(envelopes->monitorCount, FreqEnvelopeArray::kMaxMonitors);
    bool drawn = false;
    for (int32_t i = 0; i < count; ++i) {
        FreqEnvelopeMonitor& slot = envelopes->monitors[i];
        const int32_t hold = slot.hold.load(std::memory_order_relaxed);
        if (hold <= 0) continue;
        const float position = slot.position.load(std::memory_order_relaxed);
        // The slot keeps its computed envelope, so a voice that hasn't moved since the last render
        // costs no new evaluation.
        if (position != slot.shownPosition) {
            envelopes->GetEnvelopeAt(position, slot.envelope);
            slot.shownPosition = position;
        }
        // Only this thread lowers it; the engine raises it again while the voice plays.
        int32_t expected = hold;
        // A plain store could overwrite a count the engine raised after the load above. The
        // exchange fails in that case and the raised count stands, so no retry is needed.
        slot.hold.compare_exchange_strong(expected, hold - 1, std::memory_order_relaxed);
        // Only the first voice drawn lays the background; a fill by a later one would erase those
        // before it.
        DrawCurve(buffer, slot.envelope.curve, drawn ? 0 : background, CurveVoiceColour(i), 0, 0,
                  0);
        drawn = true;
    }
    if (drawn) return;
    // No voice plays: the curve at the controlling parameter's present value.
    FreqEnvelope current;
    // The parameter's value is scaled by 0.01, so 50 asks for the envelope at 0.5. Without a
    // controlling parameter the envelope at 0 is shown.
    const float at = envelopes->controllingParameter
                         ? envelopes->controllingParameter->GetCurrentValue(nullptr, 255) * 0.01f
                         : 0.0f;
    envelopes->GetEnvelopeAt(at, current);
    DrawCurve(buffer, current.curve, background, ResolveColor(kCurveToken), 0, 0, 0);
}

// Measures in pixels up from the bottom edge: j is the curve's exact height and u its whole part,
// at least 1. In a frame 100 high with a range of 0 to 1, a value of 0.625 gives j = 62.5 and u =
// 62, so 62 rows are filled and the row above gets alpha 0.5 * 255 = 127.
void UICurveEditor::DrawCurve(PBufferWindow* buffer, const MultiSegmentCurve& c,
                              uint32_t background, uint32_t colour, float radius,
                              uint32_t highlighted, uint32_t handle) {
    const PRect f = Frame();
    if (background != 0) buffer->FillRect(f, 0, background);
    if (c.CountPoints() == 0) return;
    const int32_t width = static_cast<int32_t>(f.Width());
    const float height = f.Height();
    // The mode serves the column fill alone. The one-pixel fills below use 0, because BlendColor
    // has already mixed their colour.
    const int32_t mode = (colour >> 24) < 255 ? 1 : 0;
    const uint32_t outline = Brightened(colour);
    float lastTop = 0;
    for (int32_t column = 0; column < width; ++column) {
        const float x = ColumnToX(column, width);
        const float v = c.GetValue(x);
        // Values far outside the range still give a column within reach of the frame.
        float j = height * (v - yMin) / (yMax - yMin);
        // Equal limits divide by zero, and a NaN would pass through the clamp, so the test for
        // finite values comes first. The 0 it yields still fills one row, through the minimum of 1
        // in the next line.
        j = std::isfinite(j) ? std::clamp(j, -1.0f, height + 1) : 0;
        const float u = std::max(std::floor(j), 1.0f);
        const float left = f.left + static_cast<float>(column);
        buffer->FillRect(PRect(left, f.bottom - u, left + 1, f.bottom), mode, colour);
        if (centreLine) {
            const float row = f.bottom - std::floor((height + 1) / 2) - 1;
            buffer->FillRect(PRect(left, row, left + 1, row + 1), 0,
                             BlendColor(background, kCentreLineTint));
        }
        // Below a height of 1, u is held at 1 and the difference isn't positive, so no partial
        // pixel is drawn.
        if (j - u > 0) {
            // The fraction of the next pixel the curve covers, as alpha over the ground.
            const uint32_t alpha = static_cast<uint32_t>((j - u) * 255);
            const float row = f.bottom - u - 1;
            // A later voice has no background of its own and blends over the pixel already in the
            // buffer; otherwise its edge would cut through the voices beneath.
            const uint32_t ground = background != 0 ? background
                                                    : buffer->GetPixelAt(static_cast<int32_t>(left),
                                                                         static_cast<int32_t>(row));
            buffer->FillRect(PRect(left, row, left + 1, row + 1), 0,
                             BlendColor(ground, WithAlpha(colour, alpha)));
        }
        const float top = f.bottom - u;
        // Joining each top to the one before keeps steep stretches connected; the first column has
        // no predecessor.
        if (column > 0) buffer->DrawLine(left - 1, lastTop, left, top, outline, 2, 1);
        lastTop = top;
    }
    if (radius > 0) DrawPointHandles(buffer, c, radius, highlighted, handle);
}

void UICurveEditor::DrawPointHandles(PBufferWindow* buffer, const MultiSegmentCurve& c,
                                     float radius, uint32_t highlighted, uint32_t handle) {
    const PRect f = Frame();
    // The range test relies on the logarithmic kinds standing next to one another in the enum.
    const bool logAxis = xKind >= kAxisLog10 && xKind <= kAxisLog2COctave;
    for (int32_t i = 0; i < c.CountPoints(); ++i) {
        const CurvePoint* p = c.GetPoint(i);
        float cx = f.left + XToPixel(p->x);
        // A small x can map to the left of the frame on a logarithmic axis, so its handle is held
        // at the edge.
        if (logAxis) cx = std::max(cx, f.left);
        const float cy = std::round(ValueToRow(p->value));
        buffer->FillRect(HandleSquare(f, cx, cy, radius), 0, p->flag ? highlighted : handle);
    }
}

void UICurveEditor::DrawValueLabels(PBufferWindow* buffer) {
    const PRect f = Frame();
    const float textHeight =
        PFontEngine::HasInstance() ? PFontEngine::Instance()->TextHeight(labelText->Font()) : 0;
    // Too few text lines fit in a frame this low. Without a font engine the text height is 0 and
    // the test doesn't stop the drawing.
    if (f.Height() < 3 * textHeight) return;
    const uint32_t colour = ResolveColor(labelStripHovered ? kLabelHoverToken : kLabelToken);
    switch (valueKind) {
        case kCurvePercentage:
            // Percentages are stored as fractions: limits of 0 and 1 are labelled 0 and 100 %,
            // while the decibel labels take them unscaled.
            if (CurveDisplayOptions::decibels)
                DrawDecibelLabels(buffer, f, colour, yMin, yMax, labelText.get());
            else
                DrawLinearValueLabels(buffer, f, colour, yMin * 100, yMax * 100, " %",
                                      labelText.get());
            break;
        case kCurveFrequency:
            if (CurveDisplayOptions::noteLengths)
                DrawNoteLengthLabels(buffer, f, colour, yMax, tempo ? *tempo : 120,
                                     labelText.get());
            else
                DrawLinearValueLabels(buffer, f, colour, yMin, yMax, " Hz", labelText.get());
            break;
        case kCurvePhase:
            DrawPhaseLabels(buffer, f, colour, CurveDisplayOptions::Degrees(), labelText.get());
            break;
        default:
            break;
    }
}
