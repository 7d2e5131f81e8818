/*
 * Carries the parts of the numeric field that do not depend on its value type: hit areas, typing
 * box, menu run, scroll gate, drawing and size. The plain look is drawn and measured here with a
 * text layout, while the other look goes to UIButton. BeginTyping and RunMenu pass what the user
 * entered back to the derived class, which sets the value and reports it. Two pieces of state link
 * the events: the lit arrow that MouseUp clears, and the hover mark that MouseMoved sets and
 * Render reads.
 */
#include "ui/controls/selectors/UIValueSelectorBase.h"

#include <cmath>
#include <mutex>

#include "base/chunks/PBufferWindow.h"
#include "base/threads/SystemTime.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/WidgetWindow.h"

namespace {

// The style bits of a numeric field: one line, everything selected, digits first.
constexpr int kNumericEditStyle = 0x603;
// Milliseconds.
constexpr int64_t kPreciseScrollGap = 29;

// Releases a retained font at the end of a scope.
struct HeldFont {
    PFont* font;
    explicit HeldFont(PFont* f) : font(f) {}
    ~HeldFont() {
        // The font getters return null without a font engine, so null is an ordinary case here.
        if (font != nullptr) font->Release();
    }
    // A copy would release the same reference twice.
    HeldFont(const HeldFont&) = delete;
    HeldFont& operator=(const HeldFont&) = delete;
};

}  // namespace

UIValueSelectorBase::UIValueSelectorBase(int32_t flags)
    : UIButton("100000", nullptr, nullptr), selectorFlags_(flags) {
    SetButtonFlags(kButtonValueSelectorFace);
    SetStyle(kStyleValueSelector);
    // ComputeOwnSize reads these flags: in the plain look the minimum height follows the text,
    // while the minimum width does not.
    SetFlags((Flags() & ~static_cast<uint32_t>(UI_ADJUST_MINIMUM_WIDTH)) |
             UI_ADJUST_MINIMUM_HEIGHT);
    if (IsPlainText()) {
        HeldFont font(PlainFont());
        textLayout_ = std::make_unique<PTextLayout>("0", font.font, 0xff000000);
        // The plain look changes colour under the mouse, which MouseMoved has to notice.
        SetFlags(Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS);
    } else {
        textLayout_ = std::make_unique<PTextLayout>("", nullptr, 0xff000000);
    }
    HeldFont label(LabelFont());
    SetFont(label.font, nullptr);
}

UIValueSelectorBase::~UIValueSelectorBase() = default;

PFont* UIValueSelectorBase::PlainFont() const {
    if (!PFontEngine::HasInstance()) return nullptr;
    PFontEngine* engine = PFontEngine::Instance();
    return (selectorFlags_ & kSelectorSystemFont) != 0 ? engine->SystemFont()
                                                       : engine->SmallSystemFont();
}

PFont* UIValueSelectorBase::LabelFont() {
    return PFontEngine::HasInstance() ? PFontEngine::Instance()->SystemMediumFont() : nullptr;
}

void UIValueSelectorBase::SetFormatAndUnit(const char* format, const char* unit) {
    format_ = format != nullptr ? format : "";
    unit_ = unit != nullptr ? unit : "";
}

PRect UIValueSelectorBase::LabelArea() const {
    float x = 0, y = 0, w = 0, h = 0;
    GetTextArea(&x, &y, &w, &h);
    const PRect f = Frame();
    // The text area is relative to the button, so the frame's corner is added to make it
    // comparable with mouse points.
    return PRect(f.left + x, f.top + y, f.left + x + w, f.top + y + h);
}

bool UIValueSelectorBase::InArrowZone(PPoint point, bool* lower) const {
    const PRect area = LabelArea();
    // The arrow zone is as wide as the area is high, less 4: with a height of 20 it is the last 16
    // units.
    const float arrows = area.Height() - 4;
    const bool inZone = point.x > area.right - arrows || point.x > Frame().right - arrows;
    // Set even when the point misses the zone, so the return value must be checked first. With a
    // height of 21 the lower half starts 10 below the top.
    if (lower != nullptr) *lower = point.y >= area.top + std::floor(area.Height() / 2);
    return inZone;
}

