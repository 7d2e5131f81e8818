// How the transfer-curve editor answers a press: points made, removed and dragged (pushing
// their neighbours), segments bent by a vertical drag, a segment's type switched or its
// bend reset, and a point's exact value entry opened; a value label follows the pointer
// while a point is pressed.
#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/workspace/midi/UITransferFunction.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/FloatingValueLabel.h"

namespace {

// Carries a press from start to finish inside MouseDown, which picks the action from the button,
// the modifier, the click count and the point hit. The drags run in TrackMouse, which returns when
// tracking ends, so their callbacks can use locals by reference. The value label is a local of
// MouseDown lent to the steps it calls, and stays open across the whole press. Edits are made on
// curve_ directly and followed by Changed.
constexpr int kCtrl = 0x02;
constexpr uint32_t kLabelBackground = 0xFFFFFF00;
constexpr uint32_t kLabelEdge = 0x80FFFFFF;
constexpr float kLabelOffsetX = 6;
constexpr float kLabelOffsetY = -4;

const char* const kPressHelpText =
    "[b]Create/delete end-points[/b]:      [d1]Ctrl-click or double-click\n"
    "[b]Change curve type[/b]:[t1]Right-click\n"
    "[b]Reset curve[/b]:[t1]Ctrl+Right-click\n"
    "[b]Change curvature:[/b][t1]Drag vertically or use the mouse wheel";

}  // namespace

// Closes the label in its destructor, so that each way out of MouseDown takes it off the screen.
// The window is not owned and has to outlive the press; with a null window nothing is shown.
class UITransferFunction::PressLabel {
public:
    explicit PressLabel(UIWindowBase* window) : window_(window) {}
    ~PressLabel() {
        if (label_) label_->Close();
    }
    PressLabel(const PressLabel&) = delete;
    PressLabel& operator=(const PressLabel&) = delete;

    // Opens the label beside the point, or gives the open one the text and moves it there.
    void Show(PPoint at, const PString& text) {
        if (window_ == nullptr) return;
        const PPoint where(at.x + kLabelOffsetX, at.y + kLabelOffsetY);
        if (label_) {
            label_->SetText(text.String(), kLabelBackground, 0);
            label_->MoveTo(where);
            return;
        }
        label_ = std::make_unique<FloatingValueLabel>(
            window_, where, text.String(), kLabelBackground, nullptr, 0,
            FloatingValueLabel::kTopLeftAtPoint, 4, kLabelEdge, 2, 4);
    }
    bool IsOpen() const { return label_ != nullptr; }

private:
    UIWindowBase* window_;
    std::unique_ptr<FloatingValueLabel> label_;
};

PString UITransferFunction::ValueText(float x) const {
    PString text;
    if (valueFormatter) valueFormatter(x, text);
    return text;
}

// Pins the first point to 0 and the last to 1, whatever the pointer's x. DragPoint takes the
// point's new x from here as well as the label's text, which is why the end points move only
// vertically.
float UITransferFunction::LabelX(int32_t index, float x) const {
    if (index == 0) return 0;
    if (index == curve_.CountPoints() - 1) return 1;
    return x;
}

void UITransferFunction::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    if (curve_.CountPoints() == 0) return;
    UIWindowBase* window = Window();
    const int32_t hit = PointAt(where.x, where.y);
    if (buttons != 1) {
        OtherButton(hit, where, modifiers);
        return;
    }
    const bool ctrl = (modifiers & kCtrl) != 0;
    PressLabel label(window);
    if ((hit >= 0 || ctrl) && valueFormatter) {
        // A Ctrl-press beside the points opens the label with the first point's text; DragPoint
        // replaces it once the new point exists.
        const int32_t shown = hit >= 0 ? hit : 0;
        label.Show(where, ValueText(LabelX(shown, curve_.GetPoint(shown)->x)));
    }
    // Decided before waiting for a drag, so that the point appears or goes at once on the press.
    if (ctrl || clicks > 1) {
        CreateOrDelete(hit, where, label);
        return;
    }
    if (window == nullptr) return;
    // A press that does not turn into a drag changes nothing and shows the help text instead.
    if (window->WaitForDragStart()) {
        if (hit >= 0)
            DragPoint(hit, where, label);
        else
            DragCurvature(where);
        return;
    }
    window->ShowHelpText(kPressHelpText, where, this);
}

