/*
 * Shows a tempo as one line of text and lets the user change it by dragging, wheel, typing or
 * tapping. Each of these ways goes through SetTempo, which limits the value, rewrites the text and
 * asks for a redraw, and then through RunChange, which tells the owner. What is drawn is the text
 * in text_, not tempo_, so the two have to change together. Dragging and typing run handlers while
 * they are under way, so their callbacks check a watcher before they touch the control.
 */
#include "ui/controls/selectors/UITempoController2.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/threads/SystemTime.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr uint32_t kTempoFlags = UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS |
                                 UI_SHOW_HELP_TEXT | UI_WILL_DRAW;
constexpr int kShift = 0x1;
constexpr int kNumericEditStyle = 0x603;

PFont* SmallFont() {
    return PFontEngine::HasInstance() ? PFontEngine::Instance()->SmallSystemFont() : nullptr;
}

}  // namespace

UITempoController2::UITempoController2(const char* format)
    : UIElement(PRect(0, 0, 1, 1), nullptr, kTempoFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED,
                UI_NO_RESIZE, 0),
      format_(format != nullptr ? format : "%.2f BPM") {
    PFont* font = SmallFont();
    text_ = std::make_unique<PTextLayout>(format_.FormatValue(0.0f, 0), font, 0xff000000);
    // The reference got from SmallFont is given back only after the layout has been made with it.
    if (font != nullptr) font->Release();
    FixSizeToPreferred();
}

UITempoController2::~UITempoController2() = default;

int64_t UITempoController2::Now() const {
    UIWindowBase* window = Window();
    return window != nullptr ? window->Now() : SystemTimeMicroseconds();
}

void UITempoController2::SetTempo(float tempo) {
    // Comparisons with NaN are false, so std::clamp would let it through; the old tempo stays
    // instead.
    if (std::isnan(tempo)) return;
    // std::clamp needs the lower bound first, hence the sorting. With 10 and 360, a tempo of 500
    // becomes 360.
    tempo_ = std::clamp(tempo, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    text_->SetTextString(GetTempoText());
    Invalidate(false);
}

PString UITempoController2::GetTempoText() const {
    return format_.FormatValue(tempo_, 0);
}

void UITempoController2::RunChange() {
    // A copy is called, so a handler that replaces changeHandler does not destroy the function it
    // is running in.
    if (auto handler = changeHandler) handler(this);
}

void UITempoController2::Tap() {
    double tempo = 0;
    if (!taps_.Tap(Now(), &tempo)) return;
    SetTempo(static_cast<float>(tempo));
    RunChange();
}

// The first left press starts a drag and the second of a double click opens the editor. Whatever
// else arrives is a tap, a third quick left click included.
void UITempoController2::MouseDown(PPoint point, int buttons, int clicks, int modifiers) {
    if (!IsEnabled()) return;
    if (buttons == 1 && clicks == 1) {
        Drag(point, modifiers);
    } else if (buttons == 1 && clicks == 2) {
        StartTyping();
    } else {
        Tap();
    }
}

void UITempoController2::Drag(PPoint point, int modifiers) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    SetMouseCursor(UI_CURSOR_RESIZE_VERTICAL, window);
    // Each move is reckoned from the press, not from the move before, so rounding down does not
    // add up over a long drag.
    const double start = tempo_, startY = point.y;
    const UIElementWatcher self(this);
    // The callback captures locals by reference, so it must not be called once this method has
    // returned.
    window->TrackMouse(
        [&](PPoint p) {
            if (!self.Alive()) return;
            const double d = startY - p.y;
            // Moving up raises the tempo: from 120, 10 pixels give floor(122.5) = 122, or 120.5
            // with Shift. The modifiers are those of the press, so Shift pressed later in the drag
            // has no effect.
            const double v =
                (modifiers & kShift) != 0 ? start + d * 0.05 : std::floor(start + d * 0.25);
            // At a quarter BPM a pixel several moves in a row give the same whole tempo; they do
            // not run the handler again.
            if (static_cast<float>(v) == tempo_) return;
            SetTempo(static_cast<float>(v));
            RunChange();
        },
        true);
    SetMouseCursor(UI_CURSOR_ARROW, window);
}

