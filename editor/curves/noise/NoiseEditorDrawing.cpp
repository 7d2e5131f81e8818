// How the noise editor draws: background, range band, the waveform preview, the amplitude
// labels, each section as a filled curve with its outline and partial count, and the stroke
// being drawn.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/noise/SectionLabels.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "synth/bank/SharedTables.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PTextLayout.h"

namespace {

constexpr uint32_t kSelectionBackgroundToken = 0x110000;
constexpr uint32_t kWaveformToken = 0x120000;
constexpr uint32_t kUnselectedToken = 0x170000;
constexpr uint32_t kSelectedToken = 0x180000;
constexpr uint32_t kNoiseUnselectedToken = 0x1A0000;
constexpr uint32_t kNoiseSelectedToken = 0x1B0000;
constexpr uint32_t kFillAlpha = 0x60000000;
constexpr uint32_t kStrokeFillTint = 0x80FFFFFF;
// A section's partial count shows only where its fill is taller than this.
constexpr float kLabelledFill = 20;
// Partial counts stay half a line apart: closer, a section's outline between two of them
// makes them read as one.
constexpr float kLabelGapShare = 0.5f;

std::string PartialCountText(const NoiseSegment& s) {
    char text[32];
    std::snprintf(text, sizeof text, "%d partials", static_cast<int>(s.partialCount));
    return text;
}

}  // namespace

void UINoiseEditor::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    buffer->FillRect(frame, 0, ResolveColor(kPartialEditorBackgroundToken));
    RenderBand(buffer, ResolveColor(kSelectionBackgroundToken));
    if (scaleHeight != frame.Height()) UpdateAmplitudeScale();
    RenderWaveform(buffer);
    RenderAmplitudeLabels(buffer, PixelHeightToAmplitude(frame.Height()));
    RenderSections(buffer);
    if (drawing && drawMode == 1) RenderStroke(buffer);
}

void UINoiseEditor::UpdateWaveform() {
    Partials* set = EditedPartials();
    if (set == nullptr) {
        preview_.Update(nullptr);
        return;
    }
    BuildSharedTables();  // the noise partials are generated from them
    // The partials are generated from copies of the sections, so that the render thread,
    // which plays the set's own partials, never waits for the preview.
    Partials generated;
    generated.CopyHeaderFrom(*set);
    set->CopyNoiseSegmentsTo(generated);
    generated.GenerateNoisePartials();
    preview_.Update(&generated);
}

void UINoiseEditor::RenderWaveform(PBufferWindow* buffer) {
    if (!WaveformPreview::Fits(Frame())) return;
    if (!preview_.Valid()) UpdateWaveform();
    // The preview starts right of the amplitude labels: its line would cross their texts.
    const float labels = AmplitudeLabelsWidth(PixelHeightToAmplitude(Frame().Height()));
    preview_.Draw(buffer, ClearOfLabels(labels), ResolveColor(kWaveformToken));
}

