/*
 * Draws one thin bar for each oscillator, ratio across and amplitude up, and finds the bar under
 * the pointer. The scale updates read the borrowed ratio and amplitude arrays and derive the top
 * amplitude, pixels per unit, largest ratio and visible low end. Drawing, hit testing and the
 * coordinate helpers all work from those derived values, so a change to the arrays has to be
 * followed by both updates before the repaint. Loops over the arrays are bounded by Count(), which
 * drops to zero when the module detaches.
 */
#include "editor/curves/detune/UIDetuneEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/chunks/PBufferWindow.h"
#include "base/pixels/ColorBlend.h"
#include "editor/curves/axes/AmplitudeAxis.h"
#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "synth/dsp/SynthMath.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr uint32_t kEditorFlags =
    UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW;
constexpr uint32_t kPartialUnselectedToken = 0x170000;
constexpr uint32_t kPartialSelectedToken = 0x180000;
constexpr uint32_t kLightTint = 0x60FFFFFF;
constexpr uint16_t kMinimumHeightRule = 0x1000;
constexpr float kHitDistance = 4;
// The loudest bar ends at 1/1.2, about 83 percent, of the amplitude axis.
constexpr float kHeadroom = 1.2f;

}  // namespace

UIDetuneEditor::UIDetuneEditor(float* r, float* a, int32_t n)
    : UIFrequencyScaledElement(PRect(0, 0, 1, 1), nullptr, kEditorFlags, 1, 64000, 1, 64000, 0, 0),
      ratios(r),
      amplitudes(a),
      count(std::max(n, 0)) {
    RegisterEditorColorTokens();
    UpdateAmplitudeScale();
    UpdateRatioRange();
    AddLayoutRule(kMinimumHeightRule, 20);
    Invalidate(false);
}

UIDetuneEditor::~UIDetuneEditor() = default;

void UIDetuneEditor::SetData(float* r, float* a, int32_t n) {
    ratios = r;
    amplitudes = a;
    count = std::max(n, 0);
    visibleLow = 0.6666f;
    // UpdateRatioRange sets only the low end, so the high end is put back here to show the new
    // data up to its largest ratio.
    visibleHigh = 1;
    ForgetHover();
    // A selection survives new data if its index still fits.
    if (selected >= count) selected = -1;
    UpdateAmplitudeScale();
    UpdateRatioRange();
    Invalidate(false);
}

// Attaching or detaching switches Count() between the stored count and zero, so both scales are
// derived again.
void UIDetuneEditor::SetModule(ModuleHandle module) {
    module_ = std::move(module);
    ForgetHover();
    UpdateAmplitudeScale();
    UpdateRatioRange();
    Invalidate(false);
}

void UIDetuneEditor::Select(int32_t i) {
    selected = i >= 0 && i < Count() ? i : -1;
    Invalidate(false);
}

int32_t UIDetuneEditor::Count() const {
    return ratios != nullptr && module_.IsAttached() ? count : 0;
}

// Without an amplitude array each oscillator counts as 1. The index is not checked here: callers
// keep it below Count().
float UIDetuneEditor::Amplitude(int32_t i) const {
    return amplitudes != nullptr ? amplitudes[i] : 1.0f;
}

void UIDetuneEditor::UpdateAmplitudeScale() {
    // Starting at 1 keeps quiet sounds from being magnified: amplitudes up to 0.5 give a top of
    // 1.2, while a loudest of 2 gives 2.4. An infinite value is skipped because it would squash
    // the scale to zero.
    float loudest = 1;
    if (amplitudes != nullptr)
        for (int32_t i = 0; i < Count(); ++i)
            if (std::isfinite(amplitudes[i])) loudest = std::max(loudest, amplitudes[i]);
    amplitudeTop = kHeadroom * loudest;
    const float height = Frame().Height();
    // A frame 122 high with top 1.2 gives 100 pixels per unit. Frames of 2 pixels or less, such as
    // the initial one, use 10 pixels so the scale stays above zero.
    pixelsPerAmplitude = (height - 2 > 0 ? height - 2 : 10) / amplitudeTop;
    scaleHeight = height;
}

void UIDetuneEditor::UpdateRatioRange() {
    float lowest = 10000, highest = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        lowest = std::min(lowest, ratios[i]);
        highest = std::max(highest, ratios[i]);
    }
    // Ratio 1 always lies inside the range, even with no oscillators. The low end is stored as a
    // fraction of maxRatio, which must therefore be set first: ratios 0.5 and 2 give maxRatio 2.1
    // and a low end of 0.475 / 2.1, about 0.226.
    maxRatio = 1.05f * std::max(highest, 1.0f);
    visibleLow = 0.95f * std::min(lowest, 1.0f) / maxRatio;
    if (frequencyScale != nullptr) {
        frequencyScale->maximum = maxRatio;
        frequencyScale->SetVisibleLow(visibleLow);
        frequencyScale->Invalidate(false);
    }
}

