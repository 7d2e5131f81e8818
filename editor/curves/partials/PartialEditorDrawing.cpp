// How the partial editor draws: background, rubber band, the waveform preview, the value
// labels, the partial bars with their anti-aliased tips and the hovered partial's halo, and
// the pencil stroke over everything.

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/axes/ValueLabels.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "synth/partials/Partials.h"
#include "ui/core/draw/ColorResolution.h"

namespace {

constexpr uint32_t kSelectionBackgroundToken = 0x110000;
constexpr uint32_t kWaveformToken = 0x120000;
constexpr uint32_t kPartialUnselectedToken = 0x170000;
constexpr uint32_t kPartialSelectedToken = 0x180000;
constexpr uint32_t kHoverTint = 0x60FFFFFF;

}  // namespace

void UIPartialEditor::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    buffer->FillRect(frame, 0, ResolveColor(kPartialEditorBackgroundToken));
    RenderBand(buffer, ResolveColor(kSelectionBackgroundToken));
    if (scaledHeight != frame.Height()) UpdateAmplitudeScale();
    RenderWaveform(buffer);
    RenderPartials(buffer);
    // Over the bars: the fundamental's bar stands at the left edge, under the labels' minus
    // signs, and a zoomed view puts any bar there.
    RenderValueLabels(buffer);
    RenderStroke(buffer);
}

void UIPartialEditor::RenderWaveform(PBufferWindow* buffer) {
    if (!WaveformPreview::Fits(Frame())) return;
    if (!preview_.Valid()) preview_.Update(EditedPartials());
    // The preview starts right of the value labels: its line would cross their texts.
    preview_.Draw(buffer, ClearOfLabels(ValueLabelsWidth()), ResolveColor(kWaveformToken));
}

PRect UIPartialEditor::PhaseLabelFrame() const {
    PRect extended = Frame();
    extended.bottom += 2;
    return extended;
}

float UIPartialEditor::ValueLabelsWidth() const {
    if (displayMode != 1) return AmplitudeLabelsWidth(HeightToAmplitude(Frame().Height()));
    return FractionLabelsWidth(PhaseLabels(GetSpectrumDisplayOptions().useDegrees),
                               PhaseLabelFrame(), LabelText());
}

void UIPartialEditor::RenderValueLabels(PBufferWindow* buffer) {
    if (displayMode != 1) {
        // Each text on the editor's ground, so that a bar behind it leaves it whole.
        RenderAmplitudeLabels(buffer, HeightToAmplitude(Frame().Height()),
                              ResolveColor(kPartialEditorBackgroundToken));
        return;
    }
    DrawPhaseLabels(buffer, PhaseLabelFrame(), LabelColour(),
                    GetSpectrumDisplayOptions().useDegrees, LabelText());
}

void UIPartialEditor::RenderPartials(PBufferWindow* buffer) {
    const Partials* set = EditedPartials();
    if (set == nullptr) return;
    const PRect frame = Frame();
    const uint32_t background = ResolveColor(kPartialEditorBackgroundToken);
    const uint32_t unselected = ResolveColor(kPartialUnselectedToken);
    const uint32_t selected = ResolveColor(kPartialSelectedToken);
    const float f0 = PositionToFrequency(visibleLow), f1 = PositionToFrequency(visibleHigh);
    for (int32_t i = 0; i < set->GetCount(); ++i) {
        if (set->records[i].generated) continue;
        const float f = set->FieldOf(i, Partials::kFrequency);
        if (f < f0) continue;
        if (f > f1) break;
        const float x = BarX(f);
        const float v = BarHeight(*set, i);
        float whole = 1, fraction = 0;
        if (v >= 1) {
            whole = std::floor(v);
            fraction = v - whole;
        }
        uint32_t colour = set->records[i].selected ? selected : unselected;
        const PRect bar(x, frame.bottom - whole, x + 1, frame.bottom);
        if (i == HoverIndex()) {
            colour = BlendColor(colour, kHoverTint);
            buffer->FillRect(PRect(bar.left - 1, bar.top, bar.right + 1, bar.bottom), 1,
                             (colour & 0x00FFFFFF) | 0x80000000);
        }
        buffer->FillRect(bar, 0, colour);
        if (fraction > 0) {
            const auto alpha = static_cast<uint32_t>(fraction * 255);
            buffer->FillRect(PRect(bar.left, bar.top - 1, bar.right, bar.top), 0,
                             BlendColor(background, (colour & 0x00FFFFFF) | (alpha << 24)));
        }
    }
}
