/*
 * Holds an integer and the text layout that shows it. Dragging, the wheel and typing all end in
 * SetValue, which clamps the number, rebuilds the text, asks for a redraw and a layout, and runs
 * the change handler. That handler may destroy the field, so Drag and StartTyping keep a
 * UIElementWatcher and ask it before they touch the field again. The one layout, text_, serves
 * drawing, hit testing and measuring, so whoever borrows it must put the current text back.
 */
#include "ui/controls/selectors/UIGenericValueController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr uint32_t kFieldFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                 UI_SHOW_HELP_TEXT | UI_WILL_DRAW;
constexpr int kShift = 0x1;
constexpr int kNumericEditStyle = 0x603;

PFont* SmallFont() {
    return PFontEngine::HasInstance() ? PFontEngine::Instance()->SmallSystemFont() : nullptr;
}

}  // namespace

UIGenericValueController::UIGenericValueController(int32_t min, int32_t max, int32_t step,
                                                   const char* format, int32_t flags)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kFieldFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED,
                UI_NO_RESIZE, 0),
      min_(min),
      max_(max),
      step_(step),
      flags_(flags),
      format_(format != nullptr ? format : "%d") {
    PFont* font = SmallFont();
    text_ = std::make_unique<PTextLayout>("0", font, 0xff000000);
    // Gives back the reference from SmallSystemFont, once text_ has been built with the font.
    if (font != nullptr) font->Release();
    FixSizeToPreferred();
}

UIGenericValueController::~UIGenericValueController() = default;

// Takes 64 bits so that a sum beyond the 32-bit range is cut to a bound instead of wrapping: with
// a maximum of 2147483647, one step above it stays there.
int32_t UIGenericValueController::Clamp(int64_t value) const {
    // With the bounds reversed, the maximum is the lower one.
    const int64_t low = std::min(min_, max_), high = std::max(min_, max_);
    return static_cast<int32_t>(std::clamp(value, low, high));
}

PString UIGenericValueController::TextFor(int32_t value) const {
    // With kPlural, "%d bar" gives "4 bars" and "0 bars", but "1 bar" and "-1 bar". The number
    // passes through a float, which holds whole numbers exactly up to 16777216.
    PString text = format_.FormatValue(static_cast<float>(value), 0);
    if ((flags_ & kPlural) != 0 && value != 1 && value != -1 &&
        (format_.Contains("%d") || format_.Contains("%+d")))
        text.Append("s");
    return text;
}

PString UIGenericValueController::Text() const {
    return TextFor(value_);
}

PRect UIGenericValueController::TextArea() {
    PRect area = Frame();
    area.right = area.left + static_cast<float>(text_->Width());
    return area;
}

// value_ is stored first because Text() reads it, and the handler runs last because it may destroy
// the field. Setting the same value again is reported as well.
void UIGenericValueController::SetValue(int32_t value) {
    value_ = Clamp(value);
    text_->SetTextString(Text());
    Invalidate(false);
    RequestLayout(0, PPoint());
    RunChange();
}

void UIGenericValueController::RunChange() {
    // The copy lets the handler replace changeHandler while it runs.
    if (auto handler = changeHandler) handler(this);
}

void UIGenericValueController::MouseDown(PPoint point, int, int clicks, int modifiers) {
    if (!TextArea().Contains(point)) return;
    if (clicks < 2)
        Drag(point, modifiers);
    else
        StartTyping();
}

void UIGenericValueController::Drag(PPoint point, int modifiers) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    SetMouseCursor(UI_CURSOR_RESIZE_VERTICAL, window);
    // Each step is worked out from the press, not from the previous step, so fractions are not
    // lost along the way. Up is a smaller y: from 10, ten pixels up give 12.5, held as 12, or 10.5
    // and 10 with Shift. Floor also rounds downward moves down, so one pixel down already gives 9.
    const double start = value_, startY = point.y;
    const double rate = (modifiers & kShift) != 0 ? 0.05 : 0.25;
    const UIElementWatcher self(this);
    // The lambda borrows locals by reference, so it is valid only until Drag returns.
    window->TrackMouse(
        [&](PPoint p) {
            if (!self.Alive()) return;
            const int32_t v =
                Clamp(static_cast<int64_t>(std::floor(start + (startY - p.y) * rate)));
            if (v == value_) return;
            SetValue(v);
            // The handler hears each step twice: from SetValue and once more for the drag.
            if (self.Alive()) RunChange();
        },
        true);
    SetMouseCursor(UI_CURSOR_ARROW, window);
}

