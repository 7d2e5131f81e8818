/*
 * Keeps the noise editor's view state and turns pointer positions into frequencies, amplitudes and
 * sections. The sections are read through module_ at each call, from the set the module currently
 * edits; without a set there are none. A horizontal position becomes a fraction of the whole axis
 * and then a frequency, while amplitudes go through a scale cached from the tallest section. When
 * sections change shape, the cached scales have to be refreshed before the redraw, the
 * regeneration and the notice to the module, which is the order SectionsReshaped follows.
 */
#include "editor/curves/noise/UINoiseEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/curves/axes/AmplitudeAxis.h"
#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/Partials.h"
#include "ui/core/text/PTextLayout.h"

namespace {

constexpr uint32_t kEditorFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                  UI_SHOW_HELP_TEXT | UI_WILL_DRAW;
constexpr float kLeastMaximum = 10;
constexpr float kTopBand = 10;                   // pixels below a curve that grab its amplitude too
constexpr uint16_t kMinimumHeightRule = 0x1000;  // minimum height := the value
constexpr uint32_t kDropCode = 0x5F445250;       // '_DRP'

}  // namespace

UINoiseEditor::UINoiseEditor()
    : UIFrequencyScaledElement(PRect(0, 0, 1, 1), nullptr, kEditorFlags, 1, UI_UNBOUNDED, 1,
                               UI_UNBOUNDED, 0, 0),
      sectionText_(std::make_unique<PTextLayout>("", nullptr, 0xFF000000)) {
    RegisterEditorColorTokens();
    AddZoomStrip();
    SetModule(ModuleHandle(), true);
    AddLayoutRule(kMinimumHeightRule, 20);
    AddAcceptedDragCode(kDropCode);
}

