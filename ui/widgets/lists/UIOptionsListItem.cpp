/*
 * Draws a list row of text with up to two icon toggles, whose buttons are created only when
 * needed. Until then the row holds a toggle's state, help text and click handler, draws its icon
 * and answers for its area. The pointer reaching a toggle, a press on it or a request for its
 * button runs MakeButton, which hands those values over; from then on the button holds them.
 * ComputeOwnSize must run before painting or hit tests, because it sets the offsets by which icons
 * and buttons are placed.
 */
#include "ui/widgets/lists/UIOptionsListItem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/chunks/PBufferWindow.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/lists/UIList.h"

UIOptionsListItem::UIOptionsListItem(const char* text, int32_t options, uint32_t iconColourOff,
                                     uint32_t iconColourOn, PFont* font)
    : UIListItem(nullptr, nullptr),
      text_(text, font),
      options_(options),
      iconColourOff_(iconColourOff),
      iconColourOn_(iconColourOn) {
    SetFlags(Flags() | UI_WILL_DRAW | UI_ADJUST_MINIMUM_WIDTH | UI_ADJUST_MINIMUM_HEIGHT |
             UI_SHOW_HELP_TEXT);
    // The icons follow the text height, with the fraction cut off: 13.8 gives 15. Without a font
    // engine 16 is used.
    iconSize_ = PFontEngine::HasInstance()
                    ? static_cast<int32_t>(PFontEngine::Instance()->TextHeight(nullptr)) + 2
                    : 16;
    // An icon code of zero marks a toggle the row does not have; the look-ups and the layout all
    // test for it.
    if (options & UI_OPTIONS_STAR) star_.icon = IconCode("star");
    if (options & UI_OPTIONS_CLOUD) clup_.icon = IconCode("clup");
    // The row learns where the pointer is to make a toggle's button there; the motion goes
    // on to the list, which may follow it (drops, hover expansion).
    if (options & (UI_OPTIONS_STAR | UI_OPTIONS_CLOUD))
        SetFlags(Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS | UI_FORWARD_MOUSE_MOVED_TO_PARENT);
}

UIOptionsListItem::~UIOptionsListItem() = default;

void UIOptionsListItem::SetText(const char* text) {
    text_.SetText(text);
    ListRowTextChanged(*this, text_, text_.second != nullptr);
}

void UIOptionsListItem::SetFont(PFont* font) {
    text_.SetFont(font);
    ListRowTextChanged(*this, text_, false);
}

void UIOptionsListItem::SetSecondText(float offset, const char* text, PFont* font) {
    text_.SetSecondText(offset, text, font);
    ListRowTextChanged(*this, text_, false);
}

// Returns null both for an unknown option and for one the row was not created with. It takes a
// single option, not a combination of flags.
UIOptionsListItem::Toggle* UIOptionsListItem::ToggleOf(int32_t option) {
    Toggle* toggle = option == UI_OPTIONS_STAR    ? &star_
                     : option == UI_OPTIONS_CLOUD ? &clup_
                                                  : nullptr;
    return toggle != nullptr && toggle->icon != 0 ? toggle : nullptr;
}

const UIOptionsListItem::Toggle* UIOptionsListItem::ToggleOf(int32_t option) const {
    // The cast only shares the look-up above, which changes nothing, and the result is const
    // again.
    return const_cast<UIOptionsListItem*>(this)->ToggleOf(option);
}

// Values go to the button if there is one, otherwise they wait in the toggle until MakeButton. A
// toggle the row lacks is ignored.
void UIOptionsListItem::SetToggle(int32_t option, int32_t state, const char* help,
                                  std::function<void(UIButton*)> handler) {
    Toggle* toggle = ToggleOf(option);
    if (toggle == nullptr) return;
    if (UIButton* button = toggle->button) {
        button->SetHelpText(help);
        button->SetStateQuiet(state);
        button->SetClickHandler(std::move(handler));
        return;
    }
    toggle->state = state;
    toggle->help = help;
    toggle->handler = std::move(handler);
    // Without a button the row paints the icon itself, so it must repaint to show the new state.
    Invalidate(false);
}

int32_t UIOptionsListItem::ToggleState(int32_t option) const {
    const Toggle* toggle = ToggleOf(option);
    if (toggle == nullptr) return 0;
    // Once the button exists, toggle->state is no longer kept up to date.
    return toggle->button != nullptr ? toggle->button->GetState() : toggle->state;
}

