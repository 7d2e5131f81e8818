/*
 * Draws a ruler with ticks and labels and, when the zoom bar shows, a bar marking the visible part
 * of the axis, whose ends low and high are fractions of its full length. Presses and drags on the
 * bar change the ends directly, while paging and the wheel set goal values that an animation
 * approaches step by step. Either way the linked target is told the new ends, so the view it
 * drives follows the ruler. Code that sets the ends directly while an animation may be running
 * must bring the goals along, or the next step pulls the ends back. A right press changes the kind
 * of axis or opens a dialog for its maximum, depending on what the owner allows.
 */
#include "editor/curves/scale/FrequencyScale.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "base/strings/NoteNames.h"
#include "editor/curves/axes/SpectrumAxes.h"
#include "editor/curves/colors/EditorColorTokens.h"
#include "editor/curves/scale/ScaleTicks.h"
#include "editor/curves/text/TextWidth.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

// Mouse-moved events are needed for the resize cursor over the bar's ends, mouse-down events for
// paging, dragging and the right-click actions.
constexpr uint32_t kScaleFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                 UI_SHOW_HELP_TEXT | UI_WILL_DRAW;
constexpr float kEndGrip = 5;               // pixels either side of a zoom-bar end
constexpr float kSmallestVisible = 0.001f;  // dragged ends stay this far apart
constexpr float kAnimationShare = 0.2f;     // of the remaining distance per step
constexpr float kSnapShare = 0.01f;         // of the visible width
// Bits tested in the modifiers: Ctrl turns the wheel from scrolling to zooming, Alt makes a press
// on the bar reset the range.
constexpr int kCtrl = 2, kAlt = 4;
constexpr uint32_t kLabelColorToken = 0xFF0000;
// Ruler labels stay at least a digit apart: a quarter of the reference text "9999".
constexpr double kLabelGapShare = 0.25;
// The semitones' gap, of the widest note name: the share the plan leaves (a name per 5/4 of
// its width).
constexpr double kSemitoneGapShare = 0.25;

// The widest of the twelve note names ("C#" in most faces, but not in every one).
double WidestSemitoneName() {
    double widest = 0;
    for (const char* name : kSharpNoteNames) widest = std::max(widest, double{TextWidth(name)});
    return widest;
}

// The text flashed after a right press has changed the kind; the linear kind is served by the
// default case.
const char* KindSwitchText(FrequencyScaleKind kind) {
    switch (kind) {
        case FS_LOG10:
            return "Scale set to log10";
        case FS_LOG2_HZ:
            return "Scale set to log2 (Hz)";
        case FS_LOG2_A_OCTAVE:
            return "Scale set to log2 (A+octave)";
        case FS_LOG2_C_OCTAVE:
            return "Scale set to log2 (C+octave)";
        default:
            return "Scale set to linear";
    }
}

const char* KindName(FrequencyScaleKind kind) {
    switch (kind) {
        case FS_LINEAR:
            return "linear";
        case FS_LOG10:
            return "log10";
        case FS_LOG2_HZ:
            return "log2(Hz)";
        case FS_LOG2_A_OCTAVE:
            return "log2(A+octave)";
        default:
            return "log2(C+octave)";
    }
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Moves the value a fifth of the way to the target, onto it when it comes within the snap
// distance (or the step no longer changes it).
void Approach(float& value, float target, float snap) {
    if (value == target) return;
    // From 0 towards 1 with a snap of 0.01 the value goes 0.2, 0.36, 0.488 and so on, landing on 1
    // at the 21st step, when less than 0.01 would remain. Without the snap it would creep on in
    // ever smaller steps.
    const float moved = value + kAnimationShare * (target - value);
    value = (std::fabs(target - moved) <= snap || moved == value) ? target : moved;
}

}  // namespace

