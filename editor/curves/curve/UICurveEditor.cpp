/*
 * Keeps what a curve display shows, the curve, its ranges and the visible part of the x axis, and
 * converts between curve coordinates and pixels in both directions. Curve and Envelopes return
 * null while the module is detached, so methods fetch the curve through them and test it.
 * XToPixel, ColumnToX and PixelToX each branch on the same groups of axis kinds and must stay in
 * agreement, or drawing, hit tests and read-outs would drift apart. Hit tests build on XToPixel
 * and ValueToRow, and read-outs on PixelToX.
 */
#include "editor/curves/curve/UICurveEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/text/TextWidth.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr uint32_t kEditorElementFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS |
                                         UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_SHOW_HELP_TEXT |
                                         UI_WILL_DRAW;
constexpr uint32_t kLabelTextColour = 0xa0ffffff;

float InitialHandleRadius() {
    // Half the width of an "o", rounded up but at least 3: a width of 9 gives 5, a width of 4
    // gives 3.
    const auto width = static_cast<int32_t>(TextWidth("o"));
    return static_cast<float>(std::max(3, (width + 1) / 2));
}

// These kinds zoom: the frame spans only the part between visibleLow and visibleHigh.
bool LinearOverVisible(int32_t kind) {
    return kind == kAxisLinearHz || kind == kAxisHarmonics || kind == kAxisTime;
}
// These kinds ignore the visible part and spread xMin to xMax over the whole frame.
bool LinearOverWhole(int32_t kind) {
    return kind == kAxisOctaveFractions || kind == kAxisOctaveSemitones;
}
bool Log10Kind(int32_t kind) {
    return kind == kAxisLog10;
}
bool Log2Kind(int32_t kind) {
    return kind >= kAxisLog2Hz && kind <= kAxisLog2COctave;
}

}  // namespace

UICurveEditor::UICurveEditor(MultiSegmentCurve* shown, float xMin_, float xMax_, float yMin_,
                             float yMax_)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kEditorElementFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED,
                1, 1),
      xMin(xMin_),
      xMax(xMax_),
      yMin(yMin_),
      yMax(yMax_),
      handleRadius(InitialHandleRadius()),
      curve_(shown),
      labelText(std::make_unique<PTextLayout>("", nullptr, kLabelTextColour)) {
    // The fields are read at each call, so later changes of kind, format or curve take effect
    // without setting the formatter again.
    readoutFormatter = [this](float x, PString& out) {
        FormatCurveReadout({Curve(), valueKind, xKind, readoutFormat.String()}, x, out);
    };
}

UICurveEditor::~UICurveEditor() {
    // The animation's callback captures this and must not run after the editor is gone. It may
    // have ended already, so the window is asked first.
    if (Window() && liveAnimation && Window()->HasAnimation(liveAnimation))
        Window()->RemoveAnimation(liveAnimation);
}

MultiSegmentCurve* UICurveEditor::Curve() const {
    // The stored pointer survives a detach but is not handed out until a module is attached again.
    return module_.IsAttached() ? curve_ : nullptr;
}

FreqEnvelopeArray* UICurveEditor::Envelopes() const {
    return module_.IsAttached() ? envelopes_ : nullptr;
}

void UICurveEditor::SetModule(ModuleHandle module) {
    module_ = std::move(module);
    // The highlighted index belonged to the previous module's curve and could point past the end
    // of another.
    highlightedPoint = -1;
    Invalidate(false);
}

void UICurveEditor::Changed() {
    if (onChange) onChange(this);
    module_.Changed();
}

// Guards the divisions in the coordinate mappings. A log axis needs xMax above 1 because positions
// are fractions of log(xMax), which is 0 at 1. A downward value range is accepted; an infinite or
// NaN one is not.
bool UICurveEditor::Usable() const {
    const PRect f = Frame();
    const bool logAxis = Log10Kind(xKind) || Log2Kind(xKind);
    return f.Width() >= 2 && f.Height() >= 1 && yMax != yMin && std::isfinite(yMax - yMin) &&
           xMax > xMin && visibleHigh > visibleLow && (!logAxis || xMax > 1);
}