// The copy takes over the source's visible range and scales but not its module. Carrying both
// maxima lets its frequency axis end where the source's does, although it has no set to measure.
UINoiseEditor::UINoiseEditor(const UINoiseEditor& source, CopyTag)
    : UIFrequencyScaledElement(source.Frame(), nullptr, kEditorFlags & ~UI_SHOW_HELP_TEXT, 1,
                               UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      sectionText_(std::make_unique<PTextLayout>("", nullptr, 0xFF000000)) {
    RegisterEditorColorTokens();
    AddZoomStrip();
    AddAcceptedDragCode(kDropCode);
    visibleLow = source.visibleLow;
    visibleHigh = source.visibleHigh;
    pixelsPerAmplitude = source.pixelsPerAmplitude;
    scaleHeight = source.scaleHeight;
    amplitudeTop = source.amplitudeTop;
    scaleKind = source.scaleKind;
    fixedMaximum = source.fixedMaximum;
    measuredMaximum = source.measuredMaximum;
}

UINoiseEditor* UINoiseEditor::UINoiseEditorCopy(const UINoiseEditor* source) {
    return source != nullptr ? new UINoiseEditor(*source, CopyTag{}) : nullptr;
}

UINoiseEditor::~UINoiseEditor() = default;

NoisePartials* UINoiseEditor::Noise() const {
    return module_.Module<NoisePartials>();
}

Partials* UINoiseEditor::EditedPartials() const {
    NoisePartials* noise = Noise();
    return noise != nullptr ? noise->GetEditedPartials() : nullptr;
}

void UINoiseEditor::EditedSetChanged() {
    preview_.Invalidate();
    Invalidate(false);
}

void UINoiseEditor::SetTool(int32_t chosen) {
    tool = chosen;
}

void UINoiseEditor::SetFrequencyLocked(bool locked) {
    frequencyLocked = locked ? 1 : 0;
}

void UINoiseEditor::SetCurrentBreakpoint(int32_t index) {
    NoisePartials* noise = Noise();
    if (noise == nullptr) return;
    {
        auto step = module_.Edit();
        if (!step) return;
        // The index is stored before the set is fetched, so the partials are generated for the
        // newly chosen breakpoint.
        noise->currentBreakpoint = index;
        if (Partials* set = EditedPartials()) {
            set->GenerateNoisePartials();
            set->UpdateGain();
        }
    }
    preview_.Invalidate();
    Invalidate(false);
}

int32_t UINoiseEditor::SectionCount() const {
    const Partials* set = EditedPartials();
    return set != nullptr ? set->noiseSegments.CountItems() : 0;
}

NoiseSegment* UINoiseEditor::Section(int32_t i) const {
    const Partials* set = EditedPartials();
    if (set == nullptr || i < 0 || i >= set->noiseSegments.CountItems()) return nullptr;
    return set->noiseSegments.ItemAt(i);
}

// The preview is marked stale first, so the editor redraws even when there is no module or the
// edit step is refused. The module's notice goes out only after a completed regeneration, once the
// step has ended.
void UINoiseEditor::SectionsChanged() {
    preview_.Invalidate();
    Invalidate(false);
    NoisePartials* noise = Noise();
    if (noise == nullptr) return;
    {
        auto step = module_.Edit();
        if (!step) return;
        noise->ReanalyzeBreakpoints(false);  // generates the edited set's partials too
    }
    module_.Changed();
}

void UINoiseEditor::SectionsReshaped() {
    UpdateAmplitudeScale();
    RefreshMaxFrequency();
    SectionsChanged();
}

void UINoiseEditor::SetModule(ModuleHandle module, bool resetView) {
    module_ = std::move(module);
    SetBand(0, 0);
    preview_.Invalidate();
    // Without a reset the zoom and the amplitude scale stay as they were for the previous module.
    if (resetView) {
        visibleLow = 0;
        visibleHigh = 1;
        UpdateAmplitudeScale();
        RefreshMaxFrequency();
    }
    // Absolute frequencies: the axis ends where the set says it was last edited.
    const NoisePartials* noise = Noise();
    if (noise != nullptr && noise->ownPartials.harmonicMode == 0)
        fixedMaximum = noise->ownPartials.density;
    Invalidate(false);
}

// A fixed maximum wins over the measured one, which is cached until RefreshMaxFrequency clears it.
// Without a set the answer is 1 and is not cached, so the axis is measured as soon as a set is
// there.
float UINoiseEditor::MaxFrequency() {
    if (fixedMaximum > 0) return fixedMaximum;
    if (measuredMaximum > 0) return measuredMaximum;
    const Partials* set = EditedPartials();
    if (set == nullptr) return 1;
    float highest = 0;
    for (int32_t i = 0; i < set->GetCount(); ++i)
        highest = std::max(highest, set->FieldOf(i, Partials::kFrequency));
    for (const NoiseSegment* s : set->noiseSegments)
        if (s != nullptr) highest = std::max(highest, s->GetLastFrequency());
    // Rounding up keeps the highest frequency inside the axis: 4321.2 ends it at 4322, while 3 or
    // an infinite value gives 10.
    if (!(highest >= kLeastMaximum) || !std::isfinite(highest)) highest = kLeastMaximum;
    measuredMaximum = std::ceil(highest);
    return measuredMaximum;
}

void UINoiseEditor::RefreshMaxFrequency() {
    measuredMaximum = 0;
    const float m = MaxFrequency();
    if (frequencyScale != nullptr) {
        frequencyScale->maximum = m;
        frequencyScale->Invalidate(false);
    }
}

// The top is the highest finite peak but at least 1, so quiet sections are not stretched to full
// height. With a height of 202 and a peak of 2.5, 200 usable pixels give 80 pixels per unit of
// amplitude. A frame too low to leave usable pixels counts as 10, which keeps the scale positive.
void UINoiseEditor::UpdateAmplitudeScale() {
    amplitudeTop = 1;
    for (int32_t i = 0; i < SectionCount(); ++i)
        if (const NoiseSegment* s = Section(i)) {
            const float peak = s->GetMaxAmplitude();
            if (std::isfinite(peak)) amplitudeTop = std::max(amplitudeTop, peak);
        }
    const float height = Frame().Height();
    const float usable = height - 2 > 0 ? height - 2 : 10;
    pixelsPerAmplitude = usable / amplitudeTop;
    scaleHeight = height;
}

// ---- coordinates ----

float UINoiseEditor::XToFraction(float x, bool clamp) const {
    const PRect frame = Frame();
    // The fraction is of the whole axis, not of the visible part: with 0.2 to 0.6 visible, the
    // middle of the frame gives 0.4. Unclamped, positions outside the frame can fall outside 0 to
    // 1.
    const float v = visibleLow + (visibleHigh - visibleLow) * (x - frame.left) / frame.Width();
    return clamp ? std::clamp(v, 0.0f, 1.0f) : v;
}

float UINoiseEditor::FractionToFrequency(float v) {
    // Both logarithmic cases come to M raised to v, so the axis starts at 1 and not at 0: with M
    // 10000, v 0.5 gives 100, where the linear scale gives 5000.
    const float M = MaxFrequency();
    switch (scaleKind) {
        case FS_LINEAR:
        case FS_PARTIAL_FREQUENCY:
            return M * v;
        case FS_LOG10:
            return std::pow(10.0f, std::log10(M) * v);
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            return std::exp2(std::log2(M) * v);
        default:
            return 0;
    }
}

float UINoiseEditor::FrequencyToVisible(float f) {
    const float M = MaxFrequency();
    // A unit rectangle makes the pixel functions answer in fractions of the visible width. The
    // linear one takes the visible range as frequencies, the logarithmic ones as fractions along
    // with M.
    const PRect unit(0, 0, 1, 1);
    switch (scaleKind) {
        case FS_LINEAR:
        case FS_PARTIAL_FREQUENCY:
            return LinearToPixel(f, unit, visibleLow * M, visibleHigh * M);
        case FS_LOG10:
            return Log10ToPixel(f, unit, M, visibleLow, visibleHigh);
        case FS_LOG2_HZ:
        case FS_LOG2_A_OCTAVE:
        case FS_LOG2_C_OCTAVE:
            return Log2ToPixel(f, unit, M, visibleLow, visibleHigh);
        default:
            return 0;
    }
}

float UINoiseEditor::FrequencyToX(float f) {
    const PRect frame = Frame();
    return frame.left + std::floor(frame.Width() * FrequencyToVisible(f) + 0.5f);
}

AmplitudeAxis UINoiseEditor::AmplitudeScale() const {
    return AmplitudeAxis{Frame(), amplitudeTop, pixelsPerAmplitude, scaleHeight};
}

float UINoiseEditor::AmplitudeToPixelHeight(float a) const {
    return AmplitudeScale().ToHeight(a);
}

float UINoiseEditor::PixelHeightToAmplitude(float h) const {
    return AmplitudeScale().ToAmplitude(h);
}

// Of the sections whose curve is at or above the pointer, the one with the lowest curve is found,
// so a low section in front of a tall one can be grabbed; on equal curves the earlier stays. With
// curves at 0.8 and 0.5 and a band worth 0.1, a pointer at 0.45 hits the top of the second, and
// one at 0.6 the body of the first. The end frequency is excluded, so sections that touch do not
// both match, but a section of zero width matches its one frequency.
int32_t UINoiseEditor::FindNoiseSegmentAt(PPoint where, int32_t* part) {
    if (part != nullptr) *part = kPartNone;
    const float f = FractionToFrequency(XToFraction(where.x, true));
    const float a = PixelHeightToAmplitude(Frame().bottom - where.y);
    const float band = PixelHeightToAmplitude(kTopBand);
    int32_t found = -1;
    float foundAmplitude = 0;
    int32_t foundPart = kPartNone;
    for (int32_t i = 0; i < SectionCount(); ++i) {
        const NoiseSegment* s = Section(i);
        if (s == nullptr) continue;
        const float start = s->GetFirstFrequency(), end = s->GetLastFrequency();
        const bool covers = start == end ? f == start : (start <= f && f < end);
        if (!covers) continue;
        const float c = s->GetAmplitudeAt(f);
        if (a > c || (found >= 0 && foundAmplitude <= c)) continue;
        found = i;
        foundAmplitude = c;
        foundPart = a > c - band ? kPartTop : kPartBody;
    }
    if (part != nullptr) *part = foundPart;
    return found;
}

// ---- pointer ----

UIFrequencyScaledElement::BodyAim UINoiseEditor::AimAt(PPoint where) {
    int32_t part = kPartNone;
    if (FindNoiseSegmentAt(where, &part) < 0) return {-1, 0};
    // The order decides: the pencil tool overrides the frequency lock, and the lock overrides the
    // difference between top and body.
    if (tool == kPencilTool) return {-1, -1};
    if (frequencyLocked) return {-1, 2};
    return {-1, part == kPartTop ? 3 : 1};
}

// Without a set this is false, the same answer as for absolute frequencies.
bool UINoiseEditor::HarmonicSet() const {
    const Partials* set = EditedPartials();
    return set != nullptr && set->harmonicMode != 0;
}

void UINoiseEditor::MessageDropped(PPoint where, PMessage* message) {
    UIElement* panel = Parent();
    // The message goes to the third ancestor, counting the parent as the first, so another
    // container in between would change who receives it. With fewer ancestors it is dropped. The
    // position is passed on unconverted.
    for (int level = 1; level < 3 && panel != nullptr; ++level) panel = panel->Parent();
    if (panel != nullptr) panel->MessageDropped(where, message);
}