// The step callback holds a plain pointer to this scale, so the window must not keep the animation
// after the scale is gone; the destructor and WindowDetached both remove it.
FrequencyScale::FrequencyScale(float maximumValue, FrequencyScaleKind axisKind,
                               FrequencyScaleTarget* scaleTarget)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kScaleFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      kind(axisKind),
      target(scaleTarget),
      maximum(maximumValue),
      label_(std::make_unique<PTextLayout>("", nullptr, 0xFF000000)),
      animationStep_(
          [this](int64_t elapsed) { return StepRangeAnimation(static_cast<uint64_t>(elapsed)); }) {
    RegisterEditorColorTokens();
    // The height is fixed from the label's own font, so label_ has to exist by now. Without a font
    // engine a text height of 12 is assumed, giving a ruler 15 pixels high.
    const float textHeight =
        PFontEngine::HasInstance() ? PFontEngine::Instance()->TextHeight(label_->Font()) : 12;
    SetFixedHeight(textHeight + 3);
}

FrequencyScale::~FrequencyScale() {
    if (animation_ != nullptr && Window() != nullptr) Window()->RemoveAnimation(animation_);
}

// The animation is taken off the window before the base class does its own detaching. Clearing
// animating_ matters as much: left set, it would make StartAnimation return early on the next
// window and the ruler would no longer scroll.
void FrequencyScale::WindowDetached() {
    if (animation_ != nullptr && Window() != nullptr) Window()->RemoveAnimation(animation_);
    animation_ = nullptr;
    animating_ = false;
    UIElement::WindowDetached();
}

// ---- the visible range ----

void FrequencyScale::SetVisibleLow(float value) {
    // The value is stored as given, neither clamped nor checked against high, so callers pass a
    // fraction from 0 to 1. The animation's goals stay untouched here.
    low = value;
    Invalidate(false);
    if (target != nullptr) target->SetVisibleLow(value);
}

void FrequencyScale::SetVisibleHigh(float value) {
    high = value;
    Invalidate(false);
    if (target != nullptr) target->SetVisibleHigh(value);
}

// Hands both ends to the target in one call, so it doesn't see a new low paired with an old high.
// The immediate flag picks how this ruler is redrawn and is passed on to the target.
void FrequencyScale::SetVisibleRange(float lowValue, float highValue, bool immediate) {
    low = lowValue;
    high = highValue;
    if (immediate)
        InvalidateRect(Frame(), false, 1);
    else
        Invalidate(false);
    if (target != nullptr) target->SetVisibleRange(lowValue, highValue, immediate);
}

void FrequencyScale::ResetRange() {
    SetVisibleLow(0);
    SetVisibleHigh(1);
    // With the goals equal to the ends, a scroll still running finds nothing left to do and stops
    // at its next step instead of leaving the full range again.
    targetLow_ = low;
    targetHigh_ = high;
    Invalidate(false);
}

// Callers set targetLow_, targetHigh_ and snapDistance_ first; this only gets the ends moving
// towards them.
void FrequencyScale::StartAnimation() {
    UIWindowBase* window = Window();
    if (window == nullptr) {
        // Nothing to animate on: land at once.
        SetVisibleRange(targetLow_, targetHigh_, false);
        return;
    }
    if (animating_) return;  // the running animation heads for the new targets
    animating_ = true;
    animation_ = window->AddAnimation(0, animationStep_);
    // If the window gave no animation the flag is taken back, so the next scroll can try again.
    if (animation_ == nullptr) animating_ = false;
}

// Moves both ends one step and returns whether the animation goes on. The elapsed time is not
// used, so the pace depends on how often the window calls.
bool FrequencyScale::StepRangeAnimation(uint64_t) {
    Approach(low, targetLow_, snapDistance_);
    Approach(high, targetHigh_, snapDistance_);
    InvalidateRect(Frame(), false, 1);
    if (target != nullptr) target->SetVisibleRange(low, high, true);
    // Comparing floats exactly works here because Approach puts the value onto its goal once it is
    // within the snap distance.
    animating_ = low != targetLow_ || high != targetHigh_;
    if (!animating_) animation_ = nullptr;  // the window drops the record
    return animating_;
}

