// What the partial editor does with the mouse over its body: selecting (click, Shift, rubber
// band), creating and deleting partials (double or Ctrl click), dragging them in frequency
// and amplitude or phase, and scaling with the wheel; and the unit the label strip flips.

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/NoiseSegmentEditing.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "ui/core/input/InputState.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

// Bits of one mask, so they can be combined; BodyPress() gets the mask of the press, while a drag
// asks GetModifierKeys() again at each move.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
// The wheel multiplies, and 0 times anything stays 0, so a value of 0 is replaced by this before
// it is scaled.
constexpr float kSilentStart = 0.01f;

float WrapDegrees(float degrees) {
    return WrapToRange(degrees, 0, 360);
}

}  // namespace

// Ends a change to the set: redraws, reanalyzes the source's breakpoints in an edit step of its
// own, then reports the change. The inner scope lets go of that step before Changed() runs, and
// callers likewise finish their own step before they come here. Without a source or a step the
// redraw still happens, but nothing is reported.
void UIPartialEditor::EditDone() {
    preview_.Invalidate();
    Invalidate(false);
    SourcePartials* source = Source();
    if (source == nullptr) return;
    {
        auto step = module_.Edit();
        if (!step) return;
        source->ReanalyzeBreakpoints(false);
    }
    module_.Changed();
}

// Runs the change on the edited set inside one edit step. False means that there was no set or no
// step and that the change did not run, so callers must not use results it would have filled in.
// It neither redraws nor reports; that is left to the caller.
bool UIPartialEditor::EditSet(const std::function<void(Partials&)>& change) {
    Partials* set = EditedPartials();
    if (set == nullptr) return false;
    auto step = module_.Edit();
    if (!step) return false;
    change(*set);
    return true;
}

void UIPartialEditor::FlipLabelUnit() {
    // Only the phase display has its own unit here; in other modes the base class flips its label.
    if (displayMode != 1) {
        UIFrequencyScaledElement::FlipLabelUnit();
        return;
    }
    // This is a copy, so the flip takes effect only when it is handed back. The value dialog reads
    // the same flag for its phase field.
    SpectrumDisplayOptions options = GetSpectrumDisplayOptions();
    options.useDegrees = !options.useDegrees;
    SetSpectrumDisplayOptions(options);
}

// Sorts a press into its action, and the order of the tests decides which one wins: pencil, empty
// space, selection, deletion, menu, and last drag or dialog. The pencil takes only the left
// button, so the other buttons still reach the menu in that mode.
void UIPartialEditor::BodyPress(PPoint where, int buttons, int clicks, int modifiers) {
    Partials* set = EditedPartials();
    if (set == nullptr) return;
    if (toolMode == 1 && buttons == 1) {
        MouseDownPencilMode(where, buttons, clicks, modifiers);
        return;
    }
    int32_t kind = kHitNone;
    int32_t index = HitTest(where, &kind);
    if (index < 0) {
        if (buttons != 1) {
            OpenPartialMenu(-1, where);
            return;
        }
        // A new partial takes its amplitude from the height of the click, so creation is limited
        // to display mode 0.
        const bool create = displayMode == 0 && (clicks >= 2 || (modifiers & kCtrl));
        if (!create) {
            EmptySpacePress(where, buttons, clicks, modifiers);
            return;
        }
        if (buttons != 1) return;
        index = CreatePartial(where);
        if (index < 0) return;
        // Counting the new partial as hit at its top lets the same press go on to drag its
        // amplitude as well as its frequency.
        kind = kHitTop;
    } else {
        // The selection flags are the records', which the sound copies as it renders: they
        // change in an edit step.
        const bool selected = set->records[index].selected != 0;
        if (!selected) {
            // A plain left press, or Alt with any button, makes this the only selected partial.
            // Shift, or another button, adds it to the selection.
            const bool only = (buttons == 1 && !(modifiers & kShift)) || (modifiers & kAlt);
            if (!EditSet([index, only](Partials& edited) {
                    if (only) DeselectAll(edited);
                    edited.records[index].selected = 1;
                })) {
                return;
            }
            // Shift on a selected partial only takes it out of the selection; returning here keeps
            // the same press from also deleting, dragging or opening the menu.
            Invalidate(false);
        } else if ((modifiers & kShift) && !(modifiers & kAlt)) {
            EditSet([index](Partials& edited) { edited.records[index].selected = 0; });
            Invalidate(false);
            return;
        }
        if (clicks >= 2 || (modifiers & kCtrl)) {
            if (!EditSet([index](Partials& edited) { RemovePartial(edited, index); })) return;
            // Removal can change which partial an index names and can take away the highest one,
            // so the hover is dropped and the axis measured again before the change is reported.
            ForgetHover();
            RefreshMaxFrequency();
            EditDone();
            return;
        }
        if (buttons != 1) {
            OpenPartialMenu(index, where);
            return;
        }
    }
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // Alt has two meanings, told apart by movement: with a drag it keeps differences instead of
    // ratios, and without one it opens the value dialog.
    if (window->WaitForDragStart())
        DragPartial(where, index, kind, modifiers);
    else if (modifiers & kAlt)
        OpenPartialEditor(index, where);
}

