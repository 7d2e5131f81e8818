// How the curve editor answers the pointer: hover highlights, inserting, deleting and
// dragging points (pushing neighbours, snapping), bending segments by drag or wheel, the
// label strip's display switch and the help text.
#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/curves/curve/UICurveEditor.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "synth/dsp/SynthMath.h"
#include "ui/core/input/InputState.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/FloatingValueLabel.h"

namespace {

// Turns pointer events into edits of the displayed curve. MouseDown sorts a press into
// right-click, insert or delete, point drag, curvature drag or display switch, and the drags then
// run inside TrackMouse until they end. Positions, values and shapes are written within a step
// from module_.Edit(); if that comes back empty, the write is skipped. The drag and wheel paths
// call Changed() once the step is over. highlightedPoint and the flag of the point itself mark the
// same handle, so they have to be updated together.
constexpr int kShift = 0x01;
constexpr int kCtrl = 0x02;
constexpr uint32_t kReadoutBackground = 0xffffff00;
constexpr int32_t kCursorDefault = 0;
constexpr int32_t kCursorVertical = 2;
constexpr int32_t kCursorMove = 3;
constexpr float kDecibelFloor = -100;
// Shift pulls a dragged value to 0 within this many pixels of the zero row.
constexpr float kZeroSnapPixels = 20;
// Added to the natural logarithm of the shape per pixel dragged: 20 pixels add 1, which multiplies
// the shape by about 2.72.
constexpr float kCurvatureStep = 0.05f;
// The same for one wheel event, so ten events equal a drag of 20 pixels.
constexpr float kWheelStep = 0.1f;

std::unique_ptr<FloatingValueLabel> OpenReadout(UIWindowBase* window, PPoint at,
                                                const PString& text) {
    return std::make_unique<FloatingValueLabel>(window, PPoint(at.x + 6, at.y - 4), text.String(),
                                                kReadoutBackground, nullptr, 0, 0, 4, 0x80ffffff, 2,
                                                4);
}

}  // namespace

// The index is checked against the present count because points may have been removed since it was
// set; the highlight is dropped either way.
void UICurveEditor::ClearHighlight() {
    MultiSegmentCurve* const curve = Curve();
    if (highlightedPoint < 0) return;
    if (curve && highlightedPoint < curve->CountPoints())
        curve->GetPoint(highlightedPoint)->flag = 0;
    highlightedPoint = -1;
    Invalidate(false);
    if (Window()) SetMouseCursor(kCursorDefault, Window());
}

void UICurveEditor::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    MultiSegmentCurve* const curve = Curve();
    UIElement::MouseMoved(where, transit, drag);
    const bool leaving = transit == UI_TRANSIT_EXITED;
    const PRect f = Frame();
    const bool strip = !leaving && f.Contains(where) && where.x < f.left + kLabelStrip;
    if (strip != labelStripHovered) {
        labelStripHovered = strip;
        Invalidate(false);
    }
    // Live mode shows no handles to hit, yet the label strip above still reacts to the pointer.
    const int32_t hit = leaving || live ? -1 : HitTestPoint(where);
    if (hit < 0) {
        ClearHighlight();
        return;
    }
    // Moving about on the same handle ends here and causes no repaint.
    if (hit == highlightedPoint) return;
    ClearHighlight();
    curve->GetPoint(hit)->flag = 1;
    highlightedPoint = hit;
    const bool pinnedLast = hit == curve->CountPoints() - 1 && (flags & kCurveLastPinned);
    if (Window()) SetMouseCursor(hit == 0 || pinnedLast ? kCursorVertical : kCursorMove, Window());
    Invalidate(false);
}

