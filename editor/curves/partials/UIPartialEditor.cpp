/*
 * Keeps the partial editor's view state and converts between pixels, frequencies and bar heights
 * for drawing, hit testing and dragging. A pointer x becomes a position, a fraction of the full
 * frequency axis, and then a frequency; the way back gives a fraction of the visible range
 * instead. Heights depend on the display mode, either amplitude or phase. The axis maximum and the
 * amplitude scale are cached, so edits must be followed by RefreshMaxFrequency() and
 * UpdateAmplitudeScale(). The set is looked up through the module handle at each use and may be
 * null.
 */
#include "editor/curves/partials/UIPartialEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/curves/axes/AmplitudeAxis.h"
#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"

namespace {

constexpr uint32_t kEditorFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                  UI_SHOW_HELP_TEXT | UI_WILL_DRAW;
// Floor for the divisor in UpdateAmplitudeScale(), so that a silent set does not divide by 0.
constexpr float kLeastReference = 0.01f;
// A measured axis ends at 10 or above, which keeps the logarithm of the maximum at 1 or more; at a
// maximum of 1 it would be 0 and each position would give the same frequency.
constexpr float kLeastMaximum = 10;
// In pixels, both around a bar and around its top.
constexpr float kHitDistance = 4;
constexpr uint16_t kMinimumHeightRule = 0x1000;  // minimum height := the value
constexpr uint32_t kDropCode = 0x5F445250;       // '_DRP'

}  // namespace

UIPartialEditor::UIPartialEditor()
    : UIFrequencyScaledElement(PRect(0, 0, 1, 1), nullptr, kEditorFlags, 1, UI_UNBOUNDED, 1,
                               UI_UNBOUNDED, 0, 0) {
    RegisterEditorColorTokens();
    AddZoomStrip();
    // The empty handle with reset gives the view a full visible range and default scales before a
    // module is set.
    SetModule(ModuleHandle(), true);
    AddLayoutRule(kMinimumHeightRule, 20);
    AddAcceptedDragCode(kDropCode);
}

