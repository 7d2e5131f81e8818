#pragma once
// UIWindowBase: the part of a window that its element tree relies on: the window lock with
// its owner-thread rule, invalidation requests, update holds, scheduled layouts, default
// child margins and the elements the pointer tracks. The window lock is recursive; only
// the registered owner thread (any thread while none is registered) may take it, and no
// thread may once the window has quit.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/geometry/PRect.h"

class PBufferWindow;
class UIElement;

class UIWindowBase {
public:
    UIWindowBase();
    virtual ~UIWindowBase();
    UIWindowBase(const UIWindowBase&) = delete;
    UIWindowBase& operator=(const UIWindowBase&) = delete;

    // False (and nothing locked) after Quit or on a thread other than the owner.
    bool LockWindow();
    void UnlockWindow();
    bool IsLockedByCaller() const;
    void SetOwnerThread(std::thread::id owner);
    // Refuses further locking, then tears the tree down under the lock.
    void Quit();
    bool HasQuit() const { return quit_.load(); }

    // The window takes the root and attaches its subtree; the old root is deleted.
    void SetRoot(UIElement* root);
    UIElement* Root() const { return root_; }

    // Safe from any thread: the dirty list has its own small lock.
    void Invalidate(const PRect& rect, int mode, UIElement* source);
    std::vector<PRect> DirtyRects() const;
    void ClearDirtyRects();

    void DisableUpdates() { ++updateHolds_; }
    void EnableUpdates() {
        if (updateHolds_ > 0)
            --updateHolds_;
    }
    int32_t UpdateHolds() const { return updateHolds_; }

    int ScheduleLayout(UIElement* element, int mode, PPoint where);
    bool RelayoutPending() const { return relayoutPending_; }
    // Lays out the root at the window's size when a layout was asked for.
    void PerformPendingLayouts();
    void SetSize(float width, float height);
    PRect Bounds() const { return PRect(0, 0, width_, height_); }
    void SetShown(bool shown) { shown_ = shown; }
    bool IsShown() const { return shown_; }

    // Lays out what is pending, then redraws the dirty rectangles into the bitmap (window
    // coordinates = bitmap pixels) under the window lock; false when the lock is refused.
    // Elements outside the dirty rectangles are not visited.
    bool Render(PBufferWindow& bitmap);
    // Elements whose Render ran during the last Render call.
    int32_t RenderedElements() const { return rendered_; }

    // How disabled elements are drawn: their colour blended towards the tint at this alpha.
    uint32_t DisabledTint() const { return disabledTint_; }
    int32_t DisabledAlpha() const { return disabledAlpha_; }
    void SetDisabledLook(uint32_t tint, int32_t alpha) {
        disabledTint_ = tint;
        disabledAlpha_ = alpha;
    }

    void SetDefaultMargins(float left, float top, float right, float bottom);
    void GetDefaultMargins(float* margins) const;

    UIElement* HoverElement() const { return hover_; }
    UIElement* PressedElement() const { return pressed_; }
    void SetHoverElement(UIElement* e) { hover_ = e; }
    void SetPressedElement(UIElement* e) { pressed_ = e; }
    // Clears the tracked elements that lie below the ancestor.
    void ClearTrackedBelow(UIElement* ancestor);
    // Forgets every reference the window keeps to the element.
    void ForgetElement(UIElement* element);

private:
    void RenderElement(UIElement* element, const PRect& dirty, PBufferWindow& bitmap);

    std::recursive_mutex lock_;
    int32_t rendered_ = 0;
    std::atomic<std::thread::id> lockHolder_{};
    int32_t lockDepth_ = 0;
    std::atomic<std::thread::id> owner_{};
    std::atomic<bool> quit_{false};
    UIElement* root_ = nullptr;
    mutable std::mutex dirtyLock_;
    std::vector<PRect> dirty_;
    int32_t updateHolds_ = 0;
    bool relayoutPending_ = false;
    bool shown_ = false;
    float width_ = 1;
    float height_ = 1;
    uint32_t disabledTint_ = 0;
    int32_t disabledAlpha_ = 128;
    float defaultMargins_[4] = {0, 0, 0, 0};
    UIElement* hover_ = nullptr;
    UIElement* pressed_ = nullptr;
};