void FrequencyScale::PageScroll(int direction) {
    const float baseLow = animating_ ? targetLow_ : low;
    const float baseHigh = animating_ ? targetHigh_ : high;
    const float width = baseHigh - baseLow;
    targetLow_ = baseLow + static_cast<float>(direction) * width;
    targetHigh_ = baseHigh + static_cast<float>(direction) * width;
    // Hitting an end of the axis shifts the range back instead of cutting it, which keeps the
    // zoom: 0.7 to 0.95 paged right would be 0.95 to 1.2 and becomes 0.75 to 1.
    if (targetLow_ < 0) {
        targetLow_ = 0;
        targetHigh_ = width;
    }
    if (targetHigh_ > 1) {
        targetHigh_ = 1;
        targetLow_ = 1 - width;
    }
    // The snap distance scales with the visible width, so a scroll in a strongly zoomed view ends
    // as precisely, in relation to what is shown, as one over the whole axis.
    snapDistance_ = kSnapShare * width;
    StartAnimation();
}

// ---- drawing ----

float FrequencyScale::LowEndPixel() const {
    // The column of the bar's left end, relative to the frame. At 400 pixels wide, a low of 0.25
    // gives 99 and a low of 0 gives -1, which is why Render raises it to 0 before filling.
    return std::floor(Frame().Width() * low - 0.5f);
}

float FrequencyScale::HighEndPixel() const {
    return std::floor(Frame().Width() * high - 0.5f);
}

// Without the zoom bar one call paints background and ruler. With it the frame is filled in up to
// three pieces, left of, inside and right of the visible part, and the ticks go on top.
void FrequencyScale::Render(PBufferWindow* buffer) {
    const uint32_t background = ResolveColor(kRulerUnselectedToken);
    const uint32_t selected = ResolveColor(kRulerSelectedToken);
    const uint32_t text = ResolveColor(kRulerTextUnselectedToken);
    const PRect frame = Frame();
    if (!ShowsZoomBar()) {
        DrawTicksAndLabels(buffer, frame, kind, maximum, background, text, low, high, label_.get());
        return;
    }
    const float L = frame.left;
    const float a = std::max(LowEndPixel(), 0.0f), b = HighEndPixel();
    if (a > 0) buffer->FillRect(PRect(L, frame.top, L + a, frame.bottom), 0, background);
    if (low < high) {
        const float x0 = L + a, x1 = L + b;
        buffer->FillRect(PRect(x0, frame.top, x1, frame.bottom), 0, selected);
        // Notches round the lower corners off.
        const float y1 = frame.bottom - 1, y2 = frame.bottom - 2;
        const PPoint notches[] = {{x0, y2},     {x0, y1},     {x0 + 1, y1},
                                  {x1 - 1, y2}, {x1 - 1, y1}, {x1 - 2, y1}};
        for (const PPoint& p : notches) buffer->PlotPixel(p.x, p.y, 0, background);
    }
    if (L + b < frame.right)
        buffer->FillRect(PRect(L + b, frame.top, frame.right, frame.bottom), 0, background);
    // A fill colour of 0 means no background, since filling the frame here would cover the bar
    // just painted.
    DrawTicksAndLabels(buffer, frame, kind, maximum, 0, text, low, high, label_.get());
}