void UICurveEditor::SetCurve(MultiSegmentCurve* newCurve, FreqEnvelopeArray* newEnvelopes) {
    UIWindowBase* window = Window();
    // Both pointers change under the window's lock so that its thread never sees a curve paired
    // with the wrong envelopes. If the lock fails, the old pair stays.
    if (window && !window->LockWindow()) return;
    curve_ = newCurve;
    envelopes_ = newEnvelopes;
    if (flags & kCurveFitTop) FitValueRangeTop(false);
    Invalidate(false);
    if (window) window->UnlockWindow();
}

// Sets the y limits and requests no redraw; SetValueRange sets the x limits.
void UICurveEditor::SetRangeLimits(float min, float max) {
    yMin = min;
    yMax = max;
}

void UICurveEditor::SetLiveMode(bool on) {
    if (on == live) return;
    live = on;
    // Switched off, the animation ends itself at its next frame; until then it stays
    // remembered, so that the destructor can remove it and a quick switch back on reuses it.
    if (on && Window() && !(liveAnimation && Window()->HasAnimation(liveAnimation))) {
        liveWindow = Window();
        // The remembered animation is cleared before false ends it, so neither the destructor nor
        // a later switch-on refers to a finished one.
        liveAnimation = liveWindow->AddAnimation(0, [this](bigtime_t) {
            InvalidateRect(Frame(), false, 1);
            if (!live) liveAnimation = nullptr;
            return live;
        });
    }
    Invalidate(false);
}

void UICurveEditor::SetVisibleLow(float low) {
    visibleLow = low;
    Invalidate(false);
}

void UICurveEditor::SetVisibleHigh(float high) {
    visibleHigh = high;
    Invalidate(false);
}

void UICurveEditor::SetVisibleRange(float low, float high, bool now) {
    visibleLow = low;
    visibleHigh = high;
    if (now)
        InvalidateRect(Frame(), false, 1);
    else
        Invalidate(false);
}

void UICurveEditor::SetScaleKind(FrequencyScaleKind kind) {
    xKind = kind;
    Invalidate(false);
}

void UICurveEditor::SetValueRange(float min, float max) {
    xMin = min;
    xMax = max;
    Invalidate(false);
}

// Returns an offset from the frame's left edge, to which callers add f.left. With x from 0 to 100
// and 0.25 to 0.5 visible, the frame spans 25 to 50.
float UICurveEditor::XToPixel(float x) const {
    const PRect f = Frame();
    const float span = xMax - xMin;
    if (LinearOverVisible(xKind))
        return LinearToPixel(x, f, xMin + span * visibleLow, xMin + span * visibleHigh);
    if (LinearOverWhole(xKind)) return LinearToPixel(x, f, xMin, xMax);
    if (Log10Kind(xKind)) return Log10ToPixel(x, f, xMax, visibleLow, visibleHigh);
    if (Log2Kind(xKind)) return Log2ToPixel(x, f, xMax, visibleLow, visibleHigh);
    return 0;
}

float UICurveEditor::ValueToRow(float v) const {
    const PRect f = Frame();
    // The offset counts upwards from the bottom and is rounded to whole pixels, so curve and
    // handles meet on the same row.
    return f.bottom - std::floor(ValueToPixelOffset(v, f, yMin, yMax) + 0.5f);
}

float UICurveEditor::ColumnToX(int32_t column, int32_t width) const {
    // Dividing by width - 1 puts the last column exactly on the right end; PixelToX divides by the
    // full frame width instead.
    const float t = width > 1 ? static_cast<float>(column) / static_cast<float>(width - 1) : 0;
    const float span = xMax - xMin;
    if (LinearOverVisible(xKind))
        return xMin + span * visibleLow + t * span * (visibleHigh - visibleLow);
    if (LinearOverWhole(xKind)) return xMin + t * span;
    const double lo = visibleLow + t * (visibleHigh - visibleLow);
    if (Log10Kind(xKind) || Log2Kind(xKind))
        // Both log mappings place 1 .. xMax alike; the fraction is of log(xMax).
        return static_cast<float>(std::pow(static_cast<double>(xMax), lo));
    return xMin;
}