PRect UIValueSelectorBase::EditRect() const {
    PRect r = Frame();
    r.top += 2;
    r.bottom -= 2;
    const float needed = PFontEngine::Instance()->TextHeight(nullptr) + 4;
    if (r.Height() < needed) {
        // A field too low for the text grows around its middle, with the odd unit going below: a
        // height of 16 where 19 is needed moves the top up by 1 and the bottom down by 2.
        r.top -= std::floor((needed - r.Height()) / 2);
        r.bottom = r.top + needed;
    }
    return r;
}

void UIValueSelectorBase::BeginTyping(const PString& text, std::function<void(const PString&)> take,
                                      std::function<void()> report) {
    UIWindowBase* window = Window();
    if (window == nullptr) return;
    PRect grown = Frame();
    // One unit more on each side than the frame. It is kept in a local, so the last Invalidate
    // below reads no member of the selector.
    grown.InsetBy(-1, -1);
    Invalidate(false);
    window->Invalidate(grown, 0, this);
    const UIElementWatcher self(this);
    window->BeginTextEditing(
        EditRect(), text.String(),
        [self, take = std::move(take), report = std::move(report)](const PString& typed,
                                                                   bool accepted) {
            // The editor may finish after the selector is gone; the watcher, captured by value,
            // then yields null.
            auto* selector = static_cast<UIValueSelectorBase*>(self.Get());
            if (selector == nullptr) return;
            UIWindowBase* w = selector->Window();
            // Cancelled or empty input changes no value and runs no handler, and the field is just
            // redrawn.
            if (accepted && !typed.IsEmpty()) {
                // The lock covers setting the value and is given back before report runs the
                // owner's handlers. Without a window there is nothing to lock and the text is
                // taken directly.
                const bool locked = w != nullptr && w->LockWindow();
                if (locked || w == nullptr) take(typed);
                if (locked) w->UnlockWindow();
                report();
                // The handlers run by report may have deleted the selector or taken it out of its
                // window.
                if (!self.Alive() || !selector->StillShown()) return;
            }
            selector->Invalidate(false);
        },
        [](const PString&, char) {}, false, nullptr, true, kNumericEditStyle);
    window->Invalidate(grown, 0, this);
}

bool UIValueSelectorBase::RunMenu(const std::function<void(UIPopUp*)>& builder, int32_t* chosen) {
    UIWindowBase* window = Window();
    // The menu lives until this function returns, so the chosen item's number is copied out before
    // that.
    auto menu = std::make_unique<UIPopUp>();
    builder(menu.get());
    UIMenuItem* item = menu->Go(PPoint(Frame().left, Frame().bottom), window, this);
    if (window != nullptr) window->SetInModalLoop(false);
    // Without a choice the caller's number is left untouched.
    if (item == nullptr) return false;
    *chosen = item->GetData().AsInt32();
    return true;
}

void UIValueSelectorBase::Pause(int64_t microseconds) {
    WidgetLoopPause(Window(), microseconds);
}

bool UIValueSelectorBase::StillShown() {
    UIWindowBase* window = Window();
    return window != nullptr && window->ContainsElement(this);
}

int64_t UIValueSelectorBase::ClockNow() const {
    UIWindowBase* window = Window();
    return window != nullptr ? window->Now() : SystemTimeMicroseconds();
}

bool UIValueSelectorBase::PassPreciseScrollGate(int64_t* stamp) {
    // In milliseconds. After a scroll accepted at 1000, one at 1029 is refused and one at 1030
    // passes. A refused scroll leaves the stamp alone, so a steady stream is thinned out and not
    // blocked.
    const int64_t now = ClockNow() / 1000;
    // A clock that went back (another window's) opens the gate too.
    if (now - *stamp <= kPreciseScrollGap && now >= *stamp) return false;
    *stamp = now;
    return true;
}

void UIValueSelectorBase::SetSpin(int32_t half) {
    // Kept here as well so that MouseUp can tell whether an arrow is lit: 0 is none, 1 the upper,
    // 2 the lower.
    spin_ = half;
    SetSpinHalf(half);
}