// The order of the tests decides what a press means. Any button state other than 1 counts as a
// right-click; then come double-click or Ctrl, then a drag, and what remains is a plain click,
// which matters only on the label strip.
void UICurveEditor::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    MultiSegmentCurve* const curve = Curve();
    if (live || (flags & kCurveNotEditable) || !curve || !Usable()) return;
    if (curve->CountPoints() == 0) return;
    const int32_t hit = HitTestPoint(where);
    if (buttons != 1) {
        RightClick(hit, where, modifiers);
        return;
    }
    UIWindowBase* window = Window();
    std::unique_ptr<FloatingValueLabel> readout;
    // A double-click on empty ground without Ctrl opens no readout, so the methods that receive it
    // must accept null.
    if ((hit >= 0 || (modifiers & kCtrl)) && readoutFormatter && window) {
        PString text;
        ReadoutText(hit, where, text);
        readout = OpenReadout(window, where, text);
    }
    if (clicks >= 2 || (modifiers & kCtrl)) {
        DeleteOrInsert(hit, where, modifiers, readout.get());
    } else if (window && window->WaitForDragStart()) {
        if (hit >= 0) {
            window->SetInModalLoop(true);
            // The lambda holds locals by reference, which requires TrackMouse to return only after
            // the drag is over.
            window->TrackMouse([&](PPoint p) { DragPoint(hit, p, readout.get()); }, false);
            // Fitting waits for the end of the drag, since a new range in mid-drag would give the
            // same pointer row a different value.
            if (flags & kCurveFitTop) FitValueRangeTop(true);
        } else {
            const int32_t segment = SegmentAt(PixelToX(where.x));
            if (segment >= 0) DragCurvature(segment, where);
        }
    } else if (where.x < Frame().left + kLabelStrip) {
        if (CurveDisplayOptions::Flip(valueKind)) Invalidate(false);
    }
    if (readout) readout->Close();
}

// On a handle this deletes the point; elsewhere it inserts one and goes straight on to dragging
// it, so one gesture both creates and places a point. The first point can't be deleted, nor the
// last while it is pinned.
void UICurveEditor::DeleteOrInsert(int32_t hit, PPoint where, int modifiers,
                                   FloatingValueLabel* readout) {
    MultiSegmentCurve* const curve = Curve();
    FreqEnvelopeArray* const envelopes = Envelopes();
    UIWindowBase* window = Window();
    if (hit >= 0) {
        const bool last = hit == curve->CountPoints() - 1;
        if (hit == 0 || (last && (flags & kCurveLastPinned))) return;
        // Removal shifts the points behind it, so the old index would name a different one.
        highlightedPoint = -1;
        {
            auto step = module_.Edit();
            if (!step) return;
            if (envelopes)
                envelopes->RemovePointFromAll(hit, !(flags & kCurveLastPinned));
            else
                curve->RemovePoint(hit, !(flags & kCurveLastPinned));
        }
        Invalidate(false);
        return;
    }
    float x = PixelToX(where.x);
    if (xKind == kAxisHarmonics && (modifiers & kShift)) x = std::round(x);
    const float value = PixelToValue(where.y);
    int32_t index;
    {
        auto step = module_.Edit();
        if (!step) return;
        // Has to come before the insertion, which can move the highlighted point to another index.
        if (highlightedPoint >= 0 && highlightedPoint < curve->CountPoints())
            curve->GetPoint(highlightedPoint)->flag = 0;
        // The returned index is the new point's place among its neighbours; the highlight, the
        // drag and the propagation below all rely on it. A shape of 1 is the straight setting that
        // Ctrl with a right-click also restores.
        index = curve->InsertPoint(x, value, 1.0f, kCurveSCurve, 1);
    }
    highlightedPoint = index;
    Invalidate(false);
    if (!window) return;
    SetMouseCursor(kCursorMove, window);
    window->SetInModalLoop(true);
    window->TrackMouse([&](PPoint p) { DragPoint(index, p, readout); }, false);
    if (flags & kCurveFitTop) FitValueRangeTop(true);
    if (envelopes) {
        // The module may have gone while the new point was dragged.
        auto step = module_.Edit();
        if (!step) return;
        // Comes after the drag, so the point is passed on from where it was dropped, not from
        // where it was first clicked.
        envelopes->PropagatePointInsert(*curve, index);
    }
}

