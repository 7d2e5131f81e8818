#pragma once
// UIWindowAnimator: a window's running animations and the thread that steps them about
// 60 times a second. Each step is handed to the window (which takes its lock and calls
// Step); the animations see the time since their start on a clock that tests replace.
// The list has its own recursive lock, so that an animation may add or remove animations
// (its own included) while it is being stepped.
//
// The thread starts with the first animation (unless tests turned it off), sleeps while
// the list is empty, and ends when told to stop or when the window refuses a step.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

using bigtime_t = int64_t;  // microseconds
using UIAnimationCallback = bool (*)(void* userData, bigtime_t elapsed);

// One running animation: called with the time since its start until it asks to stop or
// its duration is over (end 0: open-ended).
struct UIAnimation {
    std::function<bool(bigtime_t)> function;
    UIAnimationCallback callback = nullptr;
    void* userData = nullptr;
    bigtime_t start = 0;
    bigtime_t end = 0;
    // Given by the animator when it lists the animation: a step tells a new animation from
    // a removed one whose memory it took over.
    uint64_t serial = 0;
};

class UIWindowAnimator {
public:
    static constexpr bigtime_t kPeriod = 16666;

    // The step runs on the animation thread once a period; false ends the thread.
    explicit UIWindowAnimator(std::function<bool()> step);
    // Stops and joins the thread; the animations left are dropped (not their data).
    ~UIWindowAnimator();
    UIWindowAnimator(const UIWindowAnimator&) = delete;
    UIWindowAnimator& operator=(const UIWindowAnimator&) = delete;

    void SetClock(std::function<bigtime_t()> clock);
    // The clock's time, else the system's, in microseconds.
    bigtime_t Now() const;
    // Without a thread, tests step the animations themselves.
    void SetThreadEnabled(bool enabled) { threadEnabled_ = enabled; }
    bool ThreadStarted() const { return thread_.joinable(); }

    // A timed animation (duration 0: open-ended) of a function or of a callback with data.
    static std::unique_ptr<UIAnimation> Make(std::function<bool(bigtime_t)> function,
                                             bigtime_t start, bigtime_t duration);
    static std::unique_ptr<UIAnimation> Make(UIAnimationCallback callback, void* userData,
                                             bigtime_t start, bigtime_t duration);
    // Lists the animation, starting the thread on first use and waking it when the list was
    // empty; null (and the animation dropped) once the animator is closed.
    UIAnimation* Add(std::unique_ptr<UIAnimation> animation);
    // Unless a listed animation takes the new one over: the merge is asked, under the list
    // lock, for each listed animation in order, and the first that it accepts is returned
    // (the new one is dropped).
    UIAnimation* AddOrMerge(std::unique_ptr<UIAnimation> animation,
                            const std::function<bool(UIAnimation& listed)>& merge);
    // Only when nothing runs; else null, with the first listed animation in *existing.
    UIAnimation* AddIfIdle(std::unique_ptr<UIAnimation> animation, UIAnimation** existing);
    void Remove(const UIAnimation* animation);
    // Removes, under the list lock, every animation that the test accepts; the test may
    // free what the animation's data owns.
    void RemoveIf(const std::function<bool(UIAnimation&)>& test);
    bool Has(const UIAnimation* animation) const;
    UIAnimation* First() const;
    size_t Count() const;
    // Whether any animation is listed, without waiting for a step in progress (which
    // counts as running).
    bool Running() const;

    // One step at Now(): each animation whose start has come is called once, with the time
    // since its start (its whole duration at the end, after which it is removed, as is one
    // that declines). Animations added during the step wait for the next one; those removed
    // during it are not called.
    void Step();

    // Tells the thread to stop and returns at once (the thread may be waiting for a lock
    // the caller holds).
    void Stop();
    // Stop, then waits for the thread unless called on it.
    void StopAndJoin();
    // Refuses animations from now on.
    void Close() { closed_.store(true); }
    // Empties the list; the disposal (when given) first sees each animation.
    void Clear(const std::function<void(UIAnimation&)>& dispose = nullptr);

private:
    void Start();
    void Wake();
    void ThreadMain();

    std::function<bool()> step_;
    std::function<bigtime_t()> clock_;
    mutable std::recursive_mutex lock_;
    std::list<std::unique_ptr<UIAnimation>> animations_;
    uint64_t nextSerial_ = 0;
    std::thread thread_;
    bool threadEnabled_ = true;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool wakeSignalled_ = false;
};
