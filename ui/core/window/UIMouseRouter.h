#pragma once
// UIMouseRouter: the state a window routes the mouse with, apart from the window itself:
// the queue of presses and releases for the mouse-event worker (and its lock), the hovered
// and pressed elements (watched, so that a deleted one is forgotten), the global mouse
// listeners (with their own recursive lock, never held while a listener runs), click
// counting, the last pointer position, the tracking depth of modal loops and the sleep
// those loops use. It runs no element code and takes no window lock: the window does the
// dispatching, under its lock, and lets go of it around Sleep.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "base/geometry/PRect.h"
#include "ui/core/element/UIElementWatcher.h"

class UIElement;
struct UIMouseEventQueue;
using bigtime_t = int64_t;  // microseconds

class UIMouseRouter {
public:
    enum ListenerList { kMotionListeners = 0, kPressListeners = 1, kReleaseListeners = 2 };
    // Presses farther apart than this (in either axis) start a new click count.
    static constexpr float kClickSlop = 5;

    UIMouseRouter() = default;
    UIMouseRouter(const UIMouseRouter&) = delete;
    UIMouseRouter& operator=(const UIMouseRouter&) = delete;

    // ---- global listeners (the listener lock) ----
    // An element may be listed more than once; null is ignored.
    void AddListener(UIElement* element, bool press, bool motion, bool release);
    // Takes every entry of the element off every list.
    void RemoveListener(UIElement* element);
    // Takes the element and everything below it off every list.
    void ForgetListenersBelow(UIElement* element);
    void ClearListeners();
    // A copy of the list, to walk without the lock.
    std::vector<UIElement*> Listeners(ListenerList list) const;
    bool IsListening(ListenerList list, UIElement* element) const;

    // ---- the tracked elements (null once deleted) ----
    UIElement* Hover() const { return hover_.Get(); }
    UIElement* Pressed() const { return pressed_.Get(); }
    void SetHover(UIElement* element);
    void SetPressed(UIElement* element);
    void ClearTracked();
    // Forgets the tracked elements that are the element itself or, with below, lie under it.
    void ForgetTracked(UIElement* element, bool below);
    // Forgets the tracked elements strictly below the ancestor.
    void ForgetTrackedStrictlyBelow(UIElement* ancestor);

    // ---- clicks and the pointer ----
    // Records the press and returns its click count: the one given, or 1 when the press
    // lies more than kClickSlop from the last one.
    int32_t CountPress(PPoint where, int32_t clicks);
    PPoint LastPress() const { return lastPress_; }
    // Records the pointer position; false when it did not change and force is not set.
    bool MovePointer(int32_t x, int32_t y, bool force);
    int32_t PointerX() const { return lastPointerX_; }
    int32_t PointerY() const { return lastPointerY_; }

    // ---- modal loops ----
    void BeginTracking() { ++trackingDepth_; }
    void EndTracking() { --trackingDepth_; }
    int32_t TrackingDepth() const { return trackingDepth_.load(); }
    void SetInModalLoop(bool inLoop) { inModalLoop_ = inLoop; }
    bool InModalLoop() const { return inModalLoop_; }
    // How the modal loops wait (microseconds); tests step a fake clock instead. Sleep takes
    // no lock: the caller lets go of the window first.
    void SetSleepFunction(std::function<void(bigtime_t)> sleep) { sleep_ = std::move(sleep); }
    void Sleep(bigtime_t us);

    // ---- the mouse-event queue (the mouse queue lock) ----
    // The queue, made by make on first use.
    UIMouseEventQueue* Queue(const std::function<UIMouseEventQueue*()>& make);
    // Runs the function on the queue (null when none) with the queue lock held.
    bool WithQueue(const std::function<bool(UIMouseEventQueue*)>& function);
    // Hands the queue over (null when none); the router keeps none after.
    UIMouseEventQueue* TakeQueue();

private:
    std::mutex queueLock_;
    UIMouseEventQueue* queue_ = nullptr;
    mutable std::recursive_mutex listenerLock_;
    std::vector<UIElement*> listeners_[3];  // motion, press, release
    UIElementWatcher hover_;
    UIElementWatcher pressed_;
    std::function<void(bigtime_t)> sleep_;
    int32_t lastPointerX_ = 0;
    int32_t lastPointerY_ = 0;
    PPoint lastPress_;
    std::atomic<int32_t> trackingDepth_{0};
    std::atomic<bool> inModalLoop_{false};
};
