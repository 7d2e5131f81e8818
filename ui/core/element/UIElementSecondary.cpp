// Secondary children: elements parented to this one that the window's element search
// visits after the children, but that layout and drawing leave alone.
#include <algorithm>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

namespace {
constexpr uint32_t kNotifyRemoved = 0x52656d6f;  // 'Remo'
}

int UIElement::AddSecondaryChild(UIElement* child, UIWindowBase* window) {
    if (!child || child->parent_ || child == this)
        return -1;
    // An element of one window cannot search an element attached to another.
    if (window && window_ && window != window_)
        return -1;
    UIWindowBase* target = window ? window : window_;
    if (target && !target->LockWindow())
        return -1;
    if (target)
        target->AssertLockedByCaller();
    secondary_.push_back(child);
    child->parent_ = this;
    child->AddedToParent();
    child->AttachToWindow(target);
    if (target)
        target->UnlockWindow();
    return 0;
}

void UIElement::TakeOutSecondaryChild(size_t index, bool deleteIt) {
    UIElement* child = secondary_[index];
    if (child->window_)
        child->window_->AssertLockedByCaller();
    AssertTreeLocked();
    secondary_.erase(secondary_.begin() + static_cast<std::ptrdiff_t>(index));
    UIWindowBase* window = child->window_;
    child->parent_ = nullptr;
    child->NotifySubtree(kNotifyRemoved);
    if (window) {
        window->ForgetElement(child);
        window->ClearTrackedBelow(child);
        window->ClearTrackedBelow(this);
    }
    child->DetachFromWindow();
    if (deleteIt)
        delete child;
}

int UIElement::RemoveSecondaryChild(UIElement* child, bool deleteIt) {
    auto it = std::find(secondary_.begin(), secondary_.end(), child);
    if (!child || it == secondary_.end())
        return -1;
    UIWindowBase* window = child->window_ ? child->window_ : window_;
    if (window && !window->LockWindow())
        return -1;
    TakeOutSecondaryChild(static_cast<size_t>(it - secondary_.begin()), deleteIt);
    if (window)
        window->UnlockWindow();
    return 0;
}

bool UIElement::RemoveAllSecondaryChildren(bool deleteThem) {
    // Each one under a lock of its own, so that the window can render in between; a
    // refused lock ends the loop rather than spinning on a list that cannot shrink.
    while (!secondary_.empty())
        if (RemoveSecondaryChild(secondary_.front(), deleteThem) != 0)
            return false;
    return true;
}
