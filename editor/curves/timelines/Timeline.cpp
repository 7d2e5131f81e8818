/*
 * Edits and previews an array of envelopes whose curves the editor above shows directly. The
 * editor holds a pointer to a curve inside the array, so each insertion, removal or re-sort must
 * end with ShowKeyframe to point it at the right slot. Array changes run in an edit step under the
 * window lock, and the lock is kept until the editor has been switched. Reads go through
 * Envelopes(), which turns null once the handle is detached and so makes the strip look empty. A
 * preview draws a single envelope owned by the strip.
 */
#include "editor/curves/timelines/Timeline.h"

#include <algorithm>
#include <utility>

#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

Timeline::Timeline(FreqEnvelopeArray* array, UICurveEditor* curveEditor)
    : editor(curveEditor), envelopes(array) {}

Timeline::~Timeline() = default;

const ModuleHandle& Timeline::Handle() const {
    return editor != nullptr ? editor->Handle() : NoModule();
}

// The raw member may outlive the module's attachment, so it is only handed out while the handle is
// attached.
FreqEnvelopeArray* Timeline::Envelopes() const {
    return Handle().IsAttached() ? envelopes : nullptr;
}

int32_t Timeline::CountKeyframes() const {
    const FreqEnvelopeArray* array = Envelopes();
    return array != nullptr ? array->CountEnvelopes() : 0;
}

float Timeline::KeyframePosition(int32_t k) const {
    const FreqEnvelopeArray* array = Envelopes();
    const FreqEnvelope* e = array != nullptr ? array->GetEnvelope(k) : nullptr;
    return e != nullptr ? e->position : 0;
}

bool Timeline::KeyframeSelected(int32_t k) const {
    const FreqEnvelopeArray* array = Envelopes();
    const FreqEnvelope* e = array != nullptr ? array->GetEnvelope(k) : nullptr;
    return e != nullptr && e->selected;
}

// Leaves exactly one flag set: with 3 envelopes, k = 5 selects 2 and k = -1 selects 0. The caller
// must hold the edit step. The early return on an empty count also covers a null array.
void Timeline::MarkSelected(int32_t k) {
    const int32_t n = CountKeyframes();
    if (n == 0) return;
    k = std::clamp(k, 0, n - 1);
    for (int32_t i = 0; i < n; ++i) envelopes->GetEnvelope(i)->selected = i == k;
}

void Timeline::SelectEnvelope(int32_t n) {
    {
        // The flags live in the processor's envelopes, which rendering reads.
        const auto step = Handle().Edit();
        MarkSelected(n);
    }
    Invalidate(false);
}

void Timeline::SetPowerState(bool live) {
    liveMode_ = live;
    Invalidate(false);
}

void Timeline::ShowKeyframe(int32_t k) {
    FreqEnvelopeArray* array = Envelopes();
    FreqEnvelope* e = array != nullptr ? array->GetEnvelope(k) : nullptr;
    if (editor != nullptr && e != nullptr) editor->SetCurve(&e->curve, envelopes);
}

// Compares curve addresses, so it tells which slot the editor points at; -1 means that it shows
// none of these.
int32_t Timeline::ShownEnvelope() const {
    if (editor == nullptr) return -1;
    for (int32_t i = 0; i < CountKeyframes(); ++i)
        if (&envelopes->GetEnvelope(i)->curve == editor->Curve()) return i;
    return -1;
}

void Timeline::DeleteKeyframe(int32_t k) {
    // The editor draws from the array under the window lock, which is held until it shows
    // the keyframe that is left selected.
    UIWindowLockGuard guard(Window(), false);
    {
        auto step = Handle().Edit();
        if (!step) return;
        envelopes->RemoveEnvelopeAt(k);
        MarkSelected(k - 1);
    }
    // Outside the edit step but still under the window lock, so nothing is drawn from the removed
    // slot in between.
    ShowKeyframe(k - 1);
}

int32_t Timeline::CreateKeyframe(float x, bool copy) {
    UIWindowLockGuard guard(Window(), false);
    int32_t k;
    {
        auto step = Handle().Edit();
        if (!step) return 0;
        k = envelopes->InsertEnvelopeAt(x, copy, true);
    }
    ShowKeyframe(k);
    return k;
}