// Plans the ticks for the visible part of the axis, then thins out labels that would collide. It
// works from its arguments alone apart from the font measurements, and without a label layout
// there is nothing to measure with, so the plan is returned as it is.
std::vector<ScaleTick> FrequencyScale::ShownTicks(PRect frame, FrequencyScaleKind axisKind,
                                                  float axisMaximum, float lowEnd, float highEnd,
                                                  PTextLayout* label) {
    ScaleLabelWidths widths;
    widths.reference = ScaleReferenceLabelWidth();
    // Measured for this drawing only: the reference width stays that of "9999".
    if (axisKind == FS_OCTAVE_FRACTIONS) widths.fraction = TextWidth("+11/12");
    if (axisKind == FS_OCTAVE_SEMITONES) widths.semitone = WidestSemitoneName();
    ScaleAxis axis;
    axis.kind = axisKind;
    axis.maximum = axisMaximum;
    axis.left = frame.left;
    axis.width = frame.Width();
    axis.low = lowEnd;
    axis.high = highEnd;
    std::vector<ScaleTick> ticks;
    ticks.reserve(64);
    PlanScaleTicks(axis, widths, ticks);
    if (label == nullptr) return ticks;
    // A label cut by the right edge or run into its neighbour reads as another value. The
    // semitones stand one to a tick, each with the room the plan gave it: the plan names all
    // twelve only where each has its width and a quarter of it to the next, which is their
    // gap (a gap of the digits' would drop a few of the twelve, D and B first, and leave an
    // axis that skips notes).
    double gap = widths.reference > 0 ? widths.reference * kLabelGapShare : 4;
    // (less a pixel: the ticks stand on whole pixels, a slot may be a pixel short).
    if (axisKind == FS_OCTAVE_SEMITONES)
        gap = std::max(0.0, widths.semitone * kSemitoneGapShare - 1);
    // The layout serves as the measuring tool, so it is left holding whichever text was measured
    // last; drawing must set each label's text again. With a reference width of 28 pixels labels
    // keep 7 apart, and with semitone names 16 wide they keep 3.
    DropCrowdedScaleLabels(ticks, frame.right, gap, [label](const char* text) {
        label->SetText(text);
        return static_cast<double>(label->Width());
    });
    return ticks;
}

void FrequencyScale::DrawTicksAndLabels(PBufferWindow* buffer, PRect frame,
                                        FrequencyScaleKind axisKind, float axisMaximum,
                                        uint32_t fillColour, uint32_t textColour, float lowEnd,
                                        float highEnd, PTextLayout* label) {
    if (buffer == nullptr) return;
    const PRect clip = buffer->ClipRect();
    // Clipping to the frame keeps ticks and labels from spilling over its edges; the intersection
    // respects the clip already set, which is put back at the end.
    buffer->SetClipRect(clip & frame);
    if (fillColour != 0) buffer->FillRect(frame, 0, fillColour);
    const std::vector<ScaleTick> ticks =
        ShownTicks(frame, axisKind, axisMaximum, lowEnd, highEnd, label);
    if (label != nullptr) label->SetColor(textColour);
    for (const ScaleTick& tick : ticks) {
        const float length = tick.major ? 5 : 2;
        buffer->FillRect(PRect(tick.x, frame.top, tick.x + 1, frame.top + length), 0, textColour);
        // A tick may have no label, either by plan or because its label was dropped; its mark is
        // still drawn.
        if (tick.label[0] == 0 || label == nullptr) continue;
        label->SetText(tick.label);
        label->Draw(buffer, PPoint(tick.x, frame.top + 4));
    }
    buffer->SetClipRect(clip);
}

// ---- mouse ----

int FrequencyScale::EndAt(PPoint where) const {
    // Returns 1 for the low end, 2 for the high end and 0 for neither. The low end is tested
    // first, so it wins where a narrow bar puts both within the grip.
    const float L = Frame().left;
    if (std::fabs(where.x - (L + LowEndPixel())) <= kEndGrip) return 1;
    if (std::fabs(where.x - (L + HighEndPixel())) <= kEndGrip) return 2;
    return 0;
}

void FrequencyScale::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    // For a right press the first action that applies wins: switching the kind comes before the
    // harmonic count, and that before the duration.
    if (buttons == 2) {
        if (allowKindSwitch) {
            SwitchKind(where);
            return;
        }
        if (allowMaxEdit && kind == FS_PARTIAL_FREQUENCY) {
            OpenHarmonicCountDialog(where);
            return;
        }
        if (allowDurationEdit && kind == FS_TIME_MSEC) {
            OpenDurationDialog(where);
            return;
        }
    }
    if (ShowsZoomBar()) ZoomBarPress(where, clicks, modifiers);
}

