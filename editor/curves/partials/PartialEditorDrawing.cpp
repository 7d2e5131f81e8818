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
#include "synth/bank/SharedTables.h"
#include "synth/partials/Partials.h"
#include "ui/core/draw/ColorResolution.h"

namespace {

constexpr uint32_t kSelectionBackgroundToken = 0x110000;
constexpr uint32_t kWaveformToken = 0x120000;
constexpr uint32_t kPartialUnselectedToken = 0x170000;
constexpr uint32_t kPartialSelectedToken = 0x180000;
constexpr uint32_t kHoverTint = 0x60FFFFFF;
constexpr float kPreviewFrequency = 220.0f;
constexpr float kPreviewSampleRate = 44100.0f;
constexpr int32_t kPreviewCutFrequency = 22050;

}  // namespace

void UIPartialEditor::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    buffer->FillRect(frame, 0, ResolveColor(kPartialEditorBackgroundToken));
    if (bandHigh > bandLow) {
        const float span = visibleHigh - visibleLow;
        const float a =
            frame.left + std::floor((bandLow - visibleLow) / span * frame.Width() + 0.5f);
        const float b =
            frame.left + std::floor((bandHigh - visibleLow) / span * frame.Width() + 0.5f);
        buffer->FillRect(PRect(a, frame.top, b, frame.bottom), 0,
                         ResolveColor(kSelectionBackgroundToken));
    }
    if (scaledHeight != frame.Height()) UpdateAmplitudeScale();
    RenderWaveform(buffer);
    RenderValueLabels(buffer);
    RenderPartials(buffer);
    RenderStroke(buffer);
}

void UIPartialEditor::UpdateWaveform() {
    std::fill(waveform.begin(), waveform.end(), 0.0f);
    waveformValid = true;
    Partials* set = EditedPartials();
    if (set == nullptr) return;
    BuildSharedTables();  // the oscillator bank renders nothing without them
    set->UpdateGain();
    auto scratch = std::make_unique<Partials>();
    set->CopyTo(*scratch, kPreviewCutFrequency, kPreviewFrequency, true);
    scratch->SetBaseFrequency(kPreviewFrequency, kPreviewSampleRate, true);
    scratch->CopyAsTargetsTo(*scratch);
    scratch->Render(kWaveformSamples, waveform.Data());
}

void UIPartialEditor::RenderWaveform(PBufferWindow* buffer) {
    const PRect frame = Frame();
    const float g = frame.Height() * 0.225f;
    if (g < 10) return;
    if (!waveformValid) UpdateWaveform();
    const float y0 = std::floor(frame.top + frame.Height() * 0.25f);
    const uint32_t colour = ResolveColor(kWaveformToken);
    const auto row = [&](float s) { return std::floor(y0 - g * s + 0.5f); };
    float previous = row(waveform[0]);
    int32_t n = 1;
    for (float x = frame.left + 1; x < frame.right; x += 1, ++n) {
        const auto k = static_cast<int32_t>(std::floor(static_cast<float>(n) * 100 / g + 0.5f));
        if (k >= kWaveformSamples) break;
        const float y = row(waveform[k]);
        buffer->DrawLine(x - 1, previous, x, y, colour, 1, 1);
        previous = y;
    }
}

void UIPartialEditor::RenderValueLabels(PBufferWindow* buffer) {
    const PRect frame = Frame();
    if (displayMode != 1) {
        RenderAmplitudeLabels(buffer, HeightToAmplitude(frame.Height()));
        return;
    }
    PRect extended = frame;
    extended.bottom += 2;
    DrawPhaseLabels(buffer, extended, LabelColour(), GetSpectrumDisplayOptions().useDegrees,
                    LabelText());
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
