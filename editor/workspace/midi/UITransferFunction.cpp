// The transfer-curve editor's curve, geometry, drawing, hover highlight and wheel.
#include "editor/workspace/midi/UITransferFunction.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/TransferCurveDrawing.h"
#include "ui/core/window/UIWindowCursor.h"

namespace {

// Holds the editor's own curve and turns mouse positions into points and segments of it. The
// highlight is kept twice, as highlighted_ and as the flag on that point, and both have to change
// together. Hovering only moves the highlight and the cursor, while a wheel turn reshapes a
// segment and goes through Changed, which redraws and then calls the owner's handler.
constexpr uint32_t kBackgroundToken = 0x260000;
constexpr uint32_t kCurveToken = 0x270000;
constexpr uint32_t kHighlightedHandleToken = 0x280000;
constexpr uint32_t kHandleToken = 0x290000;
constexpr float kMinHandleRadius = 3;

const char* const kHelpText =
    "[b]Create/delete end-points[/b]:      [d1]Ctrl-click or double-click\n"
    "[b]Edit end-point value[/b]:[t1]Right-click on end-point\n"
    "[b]Change curve type[/b]:[t1]Right-click\n"
    "[b]Reset curve[/b]:[t1]Ctrl+Right-click\n"
    "[b]Change curvature:[/b][t1]Drag vertically or use the mouse wheel\n";

// Half the width of an "o" (rounded down), at least 3 pixels: handles grow with the font.
float HandleRadiusForFont() {
    const auto o = static_cast<int32_t>(TextWidth("o"));
    // Adding 1 before the integer division rounds the half up: widths of 7 and 8 both give 4, and
    // a width of 4 gives 2, which the minimum raises to 3.
    return std::max(kMinHandleRadius, static_cast<float>((o + 1) / 2));
}

// The flag is the editor's highlight: a curve comes in with none lit.
void ClearFlags(MultiSegmentCurve& curve) {
    for (int32_t i = 0; i < curve.CountPoints(); ++i) curve.GetPoint(i)->flag = 0;
}

}  // namespace

UITransferFunction::UITransferFunction(MultiSegmentCurve&& curve)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_WILL_DRAW | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_REQUIRES_MOUSE_MOVED_EVENTS, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      curve_(std::move(curve)),
      handleRadius_(HandleRadiusForFont()) {
    // A moved-from object need not be empty, so the source is reset explicitly.
    curve = MultiSegmentCurve();
    ClearFlags(curve_);
    SetHelpText(kHelpText);
}

UITransferFunction::~UITransferFunction() = default;

// Redraws without going through Changed, so an owner that sets a curve gets no change call for it.
void UITransferFunction::SetCurve(MultiSegmentCurve&& curve) {
    curve_ = std::move(curve);
    curve = MultiSegmentCurve();
    ClearFlags(curve_);
    // The highlight belonged to a point of the curve that went.
    highlighted_ = -1;
    Invalidate(false);
}

void UITransferFunction::SetMiddleLine(bool on) {
    if (on == middleLine_) return;
    middleLine_ = on;
    Invalidate(false);
}

// Not clamped: a position left of the frame gives a negative value, one right of it more than 1.
float UITransferFunction::XFromPixel(float x) const {
    const PRect f = Frame();
    return (x - f.left) / f.Width();
}

float UITransferFunction::YFromPixel(float y) const {
    const PRect f = Frame();
    // Pixel y grows downwards, so it is measured from the bottom: with bottom 210 and height 200,
    // y 60 gives 0.75.
    return (f.bottom - y) / f.Height();
}

int32_t UITransferFunction::PointAt(float x, float y) const {
    const PRect f = Frame();
    for (int32_t i = 0; i < curve_.CountPoints(); ++i) {
        const PRect square = TransferHandleSquare(f, *curve_.GetPoint(i), handleRadius_);
        // The right and bottom edges are excluded. Where handles overlap, the lowest index wins.
        if (x >= square.left && x < square.right && y >= square.top && y < square.bottom) return i;
    }
    return -1;
}

void UITransferFunction::Render(PBufferWindow* buffer) {
    // The owner gives a square; a frame of another shape draws its largest top-left square.
    PRect square = Frame();
    if (square.Width() > square.Height()) square.right = square.left + square.Height();
    if (square.Height() > square.Width()) square.bottom = square.top + square.Width();
    DrawTransferCurve(buffer, square, &curve_, kBackgroundToken, kCurveToken, handleRadius_,
                      kHighlightedHandleToken, kHandleToken, middleLine_);
}

void UITransferFunction::Changed() {
    Invalidate(false);
    // A copy: the handler may replace itself.
    if (auto handler = changeHandler) handler(this);
}

// Returns at once when nothing is lit, so moving over empty space costs no redraw and leaves the
// cursor alone.
void UITransferFunction::ClearHighlight() {
    if (highlighted_ < 0) return;
    // The curve may have lost points since the highlight was set, so the index is checked before
    // use.
    if (highlighted_ < curve_.CountPoints()) curve_.GetPoint(highlighted_)->flag = 0;
    highlighted_ = -1;
    Invalidate(false);
    if (Window() != nullptr) SetMouseCursor(kCursorDefault, Window());
}

// Needs a valid index and leaves the redraw to the caller. The old flag is cleared before the new
// one is set, which also works when both are the same point.
void UITransferFunction::Highlight(int32_t index) {
    if (highlighted_ >= 0 && highlighted_ < curve_.CountPoints())
        curve_.GetPoint(highlighted_)->flag = 0;
    curve_.GetPoint(index)->flag = 1;
    highlighted_ = index;
}

void UITransferFunction::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    UIElement::MouseMoved(where, transit, drag);
    // Leaving the element counts as no hit, even if the last position lies on a handle.
    const int32_t hit = transit == UI_TRANSIT_EXITED ? -1 : PointAt(where.x, where.y);
    if (hit < 0) {
        ClearHighlight();
        return;
    }
    // The index alone does not prove that the point is lit: another point may have taken its place
    // with the flag clear, and it is then lit anew.
    if (curve_.GetPoint(hit)->flag != 0 && hit == highlighted_) return;
    Highlight(hit);
    const bool end = hit == 0 || hit == curve_.CountPoints() - 1;
    if (Window() != nullptr) SetMouseCursor(end ? kCursorVertical : kCursorMove, Window());
    Invalidate(false);
}

void UITransferFunction::MouseWheel(PPoint where, float delta, int) {
    if (delta == 0 || curve_.CountPoints() < 2) return;
    bool inside = false;
    const int32_t segment = curve_.FindSegmentIndex(XFromPixel(where.x), &inside);
    if (segment < 0 || !inside) return;
    // A segment's shape is stored in its left point, and its right end is the next point.
    CurvePoint* point = curve_.GetPoint(segment);
    float step = delta > 0 ? -kWheelStep : kWheelStep;
    // A falling segment bends the other way for the same turn.
    if (curve_.GetPoint(segment + 1)->value < point->value) step = -step;
    // Steps are added to ln(shape), so equal turns scale the shape by equal factors and opposite
    // turns cancel out. From shape 1, one upward notch on a rising segment gives e^-0.1, about
    // 0.905, and on a falling one about 1.105. The floor of 1e-6 keeps the logarithm finite for a
    // shape of 0.
    const float l =
        std::clamp(std::log(std::max(point->shape, 1e-6f)) + step, -kMaxLogShape, kMaxLogShape);
    const float shape = std::exp(l);
    // At the limit further turns give the same shape, and the owner is not told of a change.
    if (shape == point->shape) return;
    point->shape = shape;
    Changed();
}
