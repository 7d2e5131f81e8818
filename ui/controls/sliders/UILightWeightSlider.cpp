/*
 * Draws a value as a partly filled box with label and value text, and changes it by click, drag
 * and wheel. The rectangle and the window come in with each call, and the last rectangle is kept
 * for drags and redraws. Pointer positions become values through PositionToValue, and drawing uses
 * its inverse, ValueToPosition. A change is stored in value, copied to the bound variable,
 * reported to the handler and marked for redraw; Render reads the bound variable back before it
 * draws.
 */
#include "ui/controls/sliders/UILightWeightSlider.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/core/input/InputState.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/DrawShadedBox.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr uint32_t kCornerToken = 0x870000;  // "Slider corner rounding"
constexpr int32_t kCornerDefault = 5;
constexpr uint32_t kEdgeToken = 0x880000;  // "Slider edge color"
constexpr uint32_t kEdgeDefault = 0x20ffffff;
constexpr uint32_t kBoxDefault = 0xff303030;
constexpr uint32_t kFillDefault = 0xff0085e3;
constexpr uint32_t kTextDefault = 0xffe0e0e0;
constexpr int kInvalidateNow = 3;

// Replaces the alpha instead of scaling it, so 0xff0085e3 becomes 0x800085e3.
uint32_t Faded(uint32_t c) {
    return (c & 0xffffffu) | 0x80000000u;
}

}  // namespace

UILightWeightSlider::UILightWeightSlider(const char* label, const char* format, float min,
                                         float max)
    : min(min),
      max(max),
      label(label != nullptr ? label : ""),
      format(format != nullptr ? format : "") {}

UILightWeightSlider::~UILightWeightSlider() = default;

// The result is a fraction of the width and is not clamped. On the decibel scale with max 1 and a
// floor of -60, the value 0.1 is -20 dB and lies at 40 / 60, about 0.67.
float UILightWeightSlider::ValueToPosition(float v) const {
    if (decibelScale) {
        const float top = AmplitudeToDecibels(max, decibelFloor) - decibelFloor;
        if (top <= 0) return 0;
        return (AmplitudeToDecibels(v, decibelFloor) - decibelFloor) / top;
    }
    // An empty range would divide by zero, so it counts as full. A reversed range works, as both
    // differences change sign.
    return max == min ? 1.0f : (v - min) / (max - min);
}

float UILightWeightSlider::PositionToValue(float position) const {
    if (decibelScale) {
        const float d =
            (AmplitudeToDecibels(max, decibelFloor) - decibelFloor) * position + decibelFloor;
        // The left end means silence, so the floor gives exactly 0 and not the small amplitude it
        // stands for.
        return d > decibelFloor ? std::pow(10.0f, d * 0.05f) : 0.0f;
    }
    return min + position * (max - min);
}

// The bounds are sorted first because min may be larger than max.
bool UILightWeightSlider::IsEmpty() const {
    return emptyWhenOutside && (value < std::min(min, max) || value > std::max(min, max));
}

// Rounds down, so on a range of 0 to 100 the value 7.9 becomes 7 and 100 is reached only at the
// very right end.
float UILightWeightSlider::WholeNumberRule(float v) const {
    const bool whole = max - min > 20 || (min == -4 && max == 4);
    return whole ? std::floor(v) : v;
}

PString UILightWeightSlider::ValueText() const {
    if (format.IsEmpty()) return PString();
    if (decibelScale) {
        // Zero has no logarithm, so it gets its own text instead of the floor's number.
        if (value <= 0) return PString("-\u221e dB");
        return PString::Format("%+.1f dB",
                               static_cast<double>(AmplitudeToDecibels(value, decibelFloor)));
    }
    if (IsEmpty()) return PString("(empty)");
    PString out;
    FormatSliderValue(out, format.String(), value);
    return out;
}

