#pragma once
// UIWindowLock: a window's lock. It is recursive; only the registered owner thread (any
// thread while none is registered) may take it, and nobody may once the window has closed.
// A thread that finds it taken retries after kRetryMicroseconds, then less and less often
// (up to kLongestRetryMicroseconds apart), while watching for the close, so that closing,
// even from a thread that holds the lock, releases the waiters.
// Each thread keeps the window locks it holds, so that a wait can let go of all of them.
//
// A window's threads and locks:
// - The main thread (the SDL event loop's, M) runs the platform's events: motion, the
//   wheel and precise scrolling (MouseMovedAt, MouseWheelAt, PreciseScrollAt, which take
//   the window lock around the search and the element's handler), keys and text for the
//   running text field, window events, rendering (Render / the platform's present, under
//   the window lock), main-thread requests (RunOnMainThread, pop-up menus and shell menus
//   through the window's UIMenuShower) and the help check. It waits for no other thread
//   while it holds a window lock.
// - The looper thread (PLooper) runs posted messages: keys (as messages), drops, button
//   reports, a close request and Quit. It holds the looper lock, not the window lock;
//   handlers that change the tree take the window lock themselves.
// - The mouse-event worker (one per window, started by the first PostMouseDown) runs
//   presses and releases in order (HandleMouseButton) with the window lock held: global
//   listeners, the text field's press, the element search (closing or dragging layers) and
//   the element's MouseDown / MouseUp. An element's MouseDown may run a modal mouse loop
//   (TrackMouse, TrackMouseRepeat, WaitForClick, WaitForLongPress, WaitForDragStart, a
//   widget loop with WidgetLoopPause, a drag): it acts with the lock held and sleeps
//   without it. A press that deletes its window returns without touching it (its
//   UIWindowWatcher says so); the queue goes once that job has returned. A press that
//   finds its window ending on another thread returns at once too, and its job gives back
//   the lock before that thread goes on to quit the window.
// - The animation thread ("anim", started by the first animation) steps the animations
//   about 60 times a second with the window lock held (RunAnimations), then the animation
//   lock inside it. Animation functions do not wait.
// - Timer threads (GetTimerManager) and other workers (file dialogs, background jobs)
//   take the window lock for what they change in the tree.
// - Any thread may invalidate (Invalidate, RedrawAll: the dirty lock only), hold updates,
//   post messages and read the quit state; an invalidation that asks to draw at once takes
//   the window lock.
//
// Locks, in the order they may be taken (never a later one, then an earlier one):
//   1. the window lock (recursive; the owner rule; refused after Quit; a thread that finds
//      it taken retries, ever less often, while watching the quit flag);
//   2. the mouse-down lock of the mouse-event queue (the worker only, during a press);
//   3. the animation lock (recursive: the list of animations);
//   4. the listener lock (recursive: the global mouse listeners; not held while a
//      listener runs), the locks of the window's parts (the text-edit session's: the
//      running field, whose handlers run without it; the help controller's; the feedback
//      list's; the attachments'), the handler lock (focus and quit handlers; called
//      without it), the timer manager lock, the mouse queue lock;
//   5. the dirty lock (the dirty rectangle and update holds) and the wake lock of the
//      animation thread, innermost, around a few fields only.
// Every wait inside element code for another thread (a modal loop's sleep, a pop-up menu,
// a message box, a file dialog, a request to the main thread) happens inside a
// UIWindowUnlockedWait: it lets go of every window lock the thread holds, at every level,
// and takes them again as deep as before, so no thread ever waits for the main thread or
// the renderer while holding a window.
//
// Without the window lock may be called: Invalidate, RedrawAll, DirtyRects, update holds,
// PostMessage, PostMouseDown / PostMouseUp, the animation list operations, the text
// field operations (their own lock), feedback entries, HasQuit, IsLockedByCaller, the
// cursor kind and drag counters, and the platform operations (which hand work to the main
// thread themselves). Everything that changes the element tree, the layers, an element's
// frame or what it draws holds the window lock; debug builds stop a change of an attached
// tree or of the layer list without it (AssertLockedByCaller).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class UIWindowLock {
public:
    static constexpr int64_t kRetryMicroseconds = 50;
    // A waiter's retries space out to this.
    static constexpr int64_t kLongestRetryMicroseconds = 1000;

    UIWindowLock() = default;
    UIWindowLock(const UIWindowLock&) = delete;
    UIWindowLock& operator=(const UIWindowLock&) = delete;

    // False (and nothing locked) once closed or on a thread other than the owner.
    bool Lock();
    // Nothing unless the calling thread holds the lock.
    void Unlock();
    bool HeldByCaller() const;
    // For std::unique_lock with std::try_to_lock. There is deliberately no blocking lock(),
    // because a refusal would have nowhere to go.
    bool try_lock() { return Lock(); }
    void unlock() { Unlock(); }
    // One attempt that never waits, for threads that must not (a roster's timer): taken,
    // refused because the owner rule reserves the lock for another thread (or the window
    // closed), or held by someone else.
    enum class Attempt { kTaken, kReserved, kBusy };
    Attempt TryOnce();

    // The owner as a thread (tests, the window's own thread) or as the looper's thread id;
    // setting one clears the other. Neither set: any thread.
    void SetOwner(std::thread::id owner);
    void SetOwnerThreadId(uint32_t threadId);

    // From now on Lock is refused, also a new level for the holder (which keeps what it
    // holds), and waiters give up.
    void Close() { closed_.store(true); }
    bool Closed() const { return closed_.load(); }
    // Returns once no other thread is inside the lock.
    void WaitForHolders();

    // For waits: lets go of every level of every window lock the calling thread holds
    // (in the order it took them) and takes them again as deep as before; one that closed
    // meanwhile is not taken again. UIWindowUnlockedWait is the scoped form.
    struct Held {
        UIWindowLock* lock;
        int32_t depth;
    };
    static std::vector<Held> ReleaseAllHeld();
    static void RetakeAll(const std::vector<Held>& held);

private:
    bool OwnerAllows() const;
    bool Claim();

    // The depth is written by the holder only, but read by any thread that asks whether
    // it is the holder.
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> holder_{};
    std::atomic<int32_t> depth_{0};
    std::atomic<std::thread::id> owner_{};
    std::atomic<uint32_t> ownerId_{0};
    std::atomic<bool> closed_{false};
};