// Works out the position afresh at each pointer move. Snapping comes first, then the pins, then
// the limits, so a pin or a limit overrules a snap.
void UICurveEditor::DragPoint(int32_t k, PPoint where, FloatingValueLabel* readout) {
    // Looked up at every step: the module may go while the drag waits for the pointer.
    MultiSegmentCurve* const curve = Curve();
    if (curve == nullptr) return;
    const int32_t n = curve->CountPoints();
    if (k < 0 || k >= n) return;
    const int modifiers = Window() ? static_cast<int>(GetModifierKeys()) : 0;
    float x = PixelToX(where.x);
    if (xKind == kAxisHarmonics && (modifiers & kShift)) x = std::round(x);
    float value = PixelToValue(where.y);
    if (modifiers & kCtrl) {
        switch (valueKind) {
            case kCurvePercentage:
                // Rounds in decibels and converts back: 0.5 is about -6.02 dB, becomes -6 and
                // returns as about 0.501.
                if (CurveDisplayOptions::decibels)
                    value = DBToAmplitude(std::round(AmplitudeToDB(value, kDecibelFloor)),
                                          kDecibelFloor);
                else
                    value = SnapToStep(value, 0.1f);
                break;
            case kCurveFrequency:
                value = SnapToStep(value, 1);
                break;
            case kCurvePhase:
                // A quarter of a cycle is 90 degrees, so 0.3 goes to 0.25.
                value = SnapToStep(value, 0.25f);
                break;
            default:
                break;
        }
    }
    // Overrides the Ctrl snap above. The distance is taken in pixels, so the pull reaches equally
    // far on screen whatever the value range.
    if ((modifiers & kShift) && std::fabs(where.y - ValueToRow(0)) < kZeroSnapPixels) value = 0;
    if (k == 0 && (flags & kCurveFirstPinned)) x = xMin;
    if (k == n - 1 && (flags & kCurveLastPinned)) x = xMax;
    x = std::clamp(x, xMin, xMax);
    // std::clamp needs the smaller bound first; min and max ensure that even if yMin is the larger
    // of the two.
    if (flags & kCurveNoUpperLimit)
        value = std::max(value, yMin);
    else
        value = std::clamp(value, std::min(yMin, yMax), std::max(yMin, yMax));
    {
        auto step = module_.Edit();
        if (!step) return;
        // Neighbours are pushed, never overtaken.
        for (int32_t i = 0; i < k; ++i)
            if (curve->GetPoint(i)->x > x) curve->GetPoint(i)->x = x;
        // With points at x = 1, 2 and 3, dragging the middle one to 3.5 takes the last along to
        // 3.5, and it stays there if the drag turns back. Since x is already clamped, an end
        // resting on xMin or xMax isn't pushed.
        for (int32_t i = k + 1; i < n; ++i)
            if (curve->GetPoint(i)->x < x) curve->GetPoint(i)->x = x;
        curve->GetPoint(k)->x = x;
        curve->GetPoint(k)->value = value;
        // Linked ends share one value, whichever of the two is dragged.
        if (flags & kCurveEndsLinked) {
            if (k == 0) curve->GetPoint(n - 1)->value = value;
            if (k == n - 1) curve->GetPoint(0)->value = value;
        }
    }
    // The braces above end the edit step before this call.
    Changed();
    UIWindowUpdateHold hold(Window());
    Invalidate(false);
    if (readout && readoutFormatter) {
        PString text;
        ReadoutText(k, where, text);
        // An empty text leaves the readout as it was. Its position follows the pointer only as far
        // as the frame's edges.
        if (text.Length() > 0) {
            readout->SetText(text.String(), kReadoutBackground, 0);
            const PRect f = Frame();
            readout->MoveTo(PPoint(std::clamp(where.x, f.left, f.right) + 6,
                                   std::clamp(where.y, f.top, f.bottom) - 4));
        }
    }
}

// Derives the shape from the total distance and the starting shape, not from the last move, so
// returning to the start restores it. On a rising segment of shape 1, 20 pixels down give 20 * 1 *
// 0.05 + 0 = 1, a shape of about 2.72. On a falling one d is -1 and the shape about 0.37, unless
// kMaxLogShape cuts in first.
void UICurveEditor::DragCurvature(int32_t segment, PPoint start) {
    MultiSegmentCurve* const curve = Curve();
    UIWindowBase* window = Window();
    if (curve == nullptr || window == nullptr) return;
    const int32_t n = curve->CountPoints();
    if (segment < 0 || segment >= n - 1) return;
    // The lower bound keeps the logarithm finite for a shape of 0.
    const float l0 = std::log(std::max(curve->GetPoint(segment)->shape, 1e-6f));
    const float d = curve->GetPoint(segment + 1)->value >= curve->GetPoint(segment)->value ? 1 : -1;
    SetMouseCursor(kCursorVertical, window);
    window->TrackMouse(
        [&](PPoint p) {
            {
                // The module may have gone while the drag waited for the pointer.
                auto step = module_.Edit();
                if (!step || segment >= curve->CountPoints() - 1) return;
                const float l = std::clamp((p.y - start.y) * d * kCurvatureStep + l0, -kMaxLogShape,
                                           kMaxLogShape);
                const float shape = std::exp(l);
                CurvePoint* point = curve->GetPoint(segment);
                // Once the limit is reached the shape stops changing, and further moves cause no
                // redraw.
                if (shape == point->shape) return;
                point->shape = shape;
            }
            Changed();
            Invalidate(false);
        },
        false);
    SetMouseCursor(kCursorDefault, window);
}

