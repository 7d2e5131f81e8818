// Secondary children: elements parented to this one that the window's element search
// visits after the children, but that layout and drawing leave alone.
#include <algorithm>

#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementHost.h"

namespace {
constexpr uint32_t kNotifyRemoved = 0x52656d6f;  // 'Remo'
}

int UIElement::AddSecondaryChild(UIElement* child, UIElementHost* window) {
    if (!child || child->parent_ || child == this) return -1;
    // An element of one window cannot search an element attached to another.
    if (window && host_ && window != host_) return -1;
    UIElementHost* target = window ? window : host_;
    if (target && !target->HostLock()) return -1;
    if (target) target->HostAssertLocked();
    secondary_.push_back(child);
    child->parent_ = this;
    child->AddedToParent();
    child->AttachToWindow(target);
    if (target) target->HostUnlock();
    return 0;
}

void UIElement::TakeOutSecondaryChild(size_t index, bool deleteIt) {
    UIElement* child = secondary_[index];
    child->AssertTreeLocked();
    AssertTreeLocked();
    secondary_.erase(secondary_.begin() + static_cast<std::ptrdiff_t>(index));
    UIElementHost* window = child->host_;
    child->parent_ = nullptr;
    child->NotifySubtree(kNotifyRemoved);
    if (window) {
        window->HostForgetElement(child);
        window->HostClearTrackedBelow(child);
        window->HostClearTrackedBelow(this);
    }
    child->DetachFromWindow();
    if (deleteIt) delete child;
}

int UIElement::RemoveSecondaryChild(UIElement* child, bool deleteIt) {
    auto it = std::find(secondary_.begin(), secondary_.end(), child);
    if (!child || it == secondary_.end()) return -1;
    UIElementHost* window = child->host_ ? child->host_ : host_;
    if (window && !window->HostLock()) return -1;
    TakeOutSecondaryChild(static_cast<size_t>(it - secondary_.begin()), deleteIt);
    if (window) window->HostUnlock();
    return 0;
}

bool UIElement::RemoveAllSecondaryChildren(bool deleteThem) {
    // Each one under a lock of its own, so that the window can render in between; a
    // refused lock ends the loop rather than spinning on a list that cannot shrink.
    while (!secondary_.empty())
        if (RemoveSecondaryChild(secondary_.front(), deleteThem) != 0) return false;
    return true;
}
