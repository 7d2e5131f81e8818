// Whole-curve operations of the curve editor's context menu: removing all points but the
// first, phase ramps over a full cycle, and a clicked segment's type and curvature. Each
// writes under the renderer's lock and redraws.
#include <algorithm>

#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/curves/MultiSegmentCurve.h"

namespace {

// Harmonic ramps end below this harmonic.
constexpr float kHarmonicRampEnd = 500;

}  // namespace

void UICurveEditor::RemoveAllPoints() {
    MultiSegmentCurve* const curve = Curve();
    FreqEnvelopeArray* const envelopes = Envelopes();
    if (!curve || curve->CountPoints() == 0) return;
    {
        auto step = module_.Edit();
        if (!step) return;
        if (envelopes) {
            envelopes->ResetAllToFirstPoint();
        } else {
            const CurvePoint first = *curve->GetPoint(0);
            curve->ResetToSinglePoint(first.x, first.value, first.shape, first.type);
        }
    }
    highlightedPoint = -1;
    Invalidate(false);
}

void UICurveEditor::MakePhaseRamps(bool increasing, float cycle) {
    MultiSegmentCurve* const curve = Curve();
    FreqEnvelopeArray* const envelopes = Envelopes();
    // Ramps are not mirrored into an envelope array: its curves would lose their shape.
    if (curve && curve->CountPoints() > 0 && !envelopes && cycle > 0) {
        const float end =
            xKind == kAxisHarmonics ? (cycle < kHarmonicRampEnd ? kHarmonicRampEnd : 0) : xMax;
        const float low = increasing ? 0.0f : 1.0f;
        auto step = module_.Edit();
        if (!step) return;
        const CurvePoint first = *curve->GetPoint(0);
        curve->ResetToSinglePoint(first.x, low, 1.0f, first.type);
        for (int32_t i = 1; cycle * static_cast<float>(i) < end; ++i) {
            const float t = cycle * static_cast<float>(i);
            // The ramp's top, then the drop back at the cycle boundary.
            curve->InsertPoint(t, 1 - low, 1.0f, kCurvePower, 0);
            curve->InsertPoint(t, low, 1.0f, kCurvePower, 0);
        }
        highlightedPoint = -1;
    }
    Invalidate(false);
}

void UICurveEditor::ChangeSegmentType(int32_t segment) {
    MultiSegmentCurve* const curve = Curve();
    FreqEnvelopeArray* const envelopes = Envelopes();
    if (!curve || curve->CountPoints() == 0) return;
    segment = std::clamp(segment, 0, curve->CountPoints() - 1);
    CurvePoint* s = curve->GetPoint(segment);
    if (s->type == kCurvePower || s->type == kCurveSCurve) {
        const int32_t type = s->type == kCurvePower ? kCurveSCurve : kCurvePower;
        auto step = module_.Edit();
        if (!step) return;
        s->type = type;
        if (envelopes) envelopes->SetPointTypeInAll(segment, type);
    }
    Invalidate(false);
}

void UICurveEditor::SetSegmentLinear(int32_t segment) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || curve->CountPoints() == 0) return;
    segment = std::clamp(segment, 0, curve->CountPoints() - 1);
    {
        auto step = module_.Edit();
        if (!step) return;
        curve->GetPoint(segment)->shape = 1.0f;
    }
    Invalidate(false);
}