void UIGenericValueController::StartTyping() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    // The number without its unit.
    PString shown = Text();
    // "4 bars" is offered for editing as "4"; a text without a blank is offered whole.
    const int blank = shown.IndexOfChar(' ');
    if (blank >= 0) shown = PString(shown.String(), blank);
    const bool percent = format_.Contains("%.3p") || format_.Contains("%.2p") ||
                         format_.Contains("%.1p") || format_.Contains("%.0p");
    const UIElementWatcher self(this);
    // The callback holds the watcher and the flag by value, not this, since the field may be gone
    // when typing ends.
    window->BeginTextEditing(
        Frame(), shown.String(),
        [self, percent](const PString& typed, bool accepted) {
            auto* field = static_cast<UIGenericValueController*>(self.Get());
            if (field == nullptr) return;
            // Cancelled or empty input leaves the value as it was.
            if (accepted && !typed.IsEmpty()) {
                UIWindowBase* w = field->Window();
                const bool locked = w != nullptr && w->LockWindow();
                // Text that is no number reads as 0, which the range then holds.
                double x = typed.ToDouble();
                if (percent) x *= 0.01;
                if (std::isnan(x)) x = 0;
                // The order matters: NaN would pass through the clamp, and converting a double
                // outside the 32-bit range is undefined. So 1e12 becomes 2147483647 here and is
                // cut to the field's range in SetValue; 3.9 becomes 3.
                x = std::clamp(x, -2147483648.0, 2147483647.0);
                if (locked || w == nullptr) field->SetValue(static_cast<int32_t>(std::trunc(x)));
                // Goes through w, because the handler run by SetValue may have destroyed the
                // field.
                if (locked) w->UnlockWindow();
                if (self.Alive()) field->RunChange();
            }
            if (self.Alive() && field->Window() != nullptr) field->Invalidate(false);
        },
        [](const PString&, char) {}, false, nullptr, true, kNumericEditStyle);
}

void UIGenericValueController::MouseWheel(PPoint point, float delta, int) {
    if (!TextArea().Contains(point)) return;
    // Only the sign of delta counts, 0 as up: with a maximum of 100 and a step of 5, 98 goes to
    // 100.
    SetValue(Clamp(static_cast<int64_t>(value_) + (delta >= 0 ? step_ : -step_)));
}

void UIGenericValueController::MouseMoved(PPoint point, UITransitMode transit,
                                          PMessage* dragMessage) {
    if (transit == UI_TRANSIT_INSIDE) return;
    const bool was = hover_;
    if (transit == UI_TRANSIT_EXITED) {
        hover_ = false;
        // During a drag the cursor is left alone.
        if (dragMessage == nullptr) SetMouseCursor(UI_CURSOR_ARROW, Window());
    } else {
        hover_ = TextArea().Contains(point);
    }
    if (hover_ != was) Invalidate(false);
}

void UIGenericValueController::Render(PBufferWindow* buffer) {
    text_->SetColor(
        ResolveWidgetColor(hover_ ? 0xf10000u : 0xb20000u, hover_ ? 0xff4a90d9u : 0xffe0e0e0u));
    text_->Draw(buffer, PPoint(Frame().left, Frame().top));
}

void UIGenericValueController::ComputeOwnSize() {
    // Wide enough for either end of the range.
    text_->SetTextString(TextFor(min_));
    const int32_t atMin = text_->Width();
    text_->SetTextString(TextFor(max_));
    const int32_t atMax = text_->Width();
    // Render and TextArea use this layout, so it must not keep the text of a bound.
    text_->SetTextString(Text());
    const float height = PFontEngine::HasInstance() ? PFontEngine::Instance()->LineHeight() : 0;
    SetPreferredSize(static_cast<float>(std::max(atMin, atMax)), height);
    ApplyLayoutRules();
}