void FrequencyScale::SwitchKind(PPoint where) {
    // The two lists pair each kind with its successor, so repeated right presses go round the five
    // kinds and 4 leads back to 0.
    const auto next = static_cast<FrequencyScaleKind>(
        LookupParallelItem<int32_t, int32_t>(kind, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 0}));
    UIWindowBase* window = Window();
    // Updates are held back while kind and range change one after the other, so no picture mixes
    // the new kind with the old range. The range is reset because the same fraction stands for
    // another frequency on another kind of axis.
    if (window != nullptr) window->SetUpdatesEnabled(false, true);
    kind = next;
    if (target != nullptr) target->SetScaleKind(kind);
    SetVisibleLow(0);
    SetVisibleHigh(1);
    // A running scroll settles on the full axis too.
    targetLow_ = 0;
    targetHigh_ = 1;
    if (window != nullptr) window->SetUpdatesEnabled(true, true);
    Invalidate(false);
    if (window != nullptr) window->ShowHelpText(KindSwitchText(kind), where, nullptr);
}

void FrequencyScale::ApplyHarmonicCount(int32_t count) {
    // A count below 1 would leave an axis without length, so 10 is used instead.
    if (count < 1) count = 10;
    maximum = static_cast<float>(count);
    if (harmonicCountOut != nullptr) *harmonicCountOut = count;
    // The target gets the new maximum before the range is reset, so the reset already applies to
    // the new axis.
    if (target != nullptr) target->SetValueRange(0, maximum);
    SetVisibleLow(0);
    SetVisibleHigh(1);
    Invalidate(false);
}

void FrequencyScale::ApplyDuration(float milliseconds) {
    // The dialog works in milliseconds but the maximum is kept in seconds: 2500 becomes 2.5. The
    // visible fractions stay, so a view of the first half shows the first half of the new
    // duration.
    maximum = milliseconds * 0.001f;
    if (target != nullptr) target->SetValueRange(0, maximum);
    Invalidate(false);
}

void FrequencyScale::OpenHarmonicCountDialog(PPoint where) {
    UIWindowBase* window = Window();
    // The target is required because the dialog starts from its current maximum.
    if (window == nullptr || target == nullptr) return;
    auto* selector = new UIValueSelector<int32_t>(0);
    selector->SetRange(10, 1000, 1, 5, "%d", nullptr);
    selector->SetValue(static_cast<int32_t>(target->GetValueMaximum()));
    selector->SetHelpText("Set the number of harmonics to edit");
    // The handler reaches the scale through a watcher rather than a captured this, and does
    // nothing if the scale is gone by the time a value changes.
    const UIElementWatcher watcher(this);
    selector->SetChangeHandler([watcher](UIValueSelector<int32_t>* s) {
        if (auto* scale = static_cast<FrequencyScale*>(watcher.Get()))
            scale->ApplyHarmonicCount(s->GetValue());
    });
    OpenValueBubble(window, where, "Harmonic Count:", selector);
}

void FrequencyScale::OpenDurationDialog(PPoint where) {
    UIWindowBase* window = Window();
    if (window == nullptr || target == nullptr) return;
    auto* selector = new UIValueSelector<float>(0);
    selector->SetRange(1, 20000, 1, 100, "%.0f", "msec");
    // Seconds to milliseconds, the reverse of what ApplyDuration does with the chosen value.
    selector->SetValue(target->GetValueMaximum() * 1000);
    selector->SetHelpText("Set the duration in milliseconds");
    const UIElementWatcher watcher(this);
    selector->SetChangeHandler([watcher](UIValueSelector<float>* s) {
        if (auto* scale = static_cast<FrequencyScale*>(watcher.Get()))
            scale->ApplyDuration(s->GetValue());
    });
    OpenValueBubble(window, where, "Duration:", selector);
}

