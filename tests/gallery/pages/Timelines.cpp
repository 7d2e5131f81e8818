// The keyframe timelines under their editors: a curve-envelope timeline with its selected
// keyframe shown above and the preview a held press opens, a timeline of partial snapshots
// with its spectrum preview, a timeline of noise-section snapshots with its preview, and the
// strip's states: a hovered keyframe and a hovered
// position with their read-outs, live mode and disabled.

#include <cstdint>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/curve/UICurveEditor.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/timelines/NoiseTimeline.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/curves/timelines/Timeline.h"
#include "engine/processors/sources/NoisePartials.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "tests/gallery/GalleryPage.h"

namespace {

// What the timelines edit: it outlives every window of the gallery.
FreqEnvelopeArray& Envelopes() {
    // Built on the first call and shared by every curve timeline and the curve editor on the page,
    // so a change made through one of them reaches the data of all.
    static FreqEnvelopeArray* envelopes = [] {
        auto* a = new FreqEnvelopeArray();
        const float positions[] = {0, 0.3f, 0.65f, 1};
        for (int i = 0; i < 4; ++i) {
            FreqEnvelope e;
            e.mode = FreqEnvelope::kModeHarmonics;
            // The envelopes tilt step by step from falling to rising: the values at harmonics 1
            // and 24 are 0.9 and 0.2 for the first, 0.5 and 0.6 for the third, 0.3 and 0.8 for the
            // last. The end point stays at 0.5.
            e.curve.InsertPoint(1, 0.9f - 0.2f * static_cast<float>(i), 1, 0, 0);
            e.curve.InsertPoint(24, 0.2f + 0.2f * static_cast<float>(i), 1, 0, 0);
            e.curve.InsertPoint(64, 0.5f, 1, 0, 0);
            e.position = positions[i];
            a->InsertEnvelope(e, -1);
        }
        return a;
    }();
    return *envelopes;
}

// The module's own partials, falling as 1 / h, act as the first snapshot. The added one at 0.6 has
// strong odd and weak even harmonics, so the two spectra are easy to tell apart. The analysis runs
// last, once the added snapshot has its flag, its position and its place in the list.
SourcePartials& Module() {
    static SourcePartials* module = [] {
        auto* m = new SourcePartials();
        m->ownPartials.Clear();
        for (int h = 1; h <= 24; ++h)
            m->ownPartials.AddPartial(static_cast<float>(h), 1.0f / static_cast<float>(h), 0);
        auto* bright = new Partials();
        bright->Clear();
        for (int h = 1; h <= 24; ++h)
            bright->AddPartial(static_cast<float>(h), h % 2 == 1 ? 0.9f : 0.15f, 0);
        bright->isBreakpoint = true;
        bright->timelinePosition = 0.6f;
        m->Timeline().breakpoints.AddItem(bright);
        m->ReanalyzeBreakpoints(true);
        return m;
    }();
    return *module;
}

// A set of noise sections: a low band and a high one at the given peaks.
void NoiseSections(Partials& set, float low, float high, float position) {
    set.noiseMode = 1;
    // Emptied first so that the set ends up with exactly the two sections below, whatever it held
    // before.
    set.noiseSegments.MakeEmpty();
    auto* a = new NoiseSegment();
    a->points.AddItem({20, 0});
    a->points.AddItem({40, low});
    // A shoulder at 60 % of the low peak: a peak of 0.9 gives 0.54 here. Each section starts and
    // ends at 0, and the gap from 120 to 140 keeps the two apart.
    a->points.AddItem({90, low * 0.6f});
    a->points.AddItem({120, 0});
    auto* b = new NoiseSegment();
    b->points.AddItem({140, 0});
    b->points.AddItem({220, high});
    b->points.AddItem({300, 0});
    set.noiseSegments.AddItem(a);
    set.noiseSegments.AddItem(b);
    set.isBreakpoint = true;
    set.timelinePosition = position;
}

NoisePartials& Noise() {
    static NoisePartials* module = [] {
        auto* m = new NoisePartials();
        // Timeline() returns a pointer here, not a reference as in SourcePartials, so the timeline
        // is enabled before it is first dereferenced.
        m->SetTimelineEnabled(true);
        NoiseSections(m->ownPartials, 0.9f, 0.2f, 0);
        // Low peak, high peak and position of each added snapshot. With the module's own 0.9 and
        // 0.2 at position 0, the weight moves from the low band to the high one along the
        // timeline.
        const float peaks[][3] = {{0.5f, 0.5f, 0.4f}, {0.1f, 1.0f, 0.8f}};
        for (const auto& p : peaks) {
            auto* set = new Partials();
            NoiseSections(*set, p[0], p[1], p[2]);
            m->Timeline()->breakpoints.AddItem(set);
        }
        // Both calls come after the loop, so they see the full list of snapshots.
        m->Timeline()->CheckConsistency();
        m->ReanalyzeBreakpoints(true);
        return m;
    }();
    return *module;
}

// Takes the same x and width of 480 as CurveEditor, so the strip lines up with the editor above
// it.
Timeline* CurveTimeline(UIElement* root, UICurveEditor* editor, float x, float y) {
    auto* timeline = GalleryPlace(root, new Timeline(&Envelopes(), editor), x, y, 480, 0);
    return timeline;
}

UICurveEditor* CurveEditor(UIElement* root, float x, float y) {
    // Index 2 is the envelope at 0.65, the same one the page selects on the first timeline. The
    // range 1 to 64 matches the first and last points of the envelopes.
    auto* editor = new UICurveEditor(&Envelopes().GetEnvelope(2)->curve, 1, 64, 0, 1);
    editor->xKind = kAxisHarmonics;
    editor->valueKind = kCurvePercentage;
    editor->SetCurve(&Envelopes().GetEnvelope(2)->curve, &Envelopes());
    return GalleryPlace(root, editor, x, y, 480, 120);
}

void BuildTimelinesPage(UIElement* root) {
    GalleryCaption(root, "Curve envelopes, keyframe 3 selected", 16, 16);
    UICurveEditor* editor = CurveEditor(root, 16, 40);
    Timeline* timeline = CurveTimeline(root, editor, 16, 162);
    timeline->SelectEnvelope(2);

    GalleryCaption(root, "Its preview at 45 %", 520, 16);
    PPoint at;
    // 0.45 lies between the keyframes at 0.3 and 0.65, about 43 % of the way. The position
    // returned in at is not used, since the page places the preview itself.
    UIElement* preview = timeline->CreatePreview(0.45f, &at);
    GalleryPlace(root, preview, 520, 40, 480, 120);

    GalleryCaption(root, "Partial snapshots, the second selected", 16, 206);
    auto* partialEditor = GalleryPlace(root, new UIPartialEditor(), 16, 230, 480, 120);
    // The timeline below is given nothing but this editor, so the editor gets its module first.
    partialEditor->SetModule(ModuleHandle(&Module(), nullptr), true);
    auto* partials = GalleryPlace(root, new PartialTimeline(partialEditor), 16, 352, 480, 0);
    partials->SelectBreakpoint(1);

    GalleryCaption(root, "Its preview at 30 %", 520, 206);
    // 0.3 is half of the added snapshot's position of 0.6.
    GalleryPlace(root, partials->CreatePreview(0.3f, &at), 520, 230, 480, 120);

    GalleryCaption(root, "Hovered keyframe", 16, 420);
    auto* hovered = CurveTimeline(root, editor, 16, 470);
    // No real pointer is involved: the move is sent by hand, after placing, because the point is
    // built from the timeline's own marker and frame. Marker 1 is the keyframe at 0.3.
    hovered->MouseMoved(PPoint(hovered->MarkerX(1), hovered->Frame().top + 4), UI_TRANSIT_INSIDE,
                        nullptr);
    GalleryCaption(root, "Hovered between keyframes", 520, 420);
    auto* between = CurveTimeline(root, editor, 520, 470);
    // The strip runs from 520 to 1000, so 760 is its middle, between the keyframes at 0.3 and
    // 0.65.
    between->MouseMoved(PPoint(760, between->Frame().top + 4), UI_TRANSIT_INSIDE, nullptr);

    GalleryCaption(root, "Live", 16, 530);
    CurveTimeline(root, editor, 16, 554)->SetPowerState(true);
    GalleryCaption(root, "Disabled", 520, 530);
    // Built directly because CurveTimeline passes a height of 0, while this sample has a fixed
    // height of 28.
    GalleryPlace(root, new Timeline(&Envelopes(), editor), 520, 554, 480, 28)->SetEnabled(false);

    GalleryCaption(root, "Noise sections, the last selected", 16, 600);
    auto* noiseEditor = GalleryPlace(root, new UINoiseEditor(), 16, 624, 480, 120);
    // Just above 300, where the high section ends, so both sections fit on the axis.
    noiseEditor->fixedMaximum = 320;
    const ModuleHandle noiseHandle(&Noise(), nullptr);
    noiseEditor->SetModule(noiseHandle, true);
    auto* noise = GalleryPlace(root, new NoiseTimeline(noiseEditor), 16, 746, 480, 0);
    // The selection is set by hand on both sides, and the two indices must agree: 0 is the
    // module's own set, 2 the last one added. The editor is then given the module again, because
    // its first SetModule ran before the current breakpoint changed.
    noise->selectedIndex = 2;
    Noise().currentBreakpoint = 2;
    noiseEditor->SetModule(noiseHandle, true);

    GalleryCaption(root, "Its preview at 60 %", 520, 600);
    // 0.6 is halfway between the added snapshots at 0.4 and 0.8.
    GalleryPlace(root, noise->CreatePreview(0.6f, &at), 520, 624, 480, 120);
}

const GalleryPageRegistration kTimelines("timelines", 225, BuildTimelinesPage);

}  // namespace
