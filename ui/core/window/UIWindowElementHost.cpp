// The window as its elements' host: each call goes to the window's own operation.
#include "ui/core/window/UIWindowBase.h"

UIWindowBase* UIWindowBase::HostWindow() {
    return this;
}

// The result must be looked at: on false the window refused the lock, so HostUnlock must not
// follow, just as UIWindowLockGuard unlocks only what it locked.
bool UIWindowBase::HostLock() {
    return LockWindow();
}

void UIWindowBase::HostUnlock() {
    UnlockWindow();
}

void UIWindowBase::HostAssertLocked() const {
    AssertLockedByCaller();
}

void UIWindowBase::HostInvalidate(const PRect& rect, int mode, UIElement* source) {
    Invalidate(rect, mode, source);
}

void UIWindowBase::HostFlush() {
    Flush();
}

// No scope object undoes this call, so the caller has to reach HostEnableUpdates on each path out,
// early returns included.
void UIWindowBase::HostDisableUpdates() {
    DisableUpdates();
}

void UIWindowBase::HostEnableUpdates() {
    EnableUpdates();
}

int UIWindowBase::HostScheduleLayout(UIElement* element, int mode, PPoint size) {
    return ScheduleLayout(element, mode, size);
}

bool UIWindowBase::HostRelayoutPending() const {
    return RelayoutPending();
}

bool UIWindowBase::HostIsShown() const {
    return IsShown();
}

// The pointer goes on unchecked, so the caller supplies the storage for the margins.
void UIWindowBase::HostDefaultMargins(float* margins) const {
    GetDefaultMargins(margins);
}

void UIWindowBase::HostForgetElement(UIElement* element) {
    ForgetElement(element);
}

void UIWindowBase::HostClearTrackedBelow(UIElement* ancestor) {
    ClearTrackedBelow(ancestor);
}

Context* UIWindowBase::HostDefaultContext() const {
    return DefaultContext();
}

int64_t UIWindowBase::HostNow() const {
    return Now();
}