void FrequencyScale::OpenValueBubble(UIWindowBase* window, PPoint where, const char* label,
                                     UIElement* selector) {
    auto* group = new UILabelGroup(label, -1, selector, 0, nullptr, kLabelColorToken);
    // The anchor is an empty rectangle at the press point, so the bubble opens below the pointer
    // rather than below the whole ruler.
    window->OpenStandardModalLayer(PRect(where.x, where.y, where.x, where.y), UI_SIDE_BELOW, group,
                                   nullptr, UIWindowBase::kModalNoButtons, 0,
                                   std::function<void()>(), true, false, false, false, -1, -1,
                                   nullptr, nullptr);
}

void FrequencyScale::SetLowFromDrag(float value) {
    // The dragged end stops short of the other one: with high at 0.5, low gets no further than
    // 0.499. The range therefore can't collapse or turn round, whatever the pointer does.
    value = std::min(Clamp01(value), high - kSmallestVisible);
    if (value == low) return;
    low = value;
    Invalidate(false);
    if (target != nullptr) target->SetVisibleLow(low);
    Invalidate(false);
}

void FrequencyScale::SetHighFromDrag(float value) {
    value = std::max(low + kSmallestVisible, Clamp01(value));
    // Movements that leave the end where it is, such as those beyond the frame's edge, neither
    // redraw nor bother the target.
    if (value == high) return;
    high = value;
    Invalidate(false);
    if (target != nullptr) target->SetVisibleHigh(high);
}

// The order of the tests decides what a press means: Alt resets, then the ends are tried, then the
// areas beside the bar, which page, and last its inside. Trying the ends first keeps them within
// reach on a bar only a few pixels wide.
void FrequencyScale::ZoomBarPress(PPoint where, int clicks, int modifiers) {
    if (modifiers & kAlt) {
        ResetRange();
        return;
    }
    UIWindowBase* window = Window();
    const PRect frame = Frame();
    const float L = frame.left, W = frame.Width();
    const int end = EndAt(where);
    if (end == 1 && clicks >= 2) {
        // A double-click on an end opens only that side to the limit of the axis and leaves the
        // other end alone. Copying both ends into the goals stops a running scroll from undoing
        // it.
        SetVisibleLow(0);
        targetLow_ = low;
        targetHigh_ = high;
        Invalidate(false);
    } else if (end == 2 && clicks >= 2) {
        SetVisibleHigh(1);
        targetLow_ = low;
        targetHigh_ = high;
        Invalidate(false);
    } else if (end == 1) {
        // The tracking callbacks capture locals by reference, so they may only run before
        // TrackMouse returns.
        if (window != nullptr)
            window->TrackMouse([&](PPoint p) { SetLowFromDrag((p.x - L) / W); }, true);
    } else if (end == 2) {
        if (window != nullptr)
            window->TrackMouse([&](PPoint p) { SetHighFromDrag((p.x - L) / W); }, true);
    } else if (where.x < L + LowEndPixel()) {
        PageScroll(-1);
    } else if (where.x > L + HighEndPixel()) {
        PageScroll(1);
    } else if (clicks >= 2) {
        ResetRange();
    } else if (window != nullptr) {
        // The drag remembers the press point, the bar's left end and the width, so the bar moves
        // with the pointer instead of jumping to it. In a frame at 0 and 400 wide with low at
        // 0.25, the left end is 99; dragging from 150 to 190 gives (190 - 150 + 99) / 400 =
        // 0.3475.
        const float x0 = where.x, a0 = L + LowEndPixel(), width = high - low;
        window->TrackMouse(
            [&](PPoint p) {
                float g = std::min(Clamp01((p.x - x0 + a0 - L) / W), high - kSmallestVisible);
                if (g == low) return;
                float h = g + width;
                // At the right end of the axis the bar stops with its width intact, as it does in
                // paging; on the left the clamp to 0 does the same.
                if (h > 1) {
                    g = 1 - width;
                    h = 1;
                }
                low = g;
                high = h;
                Invalidate(false);
                if (target != nullptr) target->SetVisibleRange(g, h, false);
            },
            true);
    }
}