const PBufferWindow* UIOptionsListItem::Icon(const Toggle& toggle, bool on) const {
    const IconButtonImages images =
        IconButtonImagesOf(toggle.icon, toggle.icon, iconSize_, iconColourOff_, iconColourOn_);
    // Falls back to the off image when there is no on image, and may still return null, which
    // callers must check.
    return on && images.on != nullptr ? images.on : images.off;
}

// This also has a side effect: a button without a preferred size is measured and resized.
// MakeButton and Render call it for that alone and ignore the result.
PPoint UIOptionsListItem::ToggleSize(const Toggle& toggle) const {
    if (UIButton* button = toggle.button) {
        if (button->PrefW() < 0 || button->PrefH() < 0) {
            button->ComputeOwnSize();
            button->ResizeTo(button->PrefW(), button->PrefH(), false);
        }
        return PPoint(button->Frame().Width(), button->Frame().Height());
    }
    // The size the button would take: its off image's, or a pixel without one.
    const PBufferWindow* icon = Icon(toggle, false);
    return icon != nullptr
               ? PPoint(static_cast<float>(icon->Width()), static_cast<float>(icon->Height()))
               : PPoint(1, 1);
}

// Gives the same coordinates as Frame(): a row at 100 with content offset 20 and toggle offset 4
// puts the left edge at 124. An absent toggle gives an empty rectangle.
PRect UIOptionsListItem::ToggleFrame(int32_t option) const {
    const Toggle* toggle = ToggleOf(option);
    if (toggle == nullptr) return PRect();
    if (toggle->button != nullptr) return toggle->button->Frame();
    const PPoint size = ToggleSize(*toggle);
    const float left = Frame().left + ContentOffset() + toggle->offset.x;
    const float top = Frame().top + toggle->offset.y;
    return PRect(left, top, left + size.x, top + size.y);
}

// Creates the button on the first call and returns the same one afterwards.
UIButton* UIOptionsListItem::MakeButton(Toggle& toggle) {
    if (toggle.button != nullptr) return toggle.button;
    UIButton* button = CreateIconButton(toggle.icon, toggle.icon, false, nullptr, iconSize_,
                                        iconColourOff_, iconColourOn_);
    if (!toggle.help.IsEmpty()) button->SetHelpText(toggle.help.String());
    button->SetStateQuiet(toggle.state);
    if (toggle.handler) button->SetClickHandler(std::move(toggle.handler));
    toggle.help = PString();
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    toggle.handler = nullptr;
    // Set before the calls below, since ToggleSize and PlaceButtons act on a button only through
    // this field.
    toggle.button = button;
    AddChild(button);
    ToggleSize(toggle);
    PlaceButtons(Frame());
    return button;
}

// Asking for the button creates it, so code that only wants the state should call ToggleState.
UIButton* UIOptionsListItem::StarButton() {
    return star_.icon != 0 ? MakeButton(star_) : nullptr;
}

UIButton* UIOptionsListItem::ClupButton() {
    return clup_.icon != 0 ? MakeButton(clup_) : nullptr;
}

// Skips toggles that already have a button, since the button handles its own area. Where the two
// overlap, the star wins.
UIOptionsListItem::Toggle* UIOptionsListItem::UnmadeToggleAt(PPoint where) {
    for (int32_t option : {UI_OPTIONS_STAR, UI_OPTIONS_CLOUD}) {
        Toggle* toggle = ToggleOf(option);
        if (toggle != nullptr && toggle->button == nullptr && ToggleFrame(option).Contains(where))
            return toggle;
    }
    return nullptr;
}

void UIOptionsListItem::ComputeOwnSize() {
    float w, h;
    text_.Measure(*this, &w, &h);
    SetPreferredSize(w, h);
    const uint32_t flags = Flags();
    float minW = MinW(), maxW = MaxW(), minH = MinH(), maxH = MaxH();
    // The minimum flags fix the maximum as well. The constructor sets both of them, so unless they
    // are cleared the row is held at its measured size.
    if (flags & UI_ADJUST_MINIMUM_WIDTH) minW = maxW = w;
    if (flags & UI_ADJUST_MINIMUM_HEIGHT) minH = maxH = h;
    if (flags & UI_ADJUST_MAXIMUM_WIDTH) maxW = w;
    if (flags & UI_ADJUST_MAXIMUM_HEIGHT) maxH = h;
    SetCurrentLimits(minW, maxW, minH, maxH);

    // The toggles sit centred in the first text's line, before or over the text.
    const float line = RowTextMeasure::Of(text_.first.get()).RowHeight();
    const bool star = star_.icon != 0, clup = clup_.icon != 0;
    const PPoint starSize = star ? ToggleSize(star_) : PPoint();
    const PPoint clupSize = clup ? ToggleSize(clup_) : PPoint();
    // The toggles come first and push the text right: with both 16 wide, the second starts at 18
    // and the text at 38.
    if (options_ & UI_OPTIONS_BUTTONS_FIRST) {
        star_.offset.x = 0;
        clup_.offset.x = star ? starSize.x + 2 : 0;
        textShift_ = (star ? starSize.x + 2 : 0) + (clup ? clupSize.x + 4 : 0);
    } else {
        // Here the toggles lie over the text, which is not moved: with a star 16 wide they start
        // at 4 and 22.
        textShift_ = 0;
        star_.offset.x = 4;
        clup_.offset.x = star ? starSize.x + 6 : 4;
    }
    // A 16 high icon in a 19 high line gets 1.5, rounded down to 1. An icon taller than the line
    // gets a negative offset and sticks out above it.
    star_.offset.y = std::floor((line - starSize.y) * 0.5f);
    clup_.offset.y = std::floor((line - clupSize.y) * 0.5f);
    ApplyLayoutRules();
    PlaceButtons(Frame());
}

