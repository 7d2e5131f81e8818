/*
 * Draws a striped box that reacts to drags and, in its toggle form, flips on a click. A drag that
 * enters is checked against the accepted codes, and the answer is kept as the hover state that
 * picks the stripe colour at the next redraw. Clicks and SetState both go through Switch, which
 * stores the state, runs the matching handler and asks for a redraw. ComputeOwnSize measures the
 * label and Render centres it with those numbers, so layout has to come before drawing.
 */
#include "ui/widgets/UIDropTarget.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "base/messaging/PMessage.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/WidgetColors.h"

namespace {

constexpr uint32_t kFlags =
    UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW;
constexpr uint32_t kSelectionActive = 0xF10000;
constexpr uint32_t kToggleIcon = IconCode("dba<");
// Without a colour manager: a dark box with light text.
constexpr uint32_t kFallbackBackground = 0xFF303030;
constexpr uint32_t kFallbackEdge = 0xFF000000;
constexpr uint32_t kFallbackText = 0xFFE0E0E0;
constexpr uint32_t kFallbackSelection = 0xFF3080FF;

float SystemLineHeight() {
    return PFontEngine::Instance()->LineHeight(nullptr, nullptr);
}

}  // namespace

UIDropTarget::UIDropTarget(uint32_t code1, uint32_t code2, uint32_t code3, uint32_t code4)
    : UIElement(PRect(0, 0, 32, 32), nullptr, kFlags, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0) {
    SetHelpText("Drop Target");
    StoreCodes(code1, code2, code3, code4);
}

UIDropTarget::UIDropTarget(const char* text, uint32_t code1, uint32_t code2, uint32_t code3,
                           uint32_t code4)
    : UIDropTarget(code1, code2, code3, code4) {
    // The black is only a starting value; Render sets the resolved text colour before each draw.
    text_ = std::make_unique<PTextLayout>(text ? text : "", nullptr, 0xFF000000);
}

UIDropTarget* UIDropTarget::UIDropTargetToggle(uint32_t code1, uint32_t code2, uint32_t code3,
                                               uint32_t code4) {
    auto* target = new UIDropTarget(code1, code2, code3, code4);
    // Nine tenths of a line fits the icon into a box that ComputeOwnSize makes one line high: a
    // line of 20 gives an icon of 18.
    const auto height = static_cast<int32_t>(std::floor(0.9f * SystemLineHeight()));
    UIColorManager* colours = UIColorManager::Current();
    uint32_t onColour = colours ? colours->GetColor(kSelectionActive) : kFallbackSelection;
    target->offIcon_ =
        GetIcon(kToggleIcon, ResolveWidgetColor(target->textColour_, kFallbackText), height, 0);
    target->onIcon_ = GetIcon(kToggleIcon, onColour, height, 0);
    target->toggle_ = true;
    return target;
}

// A target destroyed while on reports off with false, meaning that no user did it. The label is
// already gone by then, so a handler that calls SetText changes nothing.
UIDropTarget::~UIDropTarget() {
    text_.reset();
    if (on_ && offHandler) offHandler(this, false);
}

void UIDropTarget::StoreCodes(uint32_t code1, uint32_t code2, uint32_t code3, uint32_t code4) {
    for (uint32_t code : {code1, code2, code3, code4})
        if (code != 0) AddAcceptedDragCode(code);
}

void UIDropTarget::SetText(const char* text) {
    if (!text_) return;
    text_->SetText(text ? text : "");
    RequestLayout(0, PPoint());
}

// The state is stored first so that a handler reading State() gets the new value. The handler must
// not delete the target, because the redraw request comes after it.
void UIDropTarget::Switch(bool on, bool byUser) {
    on_ = on;
    if (on && onHandler)
        onHandler(this);
    else if (!on && offHandler)
        offHandler(this, byUser);
    Invalidate(false);
}

void UIDropTarget::SetState(bool on) {
    if (on != on_) Switch(on, true);
}