void UITempoController2::StartTyping() {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    PString text = GetTempoText();
    // The editor opens on the bare number, "120.00" for "120.00 BPM". Text in another format is
    // left whole.
    if (text.EndsWith(" BPM")) text = PString(text.String(), text.Length() - 4);
    PRect field = Frame();
    field.InsetBy(2, 2);
    const UIElementWatcher self(this);
    window->BeginTextEditing(
        field, text.String(),
        [self](const PString& typed, bool accepted) {
            auto* tempo = static_cast<UITempoController2*>(self.Get());
            if (tempo == nullptr) return;
            if (accepted && !typed.IsEmpty()) {
                UIWindowBase* w = tempo->Window();
                // With a window the tempo changes only under its lock, since drawing reads the
                // same text.
                const bool locked = w != nullptr && w->LockWindow();
                // Text that is no number reads as 0, which the range turns into the minimum.
                if (locked || w == nullptr) tempo->SetTempo(static_cast<float>(typed.ToDouble()));
                // Given back before RunChange, so the owner's handler does not run under the lock
                // taken here.
                if (locked) w->UnlockWindow();
                tempo->RunChange();
            }
            if (self.Alive() && tempo->Window() != nullptr) tempo->Invalidate(false);
        },
        [](const PString&, char) {}, false, nullptr, true, kNumericEditStyle);
}

void UITempoController2::MouseWheel(PPoint, float delta, int) {
    if (!IsEnabled()) return;
    // Steps go to whole tempos: 120.7 becomes 121 upwards and 119 downwards. A delta of 0 counts
    // as up.
    SetTempo(std::floor(tempo_) + (delta >= 0 ? 1.0f : -1.0f));
    RunChange();
}

void UITempoController2::MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) {
    if (!IsEnabled() || transit == UI_TRANSIT_INSIDE) return;
    const bool was = hover_;
    if (transit == UI_TRANSIT_EXITED) {
        hover_ = false;
        // While a message is being dragged the cursor is left as it is.
        if (dragMessage == nullptr) SetMouseCursor(UI_CURSOR_ARROW, Window());
    } else {
        hover_ = Frame().Contains(point);
    }
    if (hover_ != was) Invalidate(false);
}

void UITempoController2::Render(PBufferWindow* buffer) {
    uint32_t colour =
        ResolveWidgetColor(hover_ ? 0xf10000u : 0xb20000u, hover_ ? 0xff4a90d9u : 0xffe0e0e0u);
    // Disabled text keeps its colour and gets an alpha of 0x80, about half: 0xffe0e0e0 turns into
    // 0x80e0e0e0.
    if (!IsEnabled()) colour = (colour & 0xFFFFFFu) | 0x80000000u;
    text_->SetColor(colour);
    text_->Draw(buffer, PPoint(Frame().left, Frame().top));
}

void UITempoController2::ComputeOwnSize() {
    // Wide enough for three-digit tempos.
    const PString shown(text_->Text());
    // The layout itself serves as the ruler, so the shown text is saved before and put back after.
    // Measuring a fixed sample keeps the width the same when the tempo goes from 99 to 100.
    text_->SetTextString(format_.FormatValue(200.0f, 0));
    const auto width = static_cast<float>(text_->Width());
    text_->SetTextString(shown);
    const float height = PFontEngine::HasInstance() ? PFontEngine::Instance()->LineHeight() : 0;
    SetPreferredSize(width, height);
    ApplyLayoutRules();
}

void UITempoController2::UpdateHelpText(PPoint) {
    const char* text =
        usingHostTempo_
            ? "[b]Tempo[/b] is %.2f BPM (using host tempo).\n\nClick on  '['morh']'  to override "
              "the host tempo.\nWhen the host tempo is used, parts and lines cannot override the "
              "tempo."
            : "[b]Tempo[/b] is %.2f BPM.\n\nUse the mouse wheel or drag/Shift-drag for setting the "
              "tempo.\nDouble-click to enter a value, right-click to set the tempo by tapping.";
    // Formatted at each request, so the help names the tempo of the moment.
    SetHelpTextString(PString(text).FormatValue(tempo_, 0));
}