// With positions 0.2, 0.5 and 0.7, dragging the middle one to 0.9 stops at 0.7 without modifiers.
// With Ctrl the last is pushed along to 0.9, and with Shift the middle one passes it. Shift is
// tested first and wins when both are held. The array may be out of order until DragEnded sorts
// it.
void Timeline::MoveKeyframe(int32_t k, float p, int modifiers) {
    const int32_t n = CountKeyframes();
    auto step = Handle().Edit();
    if (!step) return;
    if (modifiers & kShift) {
        // Free: the keyframe may pass its neighbours.
    } else if (modifiers & kCtrl) {
        for (int32_t i = 0; i < k; ++i)
            if (envelopes->GetEnvelope(i)->position > p) envelopes->GetEnvelope(i)->position = p;
        for (int32_t i = k + 1; i < n; ++i)
            if (envelopes->GetEnvelope(i)->position < p) envelopes->GetEnvelope(i)->position = p;
    } else {
        // The end keyframes have a neighbour on one side only, so 0 or 1 stands in as the missing
        // limit.
        const float low = k > 0 ? envelopes->GetEnvelope(k - 1)->position : 0.0f;
        const float high = k + 1 < n ? envelopes->GetEnvelope(k + 1)->position : 1.0f;
        // After a free move the neighbours can be out of order, and std::clamp needs low <= high:
        // limits 0.6 and 0.4 become 0.6 and 0.6.
        p = std::clamp(p, low, std::max(low, high));
    }
    envelopes->GetEnvelope(k)->position = p;
}

void Timeline::DragEnded(int32_t) {
    UIWindowLockGuard guard(Window(), false);
    // Looked up before sorting, while the editor's address still matches the envelope it was set
    // to.
    int32_t shown = ShownEnvelope();
    {
        auto step = Handle().Edit();
        if (!step) return;
        // A stable insertion sort that moves envelopes without allocating, following the
        // one the editor shows.
        const int32_t n = CountKeyframes();
        FreqEnvelope* e = envelopes->envelopes.Data();
        for (int32_t i = 0; i < n; ++i) e[i].position = std::clamp(e[i].position, 0.0f, 1.0f);
        for (int32_t i = 1; i < n; ++i) {
            int32_t j = i;
            // The strict comparison leaves envelopes at equal positions in their order, which
            // decides which half of a shared marker hits which.
            while (j > 0 && e[j - 1].position > e[j].position) {
                std::swap(e[j - 1], e[j]);
                // The contents trade places, so the tracked index moves with them: positions 0,
                // 0.6, 0.4 with slot 1 shown swap slots 1 and 2, and shown becomes 2. The selected
                // flag needs no such care, as it travels inside the envelope.
                if (shown == j) {
                    shown = j - 1;
                } else if (shown == j - 1) {
                    shown = j;
                }
                --j;
            }
        }
    }
    // The editor's pointer still names the old slot, which may hold another envelope now, so it is
    // set again.
    if (shown >= 0) ShowKeyframe(shown);
}

UIElement* Timeline::CreatePreview(float x, PPoint* at) {
    if (editor == nullptr || Envelopes() == nullptr) return nullptr;
    envelopes->GetEnvelopeAt(x, previewEnvelope);
    // The view draws the strip's own previewEnvelope, not the array, so the strip must outlive it.
    // Range, units and visible limits are copied from the editor so that both draw to the same
    // scale.
    auto* view = new UICurveEditor(&previewEnvelope.curve, editor->xMin, editor->xMax, editor->yMin,
                                   editor->yMax);
    const PRect f = editor->Frame();
    view->SetFrame(f);
    // The flag keeps the view a display only, as its curve is overwritten on each pointer move.
    view->flags = editor->flags | kCurveNotEditable;
    view->xKind = editor->xKind;
    view->valueKind = editor->valueKind;
    view->visibleLow = editor->visibleLow;
    view->visibleHigh = editor->visibleHigh;
    view->readoutFormat = PString("%.0f ▸ %.3f");
    view->valueLabel = editor->valueLabel;
    *at = f.LeftTop();
    return view;
}

// Refilling the envelope is enough, as the view already points at its curve and the tracking loop
// redraws the view afterwards.
void Timeline::UpdatePreview(float x, UIElement*) {
    if (FreqEnvelopeArray* array = Envelopes()) array->GetEnvelopeAt(x, previewEnvelope);
}