// ---- FrequencyScaleTarget ----

void UIDetuneEditor::SetValueRange(float, float max) {
    maxRatio = max;
}

// ---- coordinates ----

float UIDetuneEditor::RatioToX(float ratio) const {
    const PRect frame = Frame();
    // The unit rectangle yields a fraction of the width, which is then rounded to a whole pixel so
    // that one-pixel bars stay sharp.
    const float x =
        LinearToPixel(ratio, PRect(0, 0, 1, 1), maxRatio * visibleLow, maxRatio * visibleHigh);
    return frame.left + std::floor(frame.Width() * x + 0.5f);
}

AmplitudeAxis UIDetuneEditor::AmplitudeScale() const {
    return AmplitudeAxis{Frame(), amplitudeTop, pixelsPerAmplitude, scaleHeight};
}

float UIDetuneEditor::AmplitudeToHeight(float a) const {
    return AmplitudeScale().ToHeight(a);
}

float UIDetuneEditor::HeightToAmplitude(float h) const {
    return AmplitudeScale().ToAmplitude(h);
}

PRect UIDetuneEditor::BarRect(float ratio, float amplitude) const {
    const float x = RatioToX(ratio);
    const float bottom = Frame().bottom;
    return PRect(x, bottom - std::floor(AmplitudeToHeight(amplitude)), x + 1, bottom);
}

int32_t UIDetuneEditor::FindOscillatorAt(PPoint p, int32_t* part) const {
    if (part != nullptr) *part = kHitNone;
    const float lo = maxRatio * visibleLow, hi = maxRatio * visibleHigh;
    int32_t best = -1;
    float bestDistance = 0;
    PRect bestBar;
    for (int32_t i = 0; i < Count(); ++i) {
        const float r = ratios[i];
        // The module keeps its oscillators in no order: one right of the visible part
        // does not end the search.
        if (r < lo || r > hi) continue;
        const PRect bar = BarRect(r, Amplitude(i));
        // Both distances are zero inside the bar's span; otherwise they run to its nearer edge.
        const float dx = std::max({bar.left - p.x, 0.0f, p.x - bar.right});
        const float dy = std::max({bar.top - p.y, 0.0f, p.y - bar.bottom});
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > kHitDistance) continue;
        // On equal distance the lower index wins.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            bestBar = bar;
        }
    }
    if (best >= 0 && part != nullptr) {
        // The top zone is a circle around the middle of the bar's upper end and wins over the
        // body, so a very short bar is grabbed by its top.
        const float cx = (bestBar.left + bestBar.right) / 2;
        *part = std::hypot(p.x - cx, p.y - bestBar.top) <= kHitDistance ? kHitTop : kHitBar;
    }
    return best;
}

// ---- drawing ----

void UIDetuneEditor::Render(PBufferWindow* buffer) {
    const PRect frame = Frame();
    const uint32_t background = ResolveColor(kPartialEditorBackgroundToken);
    const uint32_t unselected = ResolveColor(kPartialUnselectedToken);
    const uint32_t chosen = ResolveColor(kPartialSelectedToken);
    buffer->FillRect(frame, 0, background);
    // A resize makes the pixel scale stale; it is renewed before the labels and bars use it.
    if (scaleHeight != frame.Height()) UpdateAmplitudeScale();
    RenderAmplitudeLabels(buffer, HeightToAmplitude(frame.Height()));
    const float lo = maxRatio * visibleLow;
    // Index -1 stands for the reference bar at ratio 1 and amplitude 1, drawn first so that
    // oscillators cover it.
    for (int32_t i = -1; i < Count(); ++i) {
        const float r = i < 0 ? 1.0f : ratios[i];
        if (r < lo) continue;
        const float h = AmplitudeToHeight(i < 0 ? 1.0f : Amplitude(i));
        // A height of 37.5 becomes 37 solid rows plus a fainter row above with alpha 127. Heights
        // below 1 still get one row, which keeps silent oscillators visible.
        float whole = 1, fraction = 0;
        if (h >= 1) {
            whole = std::floor(h);
            fraction = h - whole;
        }
        const float x = RatioToX(r);
        const PRect bar(x, frame.bottom - whole, x + 1, frame.bottom);
        uint32_t colour =
            i < 0 ? BlendColor(background, kLightTint) : (i == selected ? chosen : unselected);
        if (i >= 0 && i == HoverIndex()) {
            colour = BlendColor(colour, kLightTint);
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
