// The curve editor's random values: a table of seeded offsets that the curve adds on top of
// its points, switched on and off, with an amount typed in the unit of the value kind, a
// density along the x axis, a damping and fresh seeds. The table is rebuilt under the
// renderer's lock (it is reallocated), and only while random values are on: settings
// changed while they are off wait for the next switch-on.
#include <algorithm>
#include <cmath>

#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/MultiSegmentCurve.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

float UICurveEditor::ShownRandomAmount() const {
    MultiSegmentCurve* const curve = Curve();
    if (!curve) return 0;
    const float a = curve->randomAmount;
    switch (valueKind) {
        case kCurvePhase:
            return CurveDisplayOptions::Degrees() ? a * 360 : a * kTwoPi;
        case kCurvePercentage:
            return a * 100;
        default:
            return a;
    }
}

void UICurveEditor::RebuildRandomTable(bool newSeeds) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve) return;
    const float density = static_cast<float>(std::max(1, curve->randomDensity));
    // One entry per density step up to xMax, and one beyond it; the curve caps the count.
    const float entries =
        std::clamp(xMax / density, 0.0f, static_cast<float>(MultiSegmentCurve::kMaxRandomCount));
    {
        auto step = module_.Edit();
        if (!step) return;
        curve->randomCount = static_cast<int32_t>(std::isfinite(entries) ? entries : 0) + 1;
        curve->EnableRandomTable(true, newSeeds);
    }
    Invalidate(false);
}

void UICurveEditor::EnableRandomValues(bool on) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve) return;
    if (on) {
        RebuildRandomTable(false);
        return;
    }
    {
        auto step = module_.Edit();
        if (!step) return;
        curve->EnableRandomTable(false, false);
    }
    Invalidate(false);
}

void UICurveEditor::SetRandomAmount(float shown) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || !std::isfinite(shown)) return;
    float amount = shown;
    if (valueKind == kCurvePhase)
        amount = shown / (CurveDisplayOptions::Degrees() ? 360 : kTwoPi);
    else if (valueKind == kCurvePercentage)
        amount = shown / 100;
    {
        auto step = module_.Edit();
        if (!step) return;
        curve->randomAmount = amount;
    }
    if (curve->randomEnabled) RebuildRandomTable(false);
}

void UICurveEditor::SetRandomDensity(int32_t density) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || density < 1) return;
    {
        auto step = module_.Edit();
        if (!step) return;
        curve->SetRandomResolution(density);
    }
    if (curve->randomEnabled) RebuildRandomTable(false);
}

void UICurveEditor::SetRandomDamping(float damping) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || !std::isfinite(damping)) return;
    {
        auto step = module_.Edit();
        if (!step) return;
        curve->randomDamping = damping;
    }
    if (curve->randomEnabled) RebuildRandomTable(false);
}

void UICurveEditor::NewRandomSeed() {
    MultiSegmentCurve* const curve = Curve();
    if (curve) RebuildRandomTable(true);
}