void UIValueSelectorBase::ShowText(const PString& text) {
    SetLabelString(text, true);
}

void UIValueSelectorBase::MouseUp(PPoint point) {
    (void)point;
    if (spin_ > 0) {
        SetSpin(0);
        Invalidate(false);
    }
}

void UIValueSelectorBase::MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) {
    if (!IsPlainText()) {
        UIButton::MouseMoved(point, transit, dragMessage);
        return;
    }
    if (transit == UI_TRANSIT_INSIDE) return;
    if (transit == UI_TRANSIT_EXITED) {
        const bool was = hover_;
        hover_ = false;
        // While something is being dragged the cursor is left as it is.
        if (dragMessage == nullptr) SetMouseCursor(UI_CURSOR_ARROW, Window());
        if (was) Invalidate(false);
        return;
    }
    const bool over = Frame().Contains(point);
    // Redraws just when the state flips, not on each event.
    if (over == hover_) return;
    hover_ = over;
    Invalidate(false);
}

void UIValueSelectorBase::Render(PBufferWindow* buffer) {
    if (!IsPlainText()) {
        UIButton::Render(buffer);
        return;
    }
    uint32_t colour =
        ResolveWidgetColor(hover_ ? hoverColour : normalColour, hover_ ? 0xff4a90d9u : 0xffe0e0e0u);
    // Disabled text keeps its colour and gets an alpha of 0x80, about half: 0xffe0e0e0 becomes
    // 0x80e0e0e0.
    if (!IsEnabled()) colour = (colour & 0xFFFFFFu) | 0x80000000u;
    textLayout_->SetText(GetLabel());
    textLayout_->SetColor(colour);
    PPoint at(Frame().left, Frame().top);
    constexpr int32_t kOffsetFlags = kSelectorSystemFont | kSelectorLineOffset;
    // Comparing with the whole mask demands both bits; a test for non-zero would shift the text
    // with either one alone.
    if ((selectorFlags_ & kOffsetFlags) == kOffsetFlags) {
        HeldFont label(LabelFont());
        float offset = 0;
        PFontEngine::Instance()->LineHeight(&offset, label.font);
        at.y += offset;
    }
    textLayout_->Draw(buffer, at);
}

void UIValueSelectorBase::ComputeOwnSize() {
    if (!IsPlainText()) {
        UIButton::ComputeOwnSize();
        return;
    }
    // The widest value is measured, not the current one, so the field keeps its width while the
    // value changes.
    PTextLayout measure(GetWidestValueText(), nullptr, 0xff000000);
    {
        HeldFont font(PlainFont());
        measure.SetFont(font.font);
    }
    int32_t w = 0, h = 0;
    measure.GetTextSize(&w, &h);
    auto width = static_cast<float>(w), height = static_cast<float>(h);
    const bool systemOnly =
        (selectorFlags_ & kSelectorSystemFont) != 0 && (selectorFlags_ & kSelectorLineOffset) == 0;
    if (!systemOnly) {
        HeldFont label(LabelFont());
        float offset = 0;
        const float line = PFontEngine::Instance()->LineHeight(&offset, label.font);
        // The label font's line sets the least height. With a line of 16 and an offset of 2, a
        // text 14 high gives 16 and one 18 high gives 20.
        height = height >= line ? height + offset : line;
    }
    SetPreferredSize(width, height);
    const uint32_t f = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    // A limit follows the text if its flag is set and otherwise keeps what the owner gave it.
    if ((f & UI_ADJUST_MINIMUM_WIDTH) != 0) minW = width;
    if ((f & UI_ADJUST_MAXIMUM_WIDTH) != 0) maxW = width;
    if ((f & UI_ADJUST_MINIMUM_HEIGHT) != 0) minH = height;
    if ((f & UI_ADJUST_MAXIMUM_HEIGHT) != 0) maxH = height;
    SetCurrentLimits(minW, maxW, minH, maxH);
    ApplyLayoutRules();
}