// Buttons have their own frames, so they must be moved whenever the row or the offsets change.
// Render does this too, which catches a row moved by the list since the last layout.
void UIOptionsListItem::PlaceButtons(PRect row) {
    const float x0 = ContentOffset();
    for (const Toggle* toggle : {&star_, &clup_}) {
        if (toggle->button != nullptr)
            toggle->button->MoveTo(
                PPoint(row.left + x0 + toggle->offset.x, row.top + toggle->offset.y));
    }
}

void UIOptionsListItem::Render(PBufferWindow* target) {
    PRect part;
    // Returning here is fine because the clip rectangle has not been changed yet.
    if (!VisiblePart(&part)) return;
    const PRect frame = Frame();
    const PRect row = ListRowSpan(*this);
    const PRect savedClip = target->ClipRect();
    target->SetClipRect(savedClip & part);
    for (Toggle* toggle : {&star_, &clup_})
        if (toggle->button != nullptr) ToggleSize(*toggle);
    PlaceButtons(frame);
    const bool selected = IsSelected();
    // The background covers the whole span from ListRowSpan, while the text starts from the row's
    // own frame. It has to come first, or it would paint over the rest.
    target->FillRect(row, 0, text_.Background(selected));
    text_.Draw(target, frame.left + ContentOffset() + textShift_, frame.top, selected);
    DrawDecorations(target, row);
    // A toggle without its button is drawn as the button draws it, after the row.
    for (int32_t option : {UI_OPTIONS_STAR, UI_OPTIONS_CLOUD}) {
        const Toggle* toggle = ToggleOf(option);
        if (toggle == nullptr || toggle->button != nullptr) continue;
        const PBufferWindow* icon = Icon(*toggle, toggle->state != 0);
        if (icon != nullptr) target->DrawBitmap(icon, ToggleFrame(option), 1);
    }
    target->SetClipRect(savedClip);
}

// A toggle without help text falls through to the help for the row's text.
void UIOptionsListItem::UpdateHelpText(PPoint where) {
    // Over a toggle not yet made the row speaks for it.
    if (const Toggle* toggle = UnmadeToggleAt(where);
        toggle != nullptr && !toggle->help.IsEmpty()) {
        SetHelpText(toggle->help.String());
        return;
    }
    ListRowUpdateHelpText(*this, text_);
}

// Handles a press that arrives with no pointer motion before it, when MouseMoved has not yet made
// the button.
void UIOptionsListItem::MouseDown(PPoint where, int buttons, int clicks, int modifiers) {
    Toggle* toggle = UnmadeToggleAt(where);
    if (toggle == nullptr) {
        UIListItem::MouseDown(where, buttons, clicks, modifiers);
        return;
    }
    // The press the button would have had, had it been there.
    pressed_ = MakeButton(*toggle);
    pressed_->MouseDown(where, buttons, clicks, modifiers);
}

void UIOptionsListItem::MouseUp(PPoint where) {
    UIButton* button = std::exchange(pressed_, nullptr);
    // The button may have been taken out of the row since the press, so it is looked up among the
    // children before it is used.
    if (button != nullptr && IndexOfChild(button) >= 0) {
        button->MouseUp(where);
        return;
    }
    UIListItem::MouseUp(where);
}

void UIOptionsListItem::MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) {
    // The pointer on a toggle: its button from now on hovers, helps and takes the press.
    if (transit != UI_TRANSIT_EXITED) {
        if (Toggle* toggle = UnmadeToggleAt(where)) MakeButton(*toggle);
    }
    UIListItem::MouseMoved(where, transit, drag);
}