void UIDropTarget::Render(PBufferWindow* bitmap) {
    const PRect f = Frame();
    const uint32_t background = ResolveWidgetColor(background_, kFallbackBackground);
    bitmap->FillRect(f, 0, background);
    bitmap->StrokeRect(f, 0, ResolveWidgetColor(edge_, kFallbackEdge));
    // Inset by one on each side so that the stripes leave the edge line intact.
    PRect inner(f.left + 1, f.top + 1, f.right - 1, f.bottom - 1);
    bitmap->FillRectStriped(inner, 1, StripeColor(), PFontEngine::ScaledSize(1) > 22 ? 1 : 0);
    if (text_) {
        // A width of 100 and a text of 60 give 20. A label wider than the box starts at 0, so its
        // beginning shows and its end is clipped.
        const float x =
            std::max(0.0f, std::floor((f.Width() - static_cast<float>(textWidth_)) / 2));
        const float y =
            std::max(-2.0f, std::floor((f.Height() - static_cast<float>(textHeight_)) / 2));
        text_->SetColor(ResolveWidgetColor(textColour_, kFallbackText));
        // The box is intersected with the clip already in force, so the label stays inside both,
        // and the old clip is restored for later drawing.
        const PRect saved = bitmap->ClipRect();
        PRect clip = saved;
        clip.left = std::max(clip.left, f.left);
        clip.top = std::max(clip.top, f.top);
        clip.right = std::min(clip.right, f.right);
        clip.bottom = std::min(clip.bottom, f.bottom);
        bitmap->SetClipRect(clip);
        PRect box(f.left + x, f.top + y, f.left + x + static_cast<float>(textWidth_),
                  f.top + y + static_cast<float>(textHeight_));
        // Covers the stripes behind the letters, which would otherwise run through the text.
        bitmap->FillRect(box, 0, background);
        text_->Draw(bitmap, PPoint(f.left + x, f.top + y));
        bitmap->SetClipRect(saved);
    }
    const PBufferWindow* icon = on_ ? onIcon_ : offIcon_;
    if (toggle_ && icon) {
        // The gap above the icon also serves as its left margin: a height of 20 and an icon of 18
        // give 1 for both.
        const float d = std::floor((f.Height() - static_cast<float>(icon->height)) / 2);
        bitmap->DrawBitmap(
            icon,
            PRect(f.left + d, f.top + d, f.left + d + static_cast<float>(icon->width),
                  f.top + d + static_cast<float>(icon->height)),
            1);
    }
}

void UIDropTarget::ComputeOwnSize() {
    if (text_) {
        text_->GetBounds(&textWidth_, &textHeight_);
        SetPreferredSize(EmSize(2.5f) + static_cast<float>(textWidth_), SystemLineHeight());
    } else if (toggle_) {
        const float h = SystemLineHeight();
        SetPreferredSize(h, h);
        // Caps the maximum at one line; the shared call below then raises the minimum to the
        // preferred size, which pins a toggle to a square before the layout rules apply.
        SetCurrentLimits(MinW(), h, MinH(), h);
    } else {
        textWidth_ = 0;
    }
    SetCurrentLimits(PrefW(), MaxW(), PrefH(), MaxH());
    ApplyLayoutRules();
}

void UIDropTarget::MouseDown(PPoint where, int, int, int) {
    if (toggle_) Switch(!on_, true);
    UpdateHelpText(where);
    if ((HelpText() || HelpElement()) && Window())
        Window()->ShowHelpText(HelpText(), where, HelpElement());
    ClearHelpElement();
}

void UIDropTarget::MouseMoved(PPoint, UITransitMode transit, PMessage* drag) {
    if (!drag) return;
    // Acceptance is decided once, on entry; moves inside the box keep that answer and cause no
    // redraw.
    int32_t state = hoverState_;
    if (transit == UI_TRANSIT_ENTERED)
        state = AcceptsDragCode(drag->what) ? 1 : 2;
    else if (transit == UI_TRANSIT_EXITED)
        state = 0;
    if (state != hoverState_) {
        hoverState_ = state;
        Invalidate(false);
    }
}

void UIDropTarget::MessageDropped(PPoint where, PMessage* message) {
    hoverState_ = 0;
    Invalidate(false);
    UIElement::MessageDropped(where, message);
}
