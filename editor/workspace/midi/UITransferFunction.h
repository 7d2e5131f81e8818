#pragma once
// UITransferFunction: the square editor of an assignment's transfer curve, which maps the
// incoming controller value (x, 0..1) to the share of the assigned value range (y, 0..1).
// The mouse adds, removes and drags points (an inner point pushes its neighbours, the end
// points keep x 0 and 1), bends a segment by a vertical drag or the wheel, switches a
// segment between a power curve and an S-curve, and opens exact value entry on a point.
// The editor works on its own copy of the curve and tells its owner of every change,
// which copies the curve back into the assignment.
//
// Threads: built and used on the window's threads with the window lock held; the mouse
// loops run the window's tracking loops, and every handler runs synchronously there.

#include <cstdint>
#include <functional>

#include "base/strings/PString.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "ui/core/element/UIElement.h"

class UITransferFunction : public UIElement {
public:
    // Shapes stay within e^-2.5 .. e^2.5.
    static constexpr float kMaxLogShape = 2.5f;
    // One wheel notch changes ln(shape) by this much, a pixel of vertical drag by kDragStep.
    static constexpr float kWheelStep = 0.1f;
    static constexpr float kDragStep = 0.05f;

    // Takes the curve over; the source is left empty.
    explicit UITransferFunction(MultiSegmentCurve&& curve);
    ~UITransferFunction() override;

    // Replaces the edited curve (taken over the same way) and redraws.
    void SetCurve(MultiSegmentCurve&& curve);
    MultiSegmentCurve* Curve() { return &curve_; }
    const MultiSegmentCurve* Curve() const { return &curve_; }

    // Mouse positions mapped through the frame: 0..1 from left to right and bottom to top.
    float XFromPixel(float x) const;
    float YFromPixel(float y) const;
    // The first point whose handle holds the position, -1 when none.
    int32_t PointAt(float x, float y) const;
    // The exact value entry of a point (the index clamped): its controller value and its
    // assigned value typed in. Null for a curve without points.
    UIElement* GenerateCurveValueEditor(int32_t index);
    // What Enter in those entries does, with the text typed. The controller value of an
    // inner point stays between its neighbours' (the curve keeps its x order); the end
    // points keep x 0 and 1. False when nothing changed.
    bool CommitControllerValue(int32_t index, const char* text);
    bool CommitAssignedValue(int32_t index, const char* text);

    float HandleRadius() const { return handleRadius_; }
    int32_t HighlightedPoint() const { return highlighted_; }
    bool MiddleLine() const { return middleLine_; }
    void SetMiddleLine(bool on);

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void MouseWheel(PPoint where, float delta, int modifiers) override;

    // Set by the owner right after construction. Called after every change of the curve.
    std::function<void(UITransferFunction*)> changeHandler;
    // The text of a point's x while it is pressed or dragged; without it no label shows.
    std::function<void(float x, PString& text)> valueFormatter;
    // The controller range and the assigned value range of exact value entry; without it
    // both are 0..1.
    std::function<void(float& ccMin, float& ccMax, float& valueMin, float& valueMax)> rangeProvider;

private:
    // The value label of one press, closed when the press ends.
    class PressLabel;

    // The change handler and a redraw.
    void Changed();
    void ClearHighlight();
    void Highlight(int32_t index);
    // The formatter's text for x, empty without a formatter.
    PString ValueText(float x) const;
    // x as the label shows it for the point: the end points show 0 and 1.
    float LabelX(int32_t index, float x) const;
    void DragPoint(int32_t index, PPoint start, PressLabel& label);
    void DragCurvature(PPoint start);
    void CreateOrDelete(int32_t hit, PPoint where, PressLabel& label);
    void OtherButton(int32_t hit, PPoint where, int modifiers);
    void Ranges(float* ccMin, float* ccMax, float* valueMin, float* valueMax) const;

    MultiSegmentCurve curve_;
    float handleRadius_;
    bool middleLine_ = false;
    int32_t highlighted_ = -1;
};