void UIPartialEditor::EmptySpacePress(PPoint where, int buttons, int, int modifiers) {
    if (buttons != 1) return;
    // Shift keeps the present selection, so that a rubber band can add to it.
    if (!(modifiers & kShift)) {
        const bool edited = EditSet([](Partials& set) {
            DeselectAll(set);
            set.MergeDuplicateFrequencies();
        });
        if (!edited) return;
    }
    UIWindowBase* window = Window();
    if (window != nullptr && window->WaitForDragStart()) {
        RubberBand(where);
    } else if (!HasBand()) {
        // A click without a drag and without a band has changed only the selection, and with Shift
        // not even that.
        if (!(modifiers & kShift)) Invalidate(false);
        return;
    }
    // Reached after a rubber band, or after a click while a band was still set: the band goes, the
    // selection flags stay.
    SetBand(0, 0);
    Invalidate(false);
}

// Adds a partial at the pointer, selects it alone and returns its index, or -1 when the edit was
// refused or the partial is not found afterwards.
int32_t UIPartialEditor::CreatePartial(PPoint where) {
    const Partials* shown = EditedPartials();
    if (shown == nullptr) return -1;
    const PRect frame = Frame();
    const float amplitude = std::max(HeightToAmplitude(frame.bottom - where.y), 0.0f);
    float frequency = PositionToFrequency(XToPosition(where.x - frame.left, -1, -1, true));
    // In a locked harmonic set on a linear axis the frequency snaps to the nearest whole number:
    // 2.6 becomes floor(3.1) = 3.
    const bool linear = scaleKind == FS_LINEAR || scaleKind == FS_PARTIAL_FREQUENCY;
    if (linear && frequencyLocked && shown->harmonicMode != 0)
        frequency = std::floor(frequency + 0.5f);
    int32_t index = -1;
    const bool created = EditSet([&](Partials& set) {
        DeselectAll(set);
        // A partial of exactly that frequency takes the new amplitude and phase 0.
        set.AddPartial(frequency, amplitude, 0, 0, true, 0);
        set.UpdateGain();
        // Sorting can move the new partial, so its index is looked up by frequency only
        // afterwards.
        set.SortByFrequency();
        index = set.FindPartialByFrequency(frequency);
        if (index >= 0) set.records[index].selected = 1;
    });
    if (!created) return -1;
    EditDone();
    return index;
}

