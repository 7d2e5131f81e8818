#pragma once
// UIHelpController: a window's pop-up help. It finds the element whose help applies at a
// point (the layers decide what stays reachable), runs the help timer on the window's clock,
// shows the help in a status label or in a bubble beside the pointer, and closes it again on
// motion, presses and holds. The bubble and the label's text come through the widget hooks.
//
// Presses reach it on the window's mouse-event worker while motion and the timer arrive on
// the UI thread, so its state has its own lock. That lock is never held while the window's
// lock is taken or a bubble is opened or closed; a hide that comes while a bubble is being
// opened closes that bubble as soon as it exists.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/geometry/PPoint.h"

class HelpBubble;
class UIElement;
class UIString;
class UIWindowBase;

class UIHelpController {
public:
    // Mode 0 none, 1 the status label, 2 bubbles beside the pointer.
    static constexpr int32_t kModeNone = 0, kModeStatusLine = 1, kModeBubbles = 2;

    explicit UIHelpController(UIWindowBase& window);
    ~UIHelpController();
    UIHelpController(const UIHelpController&) = delete;
    UIHelpController& operator=(const UIHelpController&) = delete;

    void SetMode(int32_t mode, uint64_t value, UIString* statusLabel);
    int32_t Mode() const;
    uint64_t Value() const;
    // Nothing while help is held; otherwise help counts as shown, whatever the mode shows.
    void ShowText(const char* text, PPoint where, UIElement* helpElement);
    void Hide(bool immediately);
    bool Showing() const;
    HelpBubble* Bubble() const;
    // false suppresses help (closing what shows), true ends one suppression.
    void Hold(bool release);
    // Shows the help of the element under the pointer when it has some.
    void Check();

    // Restarted by pointer motion and presses; it runs out once the pointer has rested for
    // the help delay.
    void RestartTimer();
    void StopTimer() { due_ = -1; }
    bool TimerRunning() const { return due_.load() >= 0; }
    // When the timer runs out on the window's clock; -1 while it is stopped.
    int64_t TimerDue() const { return due_.load(); }
    // Runs the help check when the timer has run out (and stops it).
    bool PollTimer();
    // True once when the timer has run out (and stops it), without the help check.
    bool TakeDueTimer();

    // Pointer motion: closes help when the pointer left the help's element or went far
    // from where the help appeared.
    void PointerMoved(PPoint where);
    // The hover element changed to this one (null: the pointer left every element).
    void HoverChanged(UIElement* element);
    UIElement* ElementAt(PPoint where);
    UIElement* LayerElementAt(PPoint where, bool* insideLayer, bool* modalFound);
    UIElement* ElementAtInLayer(int index, PPoint where, bool* inside);
    UIElement* ElementInTree(PPoint where, UIElement* root, int depth);
    UIElement* Source() const;
    // The element is going: help no longer refers to it.
    void ForgetElement(UIElement* element);

    // The delay shared by all windows: kind 0 128 ms, 1 512 ms, 2 1024 ms.
    static void SetDelay(int32_t kind);
    static int64_t Delay();

private:
    UIWindowBase& window_;
    mutable std::mutex lock_;
    int32_t mode_ = kModeNone;
    uint64_t value_ = 0;
    UIString* statusLabel_ = nullptr;
    bool showing_ = false;
    std::shared_ptr<HelpBubble> bubble_;
    // A bubble is being opened outside the lock; no second one starts meanwhile.
    bool opening_ = false;
    // Counts hides, so that an opening can tell that help was hidden meanwhile.
    uint64_t hides_ = 0;
    PPoint point_;
    int32_t hold_ = 0;
    UIElement* source_ = nullptr;
    // Help closed by moving away from it stays off on that element until another helps.
    UIElement* lastElement_ = nullptr;
    // Window clock time at which the timer runs out; -1 stopped.
    std::atomic<int64_t> due_{-1};
};