float UICurveEditor::PixelToX(float px) const {
    const PRect f = Frame();
    px = std::clamp(px, f.left, f.right);
    if (f.Width() <= 0) return xMin;
    // The exact inverse of XToPixel.
    const float t = (px - f.left) / f.Width();
    const float span = xMax - xMin;
    if (LinearOverVisible(xKind))
        return xMin + span * visibleLow + t * span * (visibleHigh - visibleLow);
    if (LinearOverWhole(xKind)) return xMin + t * span;
    // With xMax 10000 and everything visible, the middle of the frame gives 10000 to the power
    // 0.5, which is 100.
    if (Log10Kind(xKind) || Log2Kind(xKind))
        return static_cast<float>(
            std::pow(static_cast<double>(xMax), visibleLow + t * (visibleHigh - visibleLow)));
    return xMin;
}

// Not limited to the frame: a position above it gives a value beyond yMax.
float UICurveEditor::PixelToValue(float py) const {
    const PRect f = Frame();
    if (f.Height() <= 0) return yMin;
    return yMin + (f.bottom - py) / f.Height() * (yMax - yMin);
}

// Returns the first point whose handle contains the position, so the lowest index wins where
// handles overlap, or -1.
int32_t UICurveEditor::HitTestPoint(PPoint where) const {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || !Usable()) return -1;
    const PRect f = Frame();
    for (int32_t i = 0; i < curve->CountPoints(); ++i) {
        const CurvePoint* p = curve->GetPoint(i);
        float cx = f.left + XToPixel(p->x);
        // On a log axis an x below 1 falls left of the frame; its handle is held at the edge.
        if (!LinearOverVisible(xKind) && !LinearOverWhole(xKind)) cx = std::max(cx, f.left);
        const PRect square = HandleSquare(f, cx, ValueToRow(p->value), handleRadius);
        if (where.x >= square.left && where.x < square.right && where.y >= square.top &&
            where.y < square.bottom)
            return i;
    }
    return -1;
}

PRect UICurveEditor::HandleSquare(PRect frame, float cx, float cy, float radius) {
    // A frame narrower than the square keeps it at its left or top edge.
    return PRect(cx - radius, cy - radius, cx + radius, cy + radius).MoveInside(frame);
}

// Puts the top 2 percent above the highest point, but not below minimumTop, where a negative
// setting is replaced by 1. A maximum of 2 gives 2.04; a maximum of 0.5 gives 1.
void UICurveEditor::FitValueRangeTop(bool redraw) {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || curve->CountPoints() == 0) return;
    float m = curve->GetPoint(0)->value;
    for (int32_t i = 1; i < curve->CountPoints(); ++i) m = std::max(m, curve->GetPoint(i)->value);
    if (minimumTop < 0) minimumTop = 1;
    const float top = std::max(minimumTop, 1.02f * m);
    if (top != yMax) {
        yMax = top;
        if (redraw) Invalidate(false);
    }
}

int32_t UICurveEditor::SegmentAt(float x) const {
    MultiSegmentCurve* const curve = Curve();
    if (!curve || curve->CountPoints() == 0) return -1;
    bool inside = false;
    const int32_t i = curve->FindSegmentIndex(x, &inside);
    // An x outside the segments gives -1, not the nearest segment.
    return inside ? i : -1;
}

void UICurveEditor::ReadoutText(int32_t index, PPoint where, PString& out) const {
    MultiSegmentCurve* const curve = Curve();
    out.SetTo("");
    if (!readoutFormatter || !curve || curve->CountPoints() == 0) return;
    float x;
    // A valid index reads out the point's exact x, free of pixel rounding; a negative one uses the
    // mouse position.
    if (index >= 0)
        x = curve->GetPoint(std::min(index, curve->CountPoints() - 1))->x;
    else
        x = PixelToX(where.x);
    // Log axes start at 1, so smaller positions are read out there.
    if (Log10Kind(xKind) || Log2Kind(xKind)) x = std::max(x, 1.0f);
    readoutFormatter(x, out);
}