// Moves the pressed partial and the other selected ones until the button is released. Each move is
// computed from the values held at the press, not from the previous move, so rounding does not add
// up and an amplitude pushed down to 0 comes back when the pointer returns.
void UIPartialEditor::DragPartial(PPoint press, int32_t index, int32_t hitKind, int modifiers) {
    Partials* set = EditedPartials();
    UIWindowBase* window = Window();
    if (set == nullptr || window == nullptr) return;
    const PRect frame = Frame();
    const bool phases = displayMode == 1;
    const bool frequencyMayChange = !frequencyLocked && !phases;
    // The body of a bar moves only the frequency. Where the frequency cannot move, a press
    // anywhere on the bar changes the value.
    const bool valueMayChange = hitKind == kHitTop || !frequencyMayChange;
    const bool differences = (modifiers & kAlt) != 0;
    struct Held {
        int32_t index;
        float frequency, amplitude, degrees;
    };
    const float f_i = GetFrequency(*set, index);
    const float v_i = phases ? GetPhaseDegrees(*set, index) : GetAmplitude(*set, index);
    // Pixel place of the partial at the press. Pointer movement is added to it, so the partial
    // does not jump to the pointer when it was grabbed a few pixels off.
    const float px_i = frame.Width() * FrequencyToFraction(f_i);
    const float py_i = phases ? PhaseToHeight(v_i) : AmplitudeToHeight(v_i);
    std::vector<Held> others;
    for (int32_t j = 0; j < set->GetCount(); ++j)
        if (j != index && set->records[j].selected)
            others.push_back(
                {j, GetFrequency(*set, j), GetAmplitude(*set, j), GetPhaseDegrees(*set, j)});
    // The axis keeps its scale while the partials move.
    const float savedFixed = fixedMaximum;
    fixedMaximum = GetMaxFrequency();
    PPoint last = press;
    window->TrackMouse(
        [&](PPoint p) {
            // The module may have gone while the drag waited for the pointer.
            auto step = module_.Edit();
            if (!step) return;
            bool changed = false;
            if (frequencyMayChange && p.x != last.x) {
                // Pixels become a fraction of the full axis by way of the visible range. With 0 to
                // 0.5 visible over 500 pixels, a partial at 100 dragged by 50 lands at 150 * 0.5 /
                // 500 = 0.15.
                const float position =
                    std::clamp(visibleLow + (p.x - press.x + px_i) * (visibleHigh - visibleLow) /
                                                frame.Width(),
                               0.0f, 1.0f);
                float f = PositionToFrequency(position);
                if (GetModifierKeys() & kShift) f = std::floor(f + 0.5f);
                f = std::max(f, 0.0f);
                SetFrequency(*set, index, f);
                // The others keep their ratio to the dragged partial, or with Alt their distance.
                // Dragging 100 to 150 takes 200 to 300, or with Alt to 250.
                for (const Held& o : others) {
                    float g = o.frequency;
                    if (differences)
                        g = o.frequency + (f - f_i);
                    else if (f_i != 0)  // a ratio to 0 Hz is none: the others stay
                        g = o.frequency * f / f_i;
                    SetFrequency(*set, o.index, std::max(g, 0.0f));
                }
                changed = true;
            }
            if (valueMayChange && p.y != last.y) {
                // Window y grows downward and heights grow upward, hence the minus.
                const float h = py_i - (p.y - press.y);
                float value = phases ? HeightToPhase(h) : HeightToAmplitude(h);
                if (phases) {
                    // Shift snaps the phase to quarter cycles: 100 degrees becomes 90.
                    if (GetModifierKeys() & kShift) value = std::round(value / 90) * 90;
                    SetPhaseDegrees(*set, index, WrapDegrees(value));
                } else {
                    value = std::max(value, 0.0f);
                    SetAmplitude(*set, index, value);
                }
                for (const Held& o : others) {
                    const float own = phases ? o.degrees : o.amplitude;
                    // Going from 0.5 to 0.25 halves the others. A start at 0 has no ratio, so the
                    // difference is added: 0 to 0.2 takes 0.5 to 0.7.
                    const float moved = v_i != 0 ? value / v_i * own : value - v_i + own;
                    if (phases)
                        SetPhaseDegrees(*set, o.index, WrapDegrees(moved));
                    else
                        SetAmplitude(*set, o.index, std::max(moved, 0.0f));
                }
                changed = true;
            }
            last = p;
            if (changed) {
                preview_.Invalidate();
                Invalidate(false);
            }
        },
        true);
    // If this is 0 again, RefreshMaxFrequency() below can measure the axis from the moved
    // partials.
    fixedMaximum = savedFixed;
    {
        // Merging waits for the release, so that the indices taken at the press stay valid.
        auto step = module_.Edit();
        if (!step) return;
        set->MergeDuplicateFrequencies();
        // HitTest() stops at the first partial above the visible range, so it relies on ascending
        // frequencies.
        if (frequencyMayChange) set->SortByFrequency();
        set->UpdateGain();
    }
    ForgetHover();
    if (frequencyMayChange) RefreshMaxFrequency();
    UpdateAmplitudeScale();
    EditDone();
}