PString UILightWeightSlider::LabelText() const {
    // The label is the caller's text: with no format it may hold the value's conversion,
    // but it never reaches printf, and a conversion that takes no number prints as written.
    return format.IsEmpty() ? label.FormatValue(value, 0) : label;
}

bool UILightWeightSlider::Render(PRect rect, PBufferWindow* target) {
    lastRect_ = rect;
    // The bound variable wins over the stored value, so a change made to it elsewhere shows at the
    // next drawing.
    if (boundValue != nullptr) value = *boundValue;
    // This token resolves to a corner radius in pixels, not to a colour.
    const auto radius = static_cast<int32_t>(ResolveWidgetColor(kCornerToken, kCornerDefault));
    const uint32_t edge = ResolveWidgetColor(kEdgeToken, kEdgeDefault);
    uint32_t box = ResolveWidgetColor(boxColour, kBoxDefault);
    uint32_t fill = ResolveWidgetColor(fillColour, kFillDefault);
    uint32_t text = ResolveWidgetColor(textColour, kTextDefault);
    const bool empty = IsEmpty();
    if (empty) {
        box = Faded(box);
        fill = Faded(fill);
        text = Faded(text);
    }
    DrawShadedBox(target, rect, 0, 0, radius, box, 0, false, false, 3);

    const float position = ValueToPosition(empty ? min : value);
    const float x = rect.left + std::floor(position * rect.Width() + 0.5f);
    const PRect saved = target->ClipRect();
    PRect clip = saved;
    // The fill is drawn up to radius pixels too wide and cut off at x, which hides its rounded
    // right corners and leaves a straight edge.
    clip.right = std::min(clip.right, x);
    target->SetClipRect(clip);
    if (clip.right > clip.left)
        DrawShadedBox(target,
                      PRect(rect.left, rect.top, std::min(rect.right, x + radius), rect.bottom), 0,
                      0, radius, fill, 0, false, false, 3);
    target->SetClipRect(saved);
    // The outline comes after the fill, with the clip restored, so that the fill does not cover
    // it.
    DrawShadedBox(target, rect, 1, edge, radius, 0, 0, false, false, 3);

    // The layout is made once, at the first drawing, with a font 2 pixels lower than that
    // rectangle.
    if (!text_) {
        PFont* font = PFontEngine::HasInstance()
                          ? PFontEngine::Instance()->GetFontByPixelHeight(
                                static_cast<int32_t>(rect.Height()) - 2, nullptr, kStyleMedium)
                          : nullptr;
        text_ = std::make_unique<PTextLayout>("slider", font, 0xff000000);
        if (font != nullptr) font->Release();
    }
    text_->SetColor(text);
    const PString valueText = ValueText();
    if (format.IsEmpty()) {
        text_->SetTextString(LabelText());
        text_->Draw(target, PPoint(rect.left + 3, rect.top));
        return true;
    }
    text_->SetTextString(valueText);
    // The same layout draws the label next, so the width has to be read before its text changes.
    const auto width = static_cast<float>(text_->Width());
    text_->Draw(target, PPoint(rect.right - 3 - width, rect.top));
    clip = saved;
    // The value has priority and the label is cut off 3 pixels before it: with the right edge at
    // 200 and a width of 40, the value starts at 157 and the label ends at 154.
    clip.right = std::min(clip.right, rect.right - 4 - width - 2);
    target->SetClipRect(clip);
    text_->SetTextString(label);
    if (clip.right > clip.left) text_->Draw(target, PPoint(rect.left + 3, rect.top));
    target->SetClipRect(saved);
    return true;
}

// Stores the value before calling the handler, so a handler that reads the bound variable sees the
// new one. Code 1 marks a plain press, 0 a jump or a drag movement; code 2 is sent directly by
// Drag and MouseWheel.
void UILightWeightSlider::Change(UIWindowBase* window, float v, int32_t code) {
    value = v;
    if (boundValue != nullptr) *boundValue = value;
    if (changeHandler) changeHandler(this, code, value);
    if (window != nullptr) window->Invalidate(lastRect_, kInvalidateNow, nullptr);
}

