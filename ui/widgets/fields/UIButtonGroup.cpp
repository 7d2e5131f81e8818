/*
 * Arranges child buttons in one or more rows and makes them act as a radio or toggle set.
 * ComputeLimits configures each button, then simulates the row breaks to find the group's limits
 * and stores the resulting height. LayoutChildren places the children with the same break rule and
 * reports whether the real height differs from the stored one. The two must stay in step: a change
 * to spacing or to the break test in one belongs in the other too.
 */
#include "ui/widgets/fields/UIButtonGroup.h"

#include <algorithm>
#include <cmath>

#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"

namespace {

// Theme colours of the segments.
constexpr uint32_t kSelectedFill = 0xc00000;
constexpr uint32_t kTextOnSelection = 0xf40000;
constexpr uint32_t kNormalText = 0xf30000;
constexpr uint32_t kSelectionText = 0xf10000;
constexpr int32_t kTextOnlyStyle = kStyleText | kStyleNoBox;
// SetLimits leaves the weight alone below this.
constexpr float kKeepWeight = -10;

}  // namespace

UIButtonGroup::UIButtonGroup(uint32_t layoutFlags, bool radio, bool radioAcrossGroups,
                             int32_t hSpacing, int32_t vSpacing, float width, bool resetTextColor,
                             bool keepExtraWidth)
    : UIElement(PRect(0, 0, 1, 1), "buttongrp", 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      layoutFlags_(layoutFlags),
      radio_(radio),
      radioAcrossGroups_(radioAcrossGroups),
      hSpacing_(hSpacing),
      vSpacing_(vSpacing),
      width_(width),
      resetTextColor_(resetTextColor),
      keepExtraWidth_(keepExtraWidth) {
    SetGroupType(UI_BUTTON_GROUP);
    ResizeTo(width, 40, false);
}

void UIButtonGroup::SetEnabled(bool enabled) {
    for (UIElement* child : Children()) {
        if (auto* button = dynamic_cast<UIButton*>(child))
            button->SetEnabled(enabled);
        else
            child->SetEnabled(enabled);
    }
    UIElement::SetEnabled(enabled);
}

// Runs again in every ComputeLimits, because a button's place among its neighbours and its size
// can change. The index and count include children that are not buttons.
void UIButtonGroup::ConfigureButton(UIButton* b, int index, int count) {
    uint64_t flags = 0;
    if (radio_) {
        b->SetFlags(b->Flags() | (radioAcrossGroups_ ? UI_RADIO_BUTTON | UI_RADIO_BUTTON_IN_PARENT |
                                                           UI_RADIO_BUTTON_CHECK_FIRST_CHILD
                                                     : UI_RADIO_BUTTON));
        // Neither toggle nor push: a press switches it on and the others off, and reports.
        flags = kButtonRadio | (resetTextColor_ ? kButtonResetTextWhenCleared : 0);
    } else {
        // Of the button's earlier flags only kButtonKeepState is carried into the new set.
        flags = kButtonToggle | (b->GetButtonFlags() & kButtonKeepState);
    }
    const bool textOnly = (layoutFlags_ & UI_BUTTONS_TEXT_ONLY) != 0;
    if (textOnly) {
        b->SetStyle(kTextOnlyStyle);
        b->SetTextColors(kNormalText, kSelectionText);
        // This is remembered in the group and skips the general padding below; text-only buttons
        // in the normal font get theirs in the last branch instead.
        keepExtraWidth_ = true;
    } else {
        b->SetOnBackgroundColor(kSelectedFill);
        b->SetTextColors(0, kTextOnSelection);
    }
    // Square corners towards the neighbours; a lone button is square all round.
    if (index == 0) flags |= kButtonNeighbourRight;
    // Not an else: a lone button is both first and last and needs both flags. Of three buttons,
    // the first gets the right flag, the middle one the flag for both sides and the last the left
    // flag.
    if (index == count - 1) flags |= kButtonNeighbourLeft;
    if (index != 0 && index != count - 1) flags |= kButtonNeighboursBoth;
    b->SetButtonFlags(flags);
    const float segmentPadding = std::floor(PFontEngine::ScaledSize(1) / 2);
    if (!keepExtraWidth_) b->SetPadding(-1, segmentPadding);
    b->ClearLayoutRules();
    if ((layoutFlags_ & UI_BUTTONS_SMALL_FONT) != 0) {
        PFont* small = PFontEngine::Instance()->SmallSystemFont();
        b->SetFont(small, nullptr);
        // Gives up the reference obtained above, so it has to come after SetFont.
        if (small != nullptr) small->Release();
        const float line = PFontEngine::Instance()->LineHeight(nullptr, nullptr);
        b->SetLimits(-1, -1, line, line, kKeepWeight, b->Ortho());
        b->SetTextYOffset(-1);
    } else if (textOnly) {
        b->SetPadding(-1, segmentPadding);
    }
    b->FixSizeToPreferred();
    b->ComputeOwnSize();
}

void UIButtonGroup::ComputeLimits() {
    // Read before SetPreferredSize overwrites it: a negative value means that no width has been
    // set yet, and then the constructor's width is the least row width.
    const float before = PrefW();
    const int count = CountChildren();
    for (int i = 0; i < count; ++i) {
        UIElement* child = ChildAt(i);
        if (auto* button = dynamic_cast<UIButton*>(child))
            ConfigureButton(button, i, count);
        else
            child->ComputeLimits();
    }
    if (count == 0) {
        contentHeight_ = 0;
        SetPreferredSize(0, 0);
        SetCurrentLimits(MinW(), MaxW(), 0, 0);
        ApplyLayoutRules();
        return;
    }
    const float rowWidth = before < 0 ? std::max(width_, Frame().Width()) : Frame().Width();
    const bool wraps = (layoutFlags_ & UI_BUTTONS_WRAP_MASK) != UI_BUTTONS_ONE_ROW;
    float running = 0, widest = 0, height = 0, sumMinW = 0, largestMinW = 0;
    for (int i = 0; i < count; ++i) {
        const UIElement* b = ChildAt(i);
        sumMinW += b->MinW();
        largestMinW = std::max(largestMinW, b->MinW());
        running += static_cast<float>(hSpacing_) + b->PrefW();
        // Breaks the row when the next button would not fit. With a row of 100, a spacing of 2 and
        // three buttons of 40, the sum is 42 after the first, which is not above 60, and 84 after
        // the second, which is. The widest row is then 84, as each button brings its spacing
        // along, even the last in a row.
        if (wraps && i + 1 < count && running > rowWidth - ChildAt(i + 1)->PrefW()) {
            height += static_cast<float>(vSpacing_) + b->PrefH();
            widest = std::max(widest, running);
            running = 0;
        }
    }
    // The loop added only rows that were broken off, so the last row comes on top: heights of 20
    // with a spacing of 3 in two rows give 23 + 20 = 43.
    contentHeight_ = ChildAt(count - 1)->PrefH() + height;
    float minW = MinW();
    // Decides how far the group may be narrowed. Buttons with minimum widths of 40, 50 and 60 give
    // 150 in one row, 75 for half width and 60 for the widest button.
    switch (layoutFlags_ & UI_BUTTONS_WRAP_MASK) {
        case UI_BUTTONS_ONE_ROW:
            minW = sumMinW;
            break;
        case UI_BUTTONS_WRAP_HALF_WIDTH:
            minW = std::floor(sumMinW / 2);
            break;
        case UI_BUTTONS_WRAP_WIDEST_BUTTON:
            minW = largestMinW;
            break;
        default:
            break;
    }
    SetCurrentLimits(minW, MaxW(), contentHeight_, contentHeight_);
    SetPreferredSize(std::max(running, widest), contentHeight_);
    ApplyLayoutRules();
}

bool UIButtonGroup::LayoutChildren(float w, float) {
    const int count = CountChildren();
    if (count == 0) return false;
    // The width given is the group's width from now on: a relayout of the group itself sizes
    // its frame only after the last pass, and the next limits computation wraps by it.
    if (Frame().Width() != w) ResizeTo(w, Frame().Height(), false);
    const PRect f = Frame();
    PPoint at = f.LeftTop();
    float rowTop = f.top;
    for (int i = 0; i < count; ++i) {
        UIElement* b = ChildAt(i);
        // Invalidated before and after the move, so that both the old and the new place are
        // redrawn.
        b->Invalidate(false);
        b->MoveTo(at, false);
        b->ResizeTo(b->PrefW(), b->PrefH(), false);
        b->Invalidate(false);
        at.x += b->Frame().Width() + static_cast<float>(hSpacing_);
        // The next button is about to take its preferred width.
        if (i + 1 < count && at.x > f.left + w - ChildAt(i + 1)->PrefW()) {
            at.x = f.left;
            at.y += b->Frame().Height() + static_cast<float>(vSpacing_);
        }
        // Ends as the top of the last row, since the position moves down only when another button
        // follows.
        rowTop = b->Frame().top;
    }
    const float laidOut = ChildAt(count - 1)->Frame().Height() + rowTop - f.top;
    // True when the rows came out at another height than ComputeLimits stored, for instance
    // because it wrapped by a different width.
    return contentHeight_ != laidOut;
}