void UITransferFunction::CreateOrDelete(int32_t hit, PPoint where, PressLabel& label) {
    if (hit >= 0) {
        // The first and the last point always stay.
        if (hit == 0 || hit == curve_.CountPoints() - 1) return;
        if (hit == highlighted_) highlighted_ = -1;
        curve_.RemovePoint(hit, false);
        Changed();
        return;
    }
    const float x = std::clamp(XFromPixel(where.x), 0.0f, 1.0f);
    const float value = std::clamp(YFromPixel(where.y), 0.0f, 1.0f);
    // The old highlight is cleared before the insertion, because a new point further left shifts
    // the indexes and highlighted_ would then name another point.
    if (highlighted_ >= 0 && highlighted_ < curve_.CountPoints())
        curve_.GetPoint(highlighted_)->flag = 0;
    const int32_t index = curve_.InsertPoint(x, value, 1.0f, kCurveSCurve, 1);
    highlighted_ = index;
    Changed();
    if (Window() == nullptr) return;
    SetMouseCursor(kCursorMove, Window());
    // The same press goes on as a drag, so a point is made and placed in one movement.
    DragPoint(index, where, label);
}

void UITransferFunction::DragPoint(int32_t index, PPoint start, PressLabel& label) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    const PRect f = Frame();
    const auto inFrame = [&f](PPoint p) {
        return PPoint(std::clamp(p.x, f.left, f.right), std::clamp(p.y, f.top, f.bottom));
    };
    if (valueFormatter) label.Show(inFrame(start), ValueText(LabelX(index, XFromPixel(start.x))));
    window->TrackMouse(
        [&](PPoint p) {
            // Counted afresh on each move, so that a curve that has become shorter is not read
            // past its end.
            const int32_t n = curve_.CountPoints();
            if (index >= n) return;
            const float x = std::clamp(LabelX(index, XFromPixel(p.x)), 0.0f, 1.0f);
            if (valueFormatter) {
                const PString text = ValueText(x);
                if (text.Length() > 0) label.Show(inFrame(p), text);
            }
            // Neighbours are pushed along, never overtaken: the curve keeps its x order.
            for (int32_t i = 0; i < index; ++i)
                if (curve_.GetPoint(i)->x > x) curve_.GetPoint(i)->x = x;
            // With points at 0, 0.3, 0.6 and 1, dragging the second to 0.7 takes the third to 0.7
            // too. Pushed points stay where they were left when the pointer goes back.
            for (int32_t i = index + 1; i < n; ++i)
                if (curve_.GetPoint(i)->x < x) curve_.GetPoint(i)->x = x;
            CurvePoint* point = curve_.GetPoint(index);
            point->x = x;
            point->value = std::clamp(YFromPixel(p.y), 0.0f, 1.0f);
            Changed();
        },
        true);
}

void UITransferFunction::DragCurvature(PPoint start) {
    UIWindowBase* window = Window();
    bool inside = false;
    const int32_t segment = curve_.FindSegmentIndex(XFromPixel(start.x), &inside);
    if (window == nullptr || segment < 0 || !inside) return;
    // Turns the drag's direction round for a falling segment.
    const float d =
        curve_.GetPoint(segment + 1)->value >= curve_.GetPoint(segment)->value ? 1.0f : -1.0f;
    // The bend is dragged in logarithms, so equal distances multiply the shape by equal factors.
    // The floor keeps the logarithm finite for a shape of 0.
    const float l0 = std::log(std::max(curve_.GetPoint(segment)->shape, 1e-6f));
    SetMouseCursor(kCursorVertical, window);
    window->TrackMouse(
        [&](PPoint p) {
            if (segment >= curve_.CountPoints()) return;
            // Measured from the start of the press, not from the last move: returning to the
            // starting height gives l0 again, if that lies within the limits.
            const float l =
                std::clamp((p.y - start.y) * d * kDragStep + l0, -kMaxLogShape, kMaxLogShape);
            const float shape = std::exp(l);
            CurvePoint* point = curve_.GetPoint(segment);
            // Sideways moves and drags beyond the limit leave the shape equal, and no change is
            // reported for them.
            if (shape == point->shape) return;
            point->shape = shape;
            Changed();
        },
        true);
    SetMouseCursor(kCursorDefault, window);
}

void UITransferFunction::OtherButton(int32_t hit, PPoint where, int modifiers) {
    UIWindowBase* window = Window();
    if (hit >= 0) {
        UIElement* editor = GenerateCurveValueEditor(hit);
        if (window != nullptr && editor != nullptr &&
            window->OpenStandardModalLayer(PRect(where.x, where.y, where.x, where.y), 0, editor,
                                           false, -1, -1, nullptr, nullptr, nullptr, true, false,
                                           false) != 0)
            editor = nullptr;
        // An opened layer takes the editor over and the pointer is null by now, so this does
        // nothing. Without a window, or when the layer did not open, the editor is freed here.
        delete editor;
        Changed();
        return;
    }
    CurvePoint* start = curve_.GetSegmentPointAt(XFromPixel(where.x), nullptr);
    if ((modifiers & kCtrl) != 0) {
        // Only the bend goes back to 1; the segment's type and its points stay.
        start->shape = 1.0f;
    } else if (start->type == kCurvePower || start->type == kCurveSCurve) {
        // Other types, read from a file, stay as they are.
        start->type = start->type == kCurvePower ? kCurveSCurve : kCurvePower;
    }
    Changed();
}