bool UILightWeightSlider::MouseDown(PRect rect, UIWindowBase* window, PPoint point, int buttons,
                                    int clicks) {
    lastRect_ = rect;
    // An empty slider takes the click but keeps its value.
    if (IsEmpty()) return true;
    const uint32_t modifiers = GetModifierKeys();
    const bool ctrl = (modifiers & UI_MOD_CTRL) != 0, shift = (modifiers & UI_MOD_SHIFT) != 0;
    if (decibelScale && clicks > 1) {
        // Amplitude 1 is 0 dB.
        Change(window, 1.0f, 0);
        return true;
    }
    if (buttons == 1 && ctrl) {
        Change(window, PositionToValue(0), 0);
        return true;
    }
    if (buttons == 1) {
        if (shift) {
            // The drag continues from the value without a jump.
            point.x = rect.left + std::floor(ValueToPosition(value) * rect.Width() + 0.5f);
        } else {
            // With the box from 100 to 300, a press at 150 gives 0.25, which is 50 on a range of 0
            // to 200.
            const float p = std::clamp((point.x - rect.left) / rect.Width(), 0.0f, 1.0f);
            Change(window, WholeNumberRule(PositionToValue(p)), 1);
        }
        Drag(window, point, shift);
        return true;
    }
    if (rightClickHandler) {
        rightClickHandler(this, 1, 0);
        return true;
    }
    // Without a handler, the other buttons jump to the middle of the track, or to its right end
    // with Ctrl.
    Change(window, PositionToValue(ctrl ? 1.0f : 0.5f), 0);
    return true;
}

void UILightWeightSlider::Drag(UIWindowBase* window, PPoint press, bool shiftAtPress) {
    if (window == nullptr) return;
    // Read after the press has been applied, so a click without movement sends no code 2.
    const float start = value;
    bool anchored = shiftAtPress;
    PPoint anchor = press;
    // The callback holds this function's locals by reference, so it must not outlive the call.
    window->TrackMouse(
        [&](PPoint p) {
            if ((GetModifierKeys() & UI_MOD_SHIFT) != 0) {
                // Pressing Shift during the drag anchors it at the pointer. From there movement
                // counts one fiftieth: 50 pixels move the position by 1.
                if (!anchored) anchor = p;
                anchored = true;
                p = PPoint(anchor.x + (p.x - anchor.x) * 0.02f,
                           anchor.y + (p.y - anchor.y) * 0.02f);
            } else {
                // Without Shift the value follows the pointer directly again, and the next Shift
                // takes a new anchor.
                anchored = false;
            }
            const float at = std::clamp((p.x - lastRect_.left) / lastRect_.Width(), 0.0f, 1.0f);
            Change(window, WholeNumberRule(PositionToValue(at)), 0);
        },
        true);
    if (value != start && changeHandler) changeHandler(this, 2, value);
}

bool UILightWeightSlider::MouseWheel(PRect rect, UIWindowBase* window, PPoint, float amount) {
    lastRect_ = rect;
    if (IsEmpty()) return true;
    // Only the sign of amount matters, so each call moves one step whatever its size. On the
    // decibel scale the step is in amplitude, not in decibels.
    const float step = decibelScale ? 0.05f : max - min >= 2 ? 1.0f : 0.01f;
    float v = value + (amount >= 0 ? step : -step);
    if (max - min > 20) v = std::floor(v);
    // std::clamp needs its bounds in order, hence the sorting for a reversed range.
    v = std::clamp(v, std::min(min, max), std::max(min, max));
    value = v;
    if (boundValue != nullptr) *boundValue = value;
    if (window != nullptr) window->Invalidate(lastRect_, kInvalidateNow, nullptr);
    if (changeHandler) changeHandler(this, 2, value);
    return true;
}
