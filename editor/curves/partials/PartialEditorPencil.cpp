// Drawing with the pencil over the partial editor: every partial under the drawn curve takes
// the curve's height as its amplitude (or phase). Freehand strokes follow the pointer; Shift
// at the press draws a straight line from the press point; Alt at the press leaves
// unselected partials alone. The stroke is drawn over the editor while the button is held.

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/input/UICursorKinds.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr int kShift = 1, kAlt = 4;
constexpr uint32_t kFreehandCurveToken = 0x190000;
constexpr int32_t kStrokeWidth = 3;

// A point of the stroke with where it lies on the axis and what it sets there.
struct StrokePoint {
    PPoint where;
    float position;  // fraction of the full frequency axis
    float value;     // amplitude, or degrees in phase display
    float height;    // pixels above the bottom edge
};

}  // namespace

void UIPartialEditor::ApplyPencilSegment(float uFrom, float valueFrom, float heightFrom, float uTo,
                                         float valueTo, float heightTo, bool selectedOnly) {
    Partials* set = EditedPartials();
    if (set == nullptr) return;
    const float fa = PositionToFrequency(uFrom), fb = PositionToFrequency(uTo);
    const float lo = std::min(fa, fb), hi = std::max(fa, fb);
    const bool phases = displayMode == 1;
    // In decibel display the heights are interpolated, so that the line is straight on
    // the axis the user sees.
    const bool decibels = !phases && GetSpectrumDisplayOptions().useDecibels;
    for (int32_t i = 0; i < set->GetCount(); ++i) {
        if (set->records[i].generated) continue;
        if (selectedOnly && !set->records[i].selected) continue;
        const float f = GetFrequency(*set, i);
        if (f < lo || f > hi) continue;
        if (phases)
            SetPhaseDegrees(*set, i, InterpolateLinear(f, fa, valueFrom, fb, valueTo));
        else if (decibels)
            SetAmplitude(*set, i,
                         HeightToAmplitude(InterpolateLinear(f, fa, heightFrom, fb, heightTo)));
        else
            SetAmplitude(*set, i, InterpolateLinear(f, fa, valueFrom, fb, valueTo));
    }
}

void UIPartialEditor::MouseDownPencilMode(PPoint where, int, int, int modifiers) {
    UIWindowBase* window = Window();
    if (window == nullptr || EditedPartials() == nullptr) return;
    ShowCursor(UI_CURSOR_DRAG_A);
    const PRect frame = Frame();
    const bool phases = displayMode == 1;
    const auto pointAt = [&](PPoint p) {
        p.x = std::clamp(p.x, frame.left, frame.right);
        p.y = std::clamp(p.y, frame.top, frame.bottom);
        const float h = frame.bottom - p.y;
        return StrokePoint{p, XToPosition(p.x - frame.left, -1, -1, true),
                           phases ? HeightToPhase(h) : HeightToAmplitude(h), h};
    };
    const StrokePoint start = pointAt(where);
    StrokePoint last = start;
    int direction = 0;
    const bool lineMode = (modifiers & kShift) != 0;
    const bool selectedOnly = (modifiers & kAlt) != 0;
    strokeActive = true;
    stroke.SetCount(0);
    strokeColor = ResolveColor(kFreehandCurveToken);
    window->TrackMouse(
        [&](PPoint p) {
            const StrokePoint now = pointAt(p);
            if (lineMode) {
                stroke.SetCount(0);
                stroke.AddItem(start.where);
                stroke.AddItem(now.where);
            } else {
                const bool onward = direction == 0 ||
                                    (direction > 0 && now.where.x >= last.where.x) ||
                                    (direction < 0 && now.where.x <= last.where.x);
                if (onward) {
                    if (stroke.IsEmpty()) stroke.AddItem(start.where);
                    stroke.AddItem(now.where);
                } else {
                    // Turned back: the visible line starts again at the turning point.
                    stroke.SetCount(0);
                    stroke.AddItem(last.where);
                    stroke.AddItem(now.where);
                }
                if (now.where.x > last.where.x) direction = 1;
                if (now.where.x < last.where.x) direction = -1;
            }
            {
                auto step = module_.Edit();
                if (!step) return;
                ApplyPencilSegment(last.position, last.value, last.height, now.position, now.value,
                                   now.height, selectedOnly);
            }
            EditDone();
            if (!lineMode) last = now;
        },
        true);
    UpdateAmplitudeScale();
    RefreshMaxFrequency();
    strokeActive = false;
    EditDone();
    ShowCursor(UI_CURSOR_ARROW);
}

void UIPartialEditor::RenderStroke(PBufferWindow* buffer) {
    if (!strokeActive) return;
    for (int32_t i = 1; i < stroke.Count(); ++i)
        buffer->DrawLine(stroke[i - 1].x, stroke[i - 1].y, stroke[i].x, stroke[i].y, strokeColor,
                         kStrokeWidth, 1);
}
