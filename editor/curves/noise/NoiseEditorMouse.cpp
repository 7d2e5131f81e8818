// What the noise editor does with the mouse over its body: selecting sections (click, Shift,
// range band), dragging them (by a frequency ratio; grabbed in the top band also by an
// amplitude ratio), and scaling, stretching and shifting them with the wheel.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/curves/noise/UINoiseEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "synth/partials/NoiseSegmentEditing.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

// The ratio of a value to where the drag grabbed it; none (1) for a grab at 0, which has
// no ratio to anything.
float DragRatio(float value, float grabbed) {
    // The negated comparison also catches a grabbed value that is not a number, which a plain test
    // for zero or less would let through.
    if (!(grabbed > 0) || !std::isfinite(value)) return 1;
    // Grabbed at 200 and now at 300 gives 1.5; a value dragged below 0 gives 0, so a drag cannot
    // turn a section negative.
    return std::max(value / grabbed, 0.0f);
}

}  // namespace

void UINoiseEditor::DeselectAll() {
    Partials* set = EditedPartials();
    if (set == nullptr) return;
    // The records' selection flags are copied with the records as the sound renders.
    auto step = module_.Edit();
    // Without an edit step the selection stays as it was. The step lasts to the end of the method,
    // so partials and sections are deselected within the same one.
    if (!step) return;
    ::DeselectAll(*set);
    for (NoiseSegment* s : set->noiseSegments)
        if (s != nullptr) s->selected = false;
}

// Settles a press by the first case that applies: pencil, Ctrl drawing, empty space, then the
// section under the pointer. The selection is brought up to date before the dialog, menu or drag
// starts, so these find the pressed section selected.
void UINoiseEditor::BodyPress(PPoint where, int buttons, int clicks, int modifiers) {
    if (EditedPartials() == nullptr) return;
    if (tool == kPencilTool && buttons == 1) {
        if (!(modifiers & kAlt)) {
            MouseDownDrawNoise(where, 1, clicks, modifiers);
        } else {
            const int32_t hit = FindNoiseSegmentAt(where, nullptr);
            if (hit >= 0) OpenSectionDialog(hit, where);
        }
        return;
    }
    // Ctrl draws with whichever tool is active, and the pencil's other buttons also get this far.
    if (modifiers & kCtrl) {
        MouseDownDrawNoise(where, buttons, clicks, modifiers);
        return;
    }
    int32_t part = kPartNone;
    const int32_t index = FindNoiseSegmentAt(where, &part);
    if (index < 0) {
        if (buttons == 1)
            EmptySpacePress(where, modifiers);
        else
            OpenEmptySpaceMenu(where);
        return;
    }
    NoiseSegment* section = Section(index);
    // A plain press on a section that is already selected keeps the whole selection, so that a
    // group can be dragged by one member. Shift takes that section out and ends the press.
    if (!section->selected) {
        if (!(modifiers & kShift)) DeselectAll();
        section->selected = true;
        Invalidate(false);
    } else if (modifiers & kShift) {
        section->selected = false;
        Invalidate(false);
        return;
    }
    if (modifiers & kAlt) {
        OpenSectionDialog(index, where);
        return;
    }
    if (buttons != 1) {
        OpenSectionMenu(index, where);
        return;
    }
    UIWindowBase* window = Window();
    if (window != nullptr && window->WaitForDragStart()) DragSections(where, index, part);
}

// A drag selects by range and a plain click removes an existing band. The band is emptied at the
// end in both cases, so it does not outlast the gesture.
void UINoiseEditor::EmptySpacePress(PPoint where, int modifiers) {
    if (!(modifiers & kShift)) DeselectAll();
    UIWindowBase* window = Window();
    if (window != nullptr && window->WaitForDragStart()) {
        RangeSelection(where);
    } else if (!HasBand()) {
        if (!(modifiers & kShift)) Invalidate(false);
        return;
    }
    SetBand(0, 0);
    Invalidate(false);
}