void UINoiseEditor::RenderSections(PBufferWindow* buffer) {
    const int32_t n = SectionCount();
    if (n == 0) return;
    const PRect frame = Frame();
    const uint32_t background = ResolveColor(kPartialEditorBackgroundToken);
    const uint32_t unselected = ResolveColor(kUnselectedToken);
    const uint32_t selected = ResolveColor(kSelectedToken);
    const uint32_t fillUnselected =
        BlendColor(background, (ResolveColor(kNoiseUnselectedToken) & 0xFFFFFF) | kFillAlpha);
    const uint32_t fillSelected =
        BlendColor(background, (ResolveColor(kNoiseSelectedToken) & 0xFFFFFF) | kFillAlpha);
    // The partial counts go on after every fill and outline, so that no later section
    // covers one, and they are placed together, so that they do not run into each other.
    std::vector<SectionLabelRequest> labels;
    std::vector<const NoiseSegment*> labelled;
    for (int32_t i = 0; i < n; ++i) {
        const NoiseSegment* s = Section(i);
        if (s == nullptr || s->points.Count() < 2) continue;
        const float xs = FrequencyToX(s->GetFirstFrequency());
        const float xe = FrequencyToX(s->GetLastFrequency());
        SectionLabelRequest label;
        float first = -1000, last = -1000;
        for (float c = std::max(xs, frame.left - 1); c <= xe && c <= frame.right; c += 1) {
            const float f = FractionToFrequency(XToFraction(c, false));
            const float h = std::floor(AmplitudeToPixelHeight(s->GetAmplitudeAt(f)));
            if (first != -1000) label.heights.push_back(std::max(h, 0.0f));
            if (h <= kLabelledFill) continue;
            if (first == -1000) {
                first = c;
                label.heights.push_back(h);
            }
            last = c;
            buffer->FillRect(PRect(c, frame.bottom - h, c + 1, frame.bottom), 0,
                             s->selected ? fillSelected : fillUnselected);
        }
        if (first == -1000) continue;
        label.first = first;
        label.last = std::min(last, frame.right);
        sectionText_->SetText(PartialCountText(*s).c_str());
        label.textWidth = static_cast<float>(sectionText_->Width());
        labels.push_back(std::move(label));
        labelled.push_back(s);
    }
    // Outlines over all fills, so that an overlapping section does not hide one.
    for (int32_t i = 0; i < n; ++i) {
        const NoiseSegment* s = Section(i);
        if (s == nullptr || s->points.Count() == 0) continue;
        const uint32_t colour = s->selected ? selected : unselected;
        float px = FrequencyToX(s->points[0].frequency), py = frame.bottom;
        for (int32_t k = 0; k < s->points.Count(); ++k) {
            const float x = FrequencyToX(s->points[k].frequency);
            const float y =
                frame.bottom - std::floor(AmplitudeToPixelHeight(s->points[k].amplitude));
            buffer->DrawLine(px, py, x, y, colour, 2, 1);
            px = x;
            py = y;
        }
        buffer->DrawLine(px, py, px, frame.bottom, colour, 2, 1);
    }
    const float line = static_cast<float>(sectionText_->Height());
    const std::vector<SectionLabelPlace> places =
        PlaceSectionLabels(labels, line, line * kLabelGapShare);
    for (size_t k = 0; k < places.size(); ++k) {
        const SectionLabelPlace& place = places[k];
        if (!place.shown) continue;
        sectionText_->SetText(PartialCountText(*labelled[k]).c_str());
        // A count cut short says so; one that cannot keep a digit before the dots goes.
        const auto room = static_cast<int32_t>(place.width);
        if (sectionText_->Width() > room) sectionText_->Ellipsize(room, false);
        if (sectionText_->Width() > room) continue;
        sectionText_->SetColor(labelled[k]->selected ? selected : unselected);
        sectionText_->Draw(
            buffer, PPoint(place.x, frame.bottom - line * static_cast<float>(place.row + 1)));
    }
}

void UINoiseEditor::RenderStroke(PBufferWindow* buffer) {
    const int32_t n = drawnPoints.Count();
    if (n == 0) return;
    const PRect frame = Frame();
    const uint32_t fill = BlendColor(drawColor, kStrokeFillTint);
    const PPoint firstPoint = drawnPoints[0], lastPoint = drawnPoints[n - 1];
    const float step = lastPoint.x >= firstPoint.x ? 1.0f : -1.0f;
    int32_t k = 0;  // the drawn point at or before the column, along the stroke
    for (float c = firstPoint.x;; c += step) {
        while (k + 1 < n && (drawnPoints[k + 1].x - c) * step <= 0) ++k;
        float y = drawnPoints[k].y;
        if (k + 1 < n) {
            const PPoint a = drawnPoints[k], b = drawnPoints[k + 1];
            y = InterpolateLinear(c, a.x, a.y, b.x, b.y);
        }
        y = std::floor(y + 0.5f);
        buffer->FillRect(PRect(c, y, c + 1, frame.bottom), 0, fill);
        if ((lastPoint.x - c) * step <= 0) break;
    }
    for (int32_t i = 1; i < n; ++i)
        buffer->DrawLine(drawnPoints[i - 1].x, drawnPoints[i - 1].y, drawnPoints[i].x,
                         drawnPoints[i].y, drawColor, 3, 1);
}