void FrequencyScale::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    UIElement::MouseMoved(where, transit, drag);
    if (!ShowsZoomBar()) return;
    // Leaving the ruler counts as being off the ends, so the resize cursor does not linger after
    // the pointer has gone.
    const int32_t state = transit != UI_TRANSIT_EXITED && EndAt(where) != 0
                              ? UI_CURSOR_RESIZE_HORIZONTAL
                              : UI_CURSOR_ARROW;
    // The cursor is set only when it changes, not on every mouse movement; cursorState_ remembers
    // the last one set here.
    if (state == cursorState_) return;
    SetMouseCursor(state, Window());
    cursorState_ = state;
}

void FrequencyScale::MouseWheel(PPoint, float delta, int modifiers) {
    if (UIWindowBase* window = Window()) window->SetInModalLoop(true);
    // As in PageScroll, a running scroll is continued from its goals, so fast wheel turns
    // accumulate.
    const float baseLow = animating_ ? targetLow_ : low;
    const float baseHigh = animating_ ? targetHigh_ : high;
    const float width = baseHigh - baseLow;
    if (modifiers & kCtrl) {
        // Zooming keeps the centre. From 0.2 to 0.6 a turn up heads for 0.3 to 0.5, half the
        // width, and a turn down for 0 to 0.8, twice the width. Each side is cut at the axis
        // separately, so near an end the range grows by less: 0 to 0.2 becomes 0 to 0.3.
        const float centre = (baseLow + baseHigh) / 2;
        const float half = delta >= 0 ? width / 4 : width;
        targetLow_ = std::max(centre - half, 0.0f);
        targetHigh_ = std::min(centre + half, 1.0f);
    } else {
        // Plain scrolling moves by half the visible width, so half of the old view stays in sight:
        // 0.2 to 0.6 becomes 0.4 to 0.8 on a turn up.
        const float d = delta >= 0 ? width / 2 : -width / 2;
        targetLow_ = baseLow + d;
        targetHigh_ = baseHigh + d;
        if (targetLow_ < 0) {
            targetLow_ = 0;
            targetHigh_ = width;
        }
        if (targetHigh_ > 1) {
            targetHigh_ = 1;
            targetLow_ = 1 - width;
        }
    }
    snapDistance_ = kSnapShare * width;
    StartAnimation();
}

// Builds the text from the current kind and the same permission flags that MouseDown tests, so a
// new right-click action needs a change in both places. The scroll and zoom hints appear only
// along with the zoom bar.
void FrequencyScale::UpdateHelpText(PPoint) {
    std::string text;
    if (kind == FS_PARTIAL_FREQUENCY) {
        text = "[b][*1.2]Partial Frequency[/*][/b][d1]";
        if (allowMaxEdit) text += "\nRight-click to set the edited maximum partial frequency";
    } else if (kind == FS_TIME_MSEC) {
        text = "[b][*1.2]Time[/*][/b] in[d1] milliseconds";
        if (allowDurationEdit) text += "\nRight-click to set the duration";
    } else {
        text = std::string("[b][*1.2]Frequency[/*][/b][d1] (") + KindName(kind) + " scale)";
        if (allowKindSwitch)
            text +=
                "\nRight-click to switch scale between "
                "linear/log10/log2(Hz)/log2(A+octave)/log2(C+octave)";
    }
    if (ShowsZoomBar())
        text +=
            "\n[b]Scroll[/b]:[t1]Mouse-wheel\n[b]Zoom[/b]:[t1]Ctrl+Mouse-wheel or drag the\n"
            "[t1]edges of the blue rectangle\n[b]Reset Zoom[/b]: [t1]Alt+click or double-click";
    SetHelpText(text.c_str());
}
