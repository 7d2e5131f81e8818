/*
 * Keeps one child visible through the hide counts and hands it the group's frame and limits.
 * shown_ ties the methods together: selecting sets it and requests a layout, the limit and layout
 * passes work on that child alone, and removing the child clears it. While nothing is shown,
 * layout does nothing and the limits stay as they were.
 */
#include "ui/widgets/groups/UISelectorGroup.h"

#include <algorithm>

#include "base/chunks/PBufferWindow.h"
#include "ui/widgets/WidgetColors.h"

namespace {
constexpr uint32_t kWindowBackground = 0xf00000;
// How often a shown group may ask for another pass within one layout.
constexpr int kExtraPasses = 10;
}  // namespace

UISelectorGroup::UISelectorGroup()
    : UIElement(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0) {
    SetGroupType(kGroupType);
}

void UISelectorGroup::SelectIndex(int32_t index) {
    SelectElement(ChildAt(index));
}

void UISelectorGroup::SelectElement(UIElement* child) {
    if (child == nullptr || IndexOfChild(child) < 0) return;
    shown_ = child;
    for (UIElement* c : Children()) {
        // A child is hidden in its own right only when its count exceeds the group's. Testing this
        // first means that selecting the same child twice does not add further Hide or Show calls.
        const bool hidden = c->HideCount() > HideCount();
        if (c == child && hidden) c->Show();
        if (c != child && !hidden) c->Hide();
    }
    RequestLayout(0, PPoint());
}

int32_t UISelectorGroup::SelectedIndex() const {
    return shown_ != nullptr ? IndexOfChild(shown_) : -1;
}

void UISelectorGroup::RemoveAt(int32_t index) {
    RemoveElement(ChildAt(index));
}

void UISelectorGroup::RemoveElement(UIElement* child) {
    if (child == nullptr || IndexOfChild(child) < 0) return;
    // Cleared before the child is deleted, so that later passes do not follow a dangling pointer.
    if (child == shown_) shown_ = nullptr;
    RemoveChild(child, true);
}

void UISelectorGroup::Render(PBufferWindow* buffer) {
    if (CountChildren() > 0) return;
    buffer->FillRect(Frame(), 0, ResolveWidgetColor(kWindowBackground, 0xff303030));
}

bool UISelectorGroup::LayoutChildren(float w, float h) {
    if (shown_ == nullptr) return false;
    if (shown_->LayoutChildren(w, h)) return true;
    const PRect f = Frame();
    shown_->MoveTo(PPoint(f.left, f.top), false);
    if (shown_->GroupType() != UI_NOT_GROUP) {
        bool again = shown_->LayoutChildren(w, h);
        // Each extra pass computes the limits again and lays out within them: a width of 100
        // becomes 150 if the child now needs 150. The cap ends the loop for a child that reports a
        // change every time. The inner std::max keeps the upper bound from dropping below the
        // lower one, which std::clamp requires.
        for (int pass = 0; again && pass < kExtraPasses; ++pass) {
            shown_->ComputeLimits();
            again = shown_->LayoutChildren(
                std::clamp(w, shown_->MinW(), std::max(shown_->MinW(), shown_->MaxW())),
                std::clamp(h, shown_->MinH(), std::max(shown_->MinH(), shown_->MaxH())));
        }
    }
    // Whatever size the passes above used, the child ends up at the group's corner with the
    // group's full size.
    shown_->MoveTo(PPoint(f.left, f.top), false);
    shown_->ResizeTo(w, h, false);
    return false;
}

void UISelectorGroup::ComputeLimits() {
    // Children can also leave by other ways than RemoveElement, so an emptied group forgets its
    // shown child here.
    if (CountChildren() == 0) shown_ = nullptr;
    if (shown_ == nullptr || IndexOfChild(shown_) < 0) return;
    if (shown_->GroupType() != UI_NOT_GROUP)
        shown_->ComputeLimits();
    else
        shown_->ComputeOwnSize();
    SetCurrentLimits(shown_->MinW(), shown_->MaxW(), shown_->MinH(), shown_->MaxH());
    SetPreferredSize(shown_->PrefW(), shown_->PrefH());
}