// Each event moves the logarithm by one fixed step; only the sign of delta counts, not its size.
void UICurveEditor::MouseWheel(PPoint where, float delta, int) {
    MultiSegmentCurve* const curve = Curve();
    if ((flags & kCurveNotEditable) || !curve || !Usable() || delta == 0) return;
    const int32_t segment = SegmentAt(PixelToX(where.x));
    if (segment < 0) return;
    CurvePoint* point = curve->GetPoint(segment);
    float step = delta < 0 ? -kWheelStep : kWheelStep;
    // A falling segment takes the opposite sign, as d does in DragCurvature.
    if (curve->GetPoint(segment + 1)->value < point->value) step = -step;
    const float l =
        std::clamp(std::log(std::max(point->shape, 1e-6f)) + step, -kMaxLogShape, kMaxLogShape);
    const float shape = std::exp(l);
    if (shape == point->shape) return;
    {
        // This step hides the float of the same name, which has already gone into l.
        auto step = module_.Edit();
        if (!step) return;
        point->shape = shape;
    }
    Invalidate(false);
    Changed();
}

// MouseDown has ruled out live mode, a curve that can't be edited and one without points before it
// calls this.
void UICurveEditor::RightClick(int32_t hit, PPoint where, int modifiers) {
    MultiSegmentCurve* const curve = Curve();
    UIWindowBase* window = Window();
    if (hit >= 0) {
        UIElement* content = GenerateCurveValueEditor(hit);
        // The content goes to the window's layer if there is a window; otherwise it is deleted
        // here, which does nothing for null.
        if (window && content)
            window->OpenStandardModalLayer(PRect(where.x, where.y, where.x + 1, where.y + 1), 0,
                                           content, false, 0, 0, nullptr, nullptr, nullptr, true,
                                           false, false);
        else
            delete content;
        Invalidate(false);
        return;
    }
    bool inside = false;
    const int32_t s = curve->FindSegmentIndex(PixelToX(where.x), &inside);
    if (s < 0) return;
    if (modifiers & kCtrl) {
        // Reset the segment to a straight line.
        {
            auto step = module_.Edit();
            if (!step) return;
            // Only the shape is reset; the segment keeps its type.
            curve->GetPoint(s)->shape = 1.0f;
        }
        Invalidate(false);
        Changed();
        return;
    }
    UIElement* menu = GenerateCurveContextMenu(*curve->GetPoint(s), s);
    if (window && menu)
        window->OpenStandardModalLayer(PRect(where.x, where.y, where.x + 1, where.y + 1), 0, menu,
                                       false, 0, 0, nullptr, nullptr, nullptr, true, false, false);
    else
        delete menu;
    Invalidate(false);
}

void UICurveEditor::UpdateHelpText(PPoint) {
    if (flags & kCurveNotEditable) {
        SetHelpText("Not editable");
        return;
    }
    PString text(
        "[b]Create/delete end-points[/b]:      [d1]Ctrl-click or double-click\n"
        "[b]Edit end-point value[/b]:[t1]Right-click on end-point\n"
        "[b]Context pop-up\n(change curve type,...)[/b]:[t1]Right-click\n"
        "[b]Reset curve[/b]:[t1]Ctrl+Right-click\n"
        "[b]Change curvature:[/b][t1]Drag vertically or use the mouse wheel\n");
    if (xKind == kAxisHarmonics) text.Append("[b]Snap to harmonic : [/b][t1]Hold Shift\n");
    // These lines mirror the Ctrl cases in DragPoint and read the same decibel option, so a change
    // to one needs the other. Plain values have no snap there and get no line here.
    switch (valueKind) {
        case kCurvePercentage:
            text.Append(CurveDisplayOptions::decibels
                            ? "[b]Snap to whole dB: [/b][t1]Hold Control\n"
                            : "[b]Snap to 10%: [/b][t1]Hold Control\n");
            break;
        case kCurveFrequency:
            text.Append("[b]Snap to whole Hz: [/b][t1]Hold Control\n");
            break;
        case kCurvePhase:
            text.Append("[b]Snap to 0, 90, 180, 270 deg: [/b][t1]Hold Control\n");
            break;
        default:
            break;
    }
    SetHelpTextString(text);
}
