#pragma once
// Scoped holds on a window: the update hold drops invalidations until it ends and then
// redraws; the lock guard also takes the window lock. Nested holds redraw once, when the
// outermost ends. A null window makes both do nothing.

#include "ui/core/window/UIWindowBase.h"

class UIWindowUpdateHold {
public:
    explicit UIWindowUpdateHold(UIWindowBase* window) : window_(window) {
        if (window_)
            window_->SetUpdatesEnabled(false, true);
    }
    ~UIWindowUpdateHold() {
        if (window_)
            window_->SetUpdatesEnabled(true, true);
    }
    UIWindowUpdateHold(const UIWindowUpdateHold&) = delete;
    UIWindowUpdateHold& operator=(const UIWindowUpdateHold&) = delete;

private:
    UIWindowBase* window_;
};

class UIWindowLockGuard {
public:
    UIWindowLockGuard(UIWindowBase* window, bool redrawAtEnd) : window_(window), redraw_(redrawAtEnd) {
        if (!window_)
            return;
        locked_ = window_->LockWindow();
        window_->SetUpdatesEnabled(false, true);
    }
    ~UIWindowLockGuard() {
        if (!window_)
            return;
        window_->SetUpdatesEnabled(true, redraw_);
        // Only what was locked here is unlocked.
        if (locked_)
            window_->UnlockWindow();
    }
    bool Locked() const { return locked_; }
    UIWindowLockGuard(const UIWindowLockGuard&) = delete;
    UIWindowLockGuard& operator=(const UIWindowLockGuard&) = delete;

private:
    UIWindowBase* window_;
    bool redraw_;
    bool locked_ = false;
};