// Selects what the band sweeps over and deselects what it gives back. The ends are kept as
// fractions of the full axis, not as pixels, so they hold when the visible range changes during
// the drag.
void UIPartialEditor::RubberBand(PPoint press) {
    UIWindowBase* window = Window();
    if (EditedPartials() == nullptr || window == nullptr) return;
    const PRect frame = Frame();
    const float s = XToPosition(press.x - frame.left, -1, -1, true);
    float q = s;
    window->TrackMouseRepeat([&](PPoint p) {
        const float r = XToPosition(p.x - frame.left, -1, -1, true);
        SetBand(std::min(s, r), std::max(s, r));
        const float fq = PositionToFrequency(q), fr = PositionToFrequency(r);
        const float lo = std::min(fq, fr), hi = std::max(fq, fr);
        // Moving away from the press point s, or staying put, counts as growing. With s = 0.2,
        // going from 0.5 back to 0.4 deselects the partials between 0.4 and 0.5.
        const bool grew = (r > s && r >= q) || (r <= s && r <= q);
        // Looked up at every poll: the module may go while the band is dragged.
        if (Partials* set = EditedPartials())
            for (int32_t i = 0; i < set->GetCount(); ++i) {
                const float f = GetFrequency(*set, i);
                if (f >= lo && f <= hi) set->records[i].selected = grew ? 1 : 0;
            }
        q = r;
        ScrollAtEdges(p.x);
        Invalidate(false);
        return 20000;  // microseconds until the next poll
    });
}

// Over an unselected partial the wheel scales that one alone; over a selected one or empty space
// it scales the whole selection. The axes are measured only after the edit step has ended, and
// EditDone() comes last because it takes a step of its own.
void UIPartialEditor::BodyWheel(PPoint where, float delta, int modifiers) {
    Partials* set = EditedPartials();
    if (set == nullptr) return;
    const float k = (modifiers & kShift) ? 1.01f : 1.1f;
    const float factor = delta > 0 ? k : 1 / k;
    int32_t kind = kHitNone;
    const int32_t index = HitTest(where, &kind);
    {
        auto step = module_.Edit();
        if (!step) return;
        if (index >= 0 && !set->records[index].selected) {
            if (displayMode == 1) {
                float degrees = GetPhaseDegrees(*set, index);
                if (degrees == 0) degrees = kSilentStart;
                degrees *= delta > 0 ? 1.1f : 0.9090909f;
                SetPhaseDegrees(*set, index, WrapDegrees(degrees));
            } else {
                float amplitude = GetAmplitude(*set, index);
                // One notch up from silence gives 0.01 * 1.1 = 0.011.
                if (amplitude == 0) amplitude = kSilentStart;
                SetAmplitude(*set, index, delta > 0 ? amplitude * k : amplitude / k);
            }
        } else if (displayMode == 1) {
            ScaleSelectedPhases(*set, factor, true);
        } else {
            ScaleSelectedNoiseSegments(*set, factor);
            ScaleSelectedAmplitudes(*set, factor, true);
        }
        set->UpdateGain();
    }
    UpdateAmplitudeScale();
    RefreshMaxFrequency();
    EditDone();
}