void UINoiseEditor::RangeSelection(PPoint press) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // The anchor is kept as a fraction of the frequency scale, not as an x, so it stays at its
    // frequency when ScrollAtEdges moves the view.
    const float anchor = XToFraction(press.x, true);
    window->TrackMouseRepeat([&](PPoint p) {
        const float u = XToFraction(p.x, true);
        SetBand(std::min(anchor, u), std::max(anchor, u));
        float lo = FractionToFrequency(anchor), hi = FractionToFrequency(u);
        if (lo > hi) std::swap(lo, hi);
        for (int32_t i = 0; i < SectionCount(); ++i) {
            NoiseSegment* s = Section(i);
            if (s == nullptr) continue;
            const float start = s->GetFirstFrequency(), end = s->GetLastFrequency();
            // Ranges are half open. A section from 200 to 400 is selected by a band from 300 to
            // 500, but not by one from 100 to 200 or from 400 to 500. A section of no width needs
            // its own test, because no band edge can lie inside it. The flag is assigned on every
            // poll, so a section the band leaves is deselected again.
            s->selected = start == end ? (lo <= start && start < hi)
                                       : ((lo >= start && lo < end) || (lo < start && start < hi));
        }
        ScrollAtEdges(p.x);
        Invalidate(false);
        return 20000;  // microseconds until the next poll
    });
}

UINoiseEditor::SectionDrag UINoiseEditor::BeginSectionDrag(int32_t index) {
    SectionDrag drag;
    drag.index = index;
    drag.scratch = std::make_shared<Partials>();
    if (const Partials* set = EditedPartials())
        for (const NoiseSegment* s : set->noiseSegments) {
            // A null section still gets an empty entry, which keeps the snapshot's indices equal
            // to the section indices.
            drag.snapshot.emplace_back();
            if (s != nullptr) drag.snapshot.back() = s->points;
        }
    return drag;
}

// Both ratios are measured from the press, not from the previous move. Each call starts again from
// the snapshot, so moves of 1.2 and then 1.5 end at 1.5 times the original, not 1.8, and rounding
// does not build up.
void UINoiseEditor::ApplySectionDrag(const SectionDrag& drag, float frequencyRatio,
                                     float amplitudeRatio) {
    Partials* set = EditedPartials();
    if (set == nullptr || Section(drag.index) == nullptr) return;
    // The sections are moved and their partials generated in a scratch set, and only the
    // result is copied in as one edit step: the render thread then waits for a copy instead
    // of the whole generation.
    if (!drag.scratch) return;
    Partials& scratch = *drag.scratch;
    scratch.CopyHeaderFrom(*set);
    scratch.phasesInTableUnits = set->phasesInTableUnits;
    set->CopyNoiseSegmentsTo(scratch);
    const auto n =
        std::min(static_cast<int32_t>(drag.snapshot.size()), scratch.noiseSegments.CountItems());
    for (int32_t i = 0; i < n; ++i)
        if (NoiseSegment* s = scratch.noiseSegments.ItemAt(i)) s->points = drag.snapshot[i];
    ScaleNoiseSegmentFrequencies(scratch, drag.index, frequencyRatio);
    ScaleNoiseSegment(scratch, drag.index, amplitudeRatio);
    NoiseSegment* grabbed = scratch.noiseSegments.ItemAt(drag.index);
    // The grabbed section has just been scaled by itself. Were it still selected in the scratch
    // set, the next two calls would scale it again, making 1.5 into 2.25.
    grabbed->selected = false;
    ScaleSelectedNoiseSegmentFrequencies(scratch, frequencyRatio);
    ScaleSelectedNoiseSegments(scratch, amplitudeRatio);
    // The partials come from the section points, so they are generated only after all the scaling.
    scratch.GenerateNoisePartials();
    scratch.UpdateGain();
    {
        auto step = module_.Edit();
        // A refused step leaves the set untouched; as the ratios are totals, the next move makes
        // up for the lost one.
        if (!step) return;
        for (int32_t i = 0; i < scratch.noiseSegments.CountItems(); ++i)
            if (NoiseSegment* s = set->noiseSegments.ItemAt(i))
                s->points = scratch.noiseSegments.ItemAt(i)->points;
        scratch.CopyTo(*set, 0, 0, false);
    }
    preview_.Invalidate();
    Invalidate(false);
}

