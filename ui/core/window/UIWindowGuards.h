#pragma once
// Scoped holds on a window: the update hold drops invalidations until it ends and then
// redraws; the lock guard also takes the window lock. Nested holds redraw once, when the
// outermost ends. A null window makes both do nothing. The scoped lock takes the window
// lock alone, for changes that invalidate what they touch themselves. The unlocked wait
// does the opposite: it lets go of the window locks the thread holds for the length of a
// wait.

#include <vector>

#include "ui/core/window/UIWindowBase.h"

class UIWindowUpdateHold {
public:
    explicit UIWindowUpdateHold(UIWindowBase* window) : window_(window) {
        if (window_) window_->SetUpdatesEnabled(false, true);
    }
    ~UIWindowUpdateHold() {
        if (window_) window_->SetUpdatesEnabled(true, true);
    }
    UIWindowUpdateHold(const UIWindowUpdateHold&) = delete;
    UIWindowUpdateHold& operator=(const UIWindowUpdateHold&) = delete;

private:
    UIWindowBase* window_;
};

class UIWindowLockGuard {
public:
    UIWindowLockGuard(UIWindowBase* window, bool redrawAtEnd)
        : window_(window), redraw_(redrawAtEnd) {
        if (!window_) return;
        locked_ = window_->LockWindow();
        window_->SetUpdatesEnabled(false, true);
    }
    ~UIWindowLockGuard() {
        if (!window_) return;
        window_->SetUpdatesEnabled(true, redraw_);
        // Only what was locked here is unlocked.
        if (locked_) window_->UnlockWindow();
    }
    bool Locked() const { return locked_; }
    UIWindowLockGuard(const UIWindowLockGuard&) = delete;
    UIWindowLockGuard& operator=(const UIWindowLockGuard&) = delete;

private:
    UIWindowBase* window_;
    bool redraw_;
    bool locked_ = false;
};

// The window lock for the scope, taken unless the caller holds it already; updates go on.
// Held() tells whether the caller may change the tree now: true when it holds the lock
// (taken here or before) or there is no window, false when the window refused it (it
// closed, or it belongs to another thread); a refused scope gives back nothing.
class UIWindowScopedLock {
public:
    explicit UIWindowScopedLock(UIWindowBase* window) {
        if (window == nullptr || window->IsLockedByCaller()) return;
        held_ = window->LockWindow();
        if (held_) window_ = window;
    }
    ~UIWindowScopedLock() {
        if (window_) window_->UnlockWindow();
    }
    bool Held() const { return held_; }
    UIWindowScopedLock(const UIWindowScopedLock&) = delete;
    UIWindowScopedLock& operator=(const UIWindowScopedLock&) = delete;

private:
    UIWindowBase* window_ = nullptr;
    bool held_ = true;
};

// Around every wait inside element code (a sleep between polls of a mouse loop, a menu or
// a message box shown by the main thread, a dialog's thread): lets go of every window lock
// the calling thread holds, at every level, and takes them again as deep as before when
// the wait ends. No thread waits for another while holding a window, so the renderer and
// the main thread, which need it, are never kept out by a waiter. After the wait the
// caller holds what it held before, unless the window quit meanwhile.
class UIWindowUnlockedWait {
public:
    UIWindowUnlockedWait() : held_(UIWindowLock::ReleaseAllHeld()) {}
    ~UIWindowUnlockedWait() { UIWindowLock::RetakeAll(held_); }
    UIWindowUnlockedWait(const UIWindowUnlockedWait&) = delete;
    UIWindowUnlockedWait& operator=(const UIWindowUnlockedWait&) = delete;

private:
    std::vector<UIWindowLock::Held> held_;
};