// Takes over how the source view looks: mode, axis, visible range and scales. The module handle,
// tool mode and frequency lock are not copied here, and the help text flag is dropped.
UIPartialEditor::UIPartialEditor(ViewCopy, const UIPartialEditor* source)
    : UIFrequencyScaledElement(source->Frame(), nullptr, kEditorFlags & ~UI_SHOW_HELP_TEXT, 1,
                               UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      displayMode(source->displayMode),
      pixelsPerAmplitude(source->pixelsPerAmplitude),
      scaledHeight(source->scaledHeight),
      referenceAmplitude(source->referenceAmplitude) {
    fixedMaximum = source->fixedMaximum;
    measuredMaximum = source->measuredMaximum;
    scaleKind = source->scaleKind;
    visibleLow = source->visibleLow;
    visibleHigh = source->visibleHigh;
    RegisterEditorColorTokens();
    AddZoomStrip();
    AddLayoutRule(kMinimumHeightRule, 20);
    AddAcceptedDragCode(kDropCode);
}

UIPartialEditor::~UIPartialEditor() = default;

float UIPartialEditor::PhaseDegrees(const Partials& set, int32_t index) {
    return GetPhaseDegrees(set, index);
}

SourcePartials* UIPartialEditor::Source() const {
    return module_.Module<SourcePartials>();
}

// The set chosen for editing, or else the module's own set; null only when the module is not
// there.
Partials* UIPartialEditor::EditedPartials() const {
    SourcePartials* source = Source();
    if (source == nullptr) return nullptr;
    Partials* edited = source->GetEditedPartials();
    return edited != nullptr ? edited : &source->ownPartials;
}

void UIPartialEditor::SetModule(ModuleHandle module, bool reset) {
    // Comes first, because the measuring below looks the set up through this handle. Band, hover
    // and preview belong to the previous module and are dropped even without reset, which
    // otherwise keeps the visible range.
    module_ = std::move(module);
    SetBand(0, 0);
    ForgetHover();
    preview_.Invalidate();
    if (reset) {
        visibleLow = 0;
        visibleHigh = 1;
        UpdateAmplitudeScale();
        RefreshMaxFrequency();
    }
    // In Hz the axis ends where the module's own set says, not at its highest partial.
    if (SourcePartials* source = Source();
        source != nullptr && source->ownPartials.harmonicMode == 0)
        fixedMaximum = source->ownPartials.highestEditFrequency;
    Invalidate(false);
}

// The module is the same but its set is another, so a remembered index or preview may no longer
// fit. The scales are left as they are.
void UIPartialEditor::EditedSetChanged() {
    ForgetHover();
    preview_.Invalidate();
    Invalidate(false);
}

void UIPartialEditor::SetToolMode(int32_t mode) {
    toolMode = mode;
    Invalidate(false);
}

void UIPartialEditor::SetDisplayMode(int32_t mode) {
    displayMode = mode;
    Invalidate(false);
}

void UIPartialEditor::SetFrequencyLocked(bool locked) {
    frequencyLocked = locked ? 1 : 0;
}

// Copies the points into the pencil's stroke and marks it active, since RenderStroke() draws
// nothing otherwise.
void UIPartialEditor::ShowStroke(const TArray<PPoint>& points) {
    strokeActive = true;
    stroke.SetCount(0);
    for (const PPoint& p : points) stroke.AddItem(p);
    Invalidate(false);
}

float UIPartialEditor::GetMaxFrequency() {
    // A fixed maximum wins over the measured one, and the set is searched only when neither is
    // known. The 1 returned without a set is not stored, so a later set is still measured.
    if (fixedMaximum > 0) return fixedMaximum;
    if (measuredMaximum > 0) return measuredMaximum;
    const Partials* set = EditedPartials();
    if (set == nullptr) return 1;
    float highest = 0;
    for (int32_t i = 0; i < set->GetCount(); ++i)
        highest = std::max(highest, set->FieldOf(i, Partials::kFrequency));
    // An empty set or an infinite frequency gives 10; a highest partial at 4410.2 gives 4411.
    if (!(highest >= kLeastMaximum) || !std::isfinite(highest)) highest = kLeastMaximum;
    measuredMaximum = std::ceil(highest);
    return measuredMaximum;
}

void UIPartialEditor::RefreshMaxFrequency() {
    // Zero means not measured, which makes the next call search the set again. A fixed maximum
    // still takes precedence.
    measuredMaximum = 0;
    const float m = GetMaxFrequency();
    if (scale != nullptr) {
        scale->maximum = m;
        scale->Invalidate(false);
    }
}

// Fits the loudest partial to the frame less 2 pixels. With a height of 202 and a loudest
// amplitude of 0.5, that is 200 / 0.5 = 400 pixels per unit.
void UIPartialEditor::UpdateAmplitudeScale() {
    referenceAmplitude = 1;
    if (const Partials* set = EditedPartials()) {
        float loudest = 0;
        for (int32_t i = 0; i < set->GetCount(); ++i)
            loudest = std::max(loudest, set->FieldOf(i, Partials::kAmplitude));
        referenceAmplitude = std::isfinite(loudest) ? std::max(loudest, kLeastReference) : 1;
    }
    const float height = Frame().Height();
    // A frame of 2 pixels or less counts as 10, so the scale stays positive.
    const float usable = height - 2 > 0 ? height - 2 : 10;
    pixelsPerAmplitude = usable / referenceAmplitude;
    scaledHeight = height;
}

// ---- coordinates ----

float UIPartialEditor::XToPosition(float dx, float low, float high, bool clamp) const {
    // A negative bound stands for the visible one. With 0.25 to 0.75 visible, the middle of the
    // frame is position 0.5.
    if (low < 0) low = visibleLow;
    if (high < 0) high = visibleHigh;
    const float position = low + (high - low) * dx / Frame().Width();
    return clamp ? std::clamp(position, 0.0f, 1.0f) : position;
}

float UIPartialEditor::PositionToFrequency(float p) {
    const float F = GetMaxFrequency();
    switch (scaleKind) {
        case FS_LINEAR:
        case FS_PARTIAL_FREQUENCY:
            return p * F;
        case FS_LOG10:
            // Position 0 is frequency 1 on the logarithmic axes, not 0. With a maximum of 10000,
            // position 0.5 gives 100, and the base 2 form below gives the same.
            return std::pow(10.0f, p * std::log10(F));
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            return std::exp2(p * std::log2(F));
        default:
            return 0;
    }
}

float UIPartialEditor::FrequencyToFraction(float f) {
    const float F = GetMaxFrequency();
    // A rectangle of width 1 makes the pixel helpers return a fraction of the visible range, which
    // callers multiply by the frame width.
    const PRect unit(0, 0, 1, 1);
    switch (scaleKind) {
        case FS_LINEAR:
        case FS_PARTIAL_FREQUENCY:
            return LinearToPixel(f, unit, visibleLow * F, visibleHigh * F);
        case FS_LOG10:
            return Log10ToPixel(f, unit, F, visibleLow, visibleHigh);
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            return Log2ToPixel(f, unit, F, visibleLow, visibleHigh);
        default:
            return 0;
    }
}

AmplitudeAxis UIPartialEditor::AmplitudeScale() const {
    return AmplitudeAxis{Frame(), referenceAmplitude, pixelsPerAmplitude, scaledHeight};
}

float UIPartialEditor::AmplitudeToHeight(float a) const {
    return AmplitudeScale().ToHeight(a);
}

float UIPartialEditor::HeightToAmplitude(float h) const {
    return AmplitudeScale().ToAmplitude(h);
}

float UIPartialEditor::PhaseToHeight(float degrees) const {
    return std::floor(std::max(Frame().Height() - 2, 0.0f) * degrees / 360);
}

// Undoes PhaseToHeight() except for its rounding down. The result is not wrapped: a height above
// the frame gives more than 360, and DragPartial() wraps it itself.
float UIPartialEditor::HeightToPhase(float h) const {
    const float usable = Frame().Height() - 2 > 0 ? Frame().Height() - 2 : 10;
    return h * 360 / usable;
}

float UIPartialEditor::BarHeight(const Partials& set, int32_t i) const {
    if (displayMode == 1) return std::max(Frame().Height() - 2, 0.0f) * PhaseDegrees(set, i) / 360;
    return AmplitudeToHeight(set.FieldOf(i, Partials::kAmplitude));
}

float UIPartialEditor::BarX(float frequency) {
    const PRect frame = Frame();
    const float x = frame.left + std::floor(frame.Width() * FrequencyToFraction(frequency) + 0.5f);
    // A partial on the visible high end would stand just outside the frame: it takes the
    // last column instead.
    return std::min(x, frame.right - 1);
}

// Finds the bar nearest to the pointer within kHitDistance; on equal distance the lower index
// wins. Returns -1 when there is none, and kind may be null.
int32_t UIPartialEditor::HitTest(PPoint where, int32_t* kind) {
    if (kind != nullptr) *kind = kHitNone;
    const Partials* set = EditedPartials();
    if (set == nullptr) return -1;
    const PRect frame = Frame();
    const float f0 = PositionToFrequency(visibleLow), f1 = PositionToFrequency(visibleHigh);
    int32_t best = -1;
    float bestDistance = 0;
    PRect bestBar;
    for (int32_t i = 0; i < set->GetCount(); ++i) {
        if (set->records[i].generated) continue;
        const float f = set->FieldOf(i, Partials::kFrequency);
        if (f < f0) continue;
        // Ends the search early, which is right only while the partials are sorted by frequency.
        if (f > f1) break;
        const float x = BarX(f);
        const PRect bar(x, frame.bottom - std::floor(BarHeight(*set, i)), x + 1, frame.bottom);
        // Distance to the bar's rectangle, 0 on each axis where the pointer lies within it. A
        // pointer 3 pixels to the right and 4 above is 5 away and misses.
        const float dx = std::max({bar.left - where.x, 0.0f, where.x - bar.right});
        const float dy = std::max({bar.top - where.y, 0.0f, where.y - bar.bottom});
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > kHitDistance) continue;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            bestBar = bar;
        }
    }
    if (best >= 0 && kind != nullptr) {
        const float cx = (bestBar.left + bestBar.right) / 2;
        // The top is a circle around the middle of the bar's upper edge, so it also covers the
        // uppermost pixels of the bar itself.
        const bool onTop = std::hypot(where.x - cx, where.y - bestBar.top) <= kHitDistance;
        *kind = onTop ? kHitTop : kHitBar;
    }
    return best;
}

// ---- pointer ----

UIFrequencyScaledElement::BodyAim UIPartialEditor::AimAt(PPoint where) {
    int32_t kind = kHitNone;
    const int32_t index = HitTest(where, &kind);
    if (index < 0) return {index, 0};
    if (toolMode == 1) return {index, -1};
    // Here DragPartial() changes the value from anywhere on the bar, so top and body give the same
    // answer.
    if (frequencyLocked || displayMode == 1) return {index, 2};
    return {index, kind == kHitTop ? 3 : 1};
}

bool UIPartialEditor::HarmonicSet() const {
    const Partials* set = EditedPartials();
    return set != nullptr && set->harmonicMode != 0;
}

void UIPartialEditor::MessageDropped(PPoint where, PMessage* message) {
    UIElement* panel = Parent();
    // Climbs to the third ancestor, which handles the drop. If the chain of parents is shorter,
    // the message is ignored.
    for (int up = 0; up < 2 && panel != nullptr; ++up) panel = panel->Parent();
    if (panel != nullptr) panel->MessageDropped(where, message);
}