void UINoiseEditor::DragSections(PPoint press, int32_t index, int32_t part) {
    UIWindowBase* window = Window();
    if (EditedPartials() == nullptr || window == nullptr) return;
    const PRect frame = Frame();
    const SectionDrag drag = BeginSectionDrag(index);
    const float f0 = FractionToFrequency(XToFraction(press.x, true));
    const float a0 = PixelHeightToAmplitude(frame.bottom - press.y);
    // The grabbed place inside the frame; each move adds the pointer's travel to it and converts
    // the sum back to a frequency.
    const float x0 = frame.Width() * FrequencyToVisible(f0);
    const float h0 = AmplitudeToPixelHeight(a0);
    const bool vertical = part == kPartTop;
    float frequencyRatio = 1, amplitudeRatio = 1;
    PPoint last = press;
    window->TrackMouse(
        [&](PPoint p) {
            // An axis is recomputed only when the pointer moved along it, so a purely vertical
            // drag keeps the frequency ratio at exactly 1.
            if (p.x != last.x) {
                const float v = std::clamp(
                    visibleLow + (visibleHigh - visibleLow) * (p.x - press.x + x0) / frame.Width(),
                    0.0f, 1.0f);
                frequencyRatio = DragRatio(FractionToFrequency(v), f0);
            }
            // Screen y grows downwards: a grab at height 80 moved 20 pixels up reads the amplitude
            // at height 100.
            if (vertical && p.y != last.y)
                amplitudeRatio = DragRatio(PixelHeightToAmplitude(h0 - (p.y - press.y)), a0);
            last = p;
            ApplySectionDrag(drag, frequencyRatio, amplitudeRatio);
        },
        true);
    // The amplitude scale is refreshed only after the drag, because h0 was measured with the old
    // one and a change midway would shift the ratio under a resting pointer.
    UpdateAmplitudeScale();
    RefreshMaxFrequency();
    SectionsChanged();
}

void UINoiseEditor::BodyWheel(PPoint where, float delta, int modifiers) {
    Partials* set = EditedPartials();
    if (set == nullptr) return;
    const float k = (modifiers & kShift) ? 1.01f : 1.1f;
    // Only the sign of the delta counts, and the two factors are reciprocal, so a step up followed
    // by a step down restores the size.
    const float factor = delta > 0 ? k : 1 / k;
    int32_t part = kPartNone;
    const int32_t index = FindNoiseSegmentAt(where, &part);
    {
        auto step = module_.Edit();
        if (!step) return;
        const NoiseSegment* section = Section(index);
        // Over empty space the selected sections change in amplitude, whatever the modifiers. Over
        // a selected section the whole selection changes; over an unselected one, that section
        // alone. Ctrl changes the width and Alt the frequency, with Ctrl winning when both are
        // held.
        if (section == nullptr || (section->selected && !(modifiers & (kCtrl | kAlt)))) {
            ScaleSelectedNoiseSegments(*set, factor);
        } else if (section->selected) {
            if (modifiers & kCtrl)
                ScaleSelectedNoiseSegmentWidths(*set, factor);
            else
                ScaleSelectedNoiseSegmentFrequencies(*set, factor);
        } else if (modifiers & kCtrl) {
            ScaleNoiseSegmentWidth(*set, index, factor);
        } else if (modifiers & kAlt) {
            ScaleNoiseSegmentFrequencies(*set, index, factor);
        } else {
            ScaleNoiseSegment(*set, index, factor);
        }
    }
    // Called after the block has ended the edit step, so the follow-up work does not extend it.
    SectionsReshaped();
}
