// The animation list, its lock and the thread that steps it.
#include "ui/core/window/UIWindowAnimator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/threads/SystemTime.h"

UIWindowAnimator::UIWindowAnimator(std::function<bool()> step) : step_(std::move(step)) {}

UIWindowAnimator::~UIWindowAnimator() {
    // The thread must be gone before the list and the other members it uses are destroyed.
    StopAndJoin();
    Clear();
}

void UIWindowAnimator::SetClock(std::function<bigtime_t()> clock) {
    clock_ = std::move(clock);
}

// Decides which animations are due and how far they are. ThreadMain paces itself by the system
// time instead, so a clock set here does not change the step rate.
bigtime_t UIWindowAnimator::Now() const {
    return clock_ ? clock_() : SystemTimeMicroseconds();
}

std::unique_ptr<UIAnimation> UIWindowAnimator::Make(std::function<bool(bigtime_t)> function,
                                                    bigtime_t start, bigtime_t duration) {
    auto a = std::make_unique<UIAnimation>();
    a->function = std::move(function);
    a->start = start;
    // An end of 0 means no time limit; such an animation runs until its callback returns false or
    // it is removed. Start 1000 with duration 500 ends at 1500.
    a->end = duration == 0 ? 0 : start + duration;
    return a;
}

std::unique_ptr<UIAnimation> UIWindowAnimator::Make(UIAnimationCallback callback, void* userData,
                                                    bigtime_t start, bigtime_t duration) {
    auto a = std::make_unique<UIAnimation>();
    a->callback = callback;
    a->userData = userData;
    a->start = start;
    a->end = duration == 0 ? 0 : start + duration;
    return a;
}

UIAnimation* UIWindowAnimator::Add(std::unique_ptr<UIAnimation> animation) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (closed_.load()) return nullptr;
    // The thread is created on demand by the first Add, and joinable() keeps later ones from
    // starting a second.
    if (threadEnabled_ && !thread_.joinable()) Start();
    UIAnimation* added = animation.get();
    added->serial = ++nextSerial_;
    animations_.push_back(std::move(animation));
    // The thread waits on wake_ only when the list is empty, so only the change from none to one
    // needs a signal.
    if (animations_.size() == 1) Wake();
    return added;
}

UIAnimation* UIWindowAnimator::AddOrMerge(std::unique_ptr<UIAnimation> animation,
                                          const std::function<bool(UIAnimation&)>& merge) {
    // Held from the search to the Add, so no other thread can insert a matching animation in
    // between. Add locks again, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto& listed : animations_)
        if (merge(*listed)) return listed.get();
    return Add(std::move(animation));
}

UIAnimation* UIWindowAnimator::AddIfIdle(std::unique_ptr<UIAnimation> animation,
                                         UIAnimation** existing) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!animations_.empty()) {
        if (existing) *existing = animations_.front().get();
        return nullptr;
    }
    return Add(std::move(animation));
}

void UIWindowAnimator::Remove(const UIAnimation* animation) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    animations_.remove_if(
        [animation](const std::unique_ptr<UIAnimation>& a) { return a.get() == animation; });
}

void UIWindowAnimator::RemoveIf(const std::function<bool(UIAnimation&)>& test) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The test runs under lock_ and may free what userData points to; the animation itself is
    // destroyed once the test returns true.
    animations_.remove_if([&test](const std::unique_ptr<UIAnimation>& a) { return test(*a); });
}

bool UIWindowAnimator::Has(const UIAnimation* animation) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return std::any_of(
        animations_.begin(), animations_.end(),
        [animation](const std::unique_ptr<UIAnimation>& a) { return a.get() == animation; });
}

UIAnimation* UIWindowAnimator::First() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return animations_.empty() ? nullptr : animations_.front().get();
}

size_t UIWindowAnimator::Count() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return animations_.size();
}

bool UIWindowAnimator::Running() const {
    // Does not wait: a lock held by another thread, for instance during a step, counts as running.
    std::unique_lock<std::recursive_mutex> guard(lock_, std::try_to_lock);
    return !guard.owns_lock() || !animations_.empty();
}

void UIWindowAnimator::Step() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // One reading serves the whole step, so all its animations are measured at the same moment.
    bigtime_t now = Now();
    // Callbacks may add or remove animations (closing a layer removes its own), so the
    // step walks a snapshot and looks each one up before calling it. An animation added
    // during the step may get the memory of one removed before it: the serial tells them
    // apart, and the new one waits for the next step.
    std::vector<std::pair<UIAnimation*, uint64_t>> due;
    for (auto& a : animations_)
        if (now >= a->start) due.emplace_back(a.get(), a->serial);
    for (auto [a, serial] : due) {
        // Has must come first, as it compares only addresses; reading the serial of a removed
        // animation would touch freed memory.
        if (!Has(a) || a->serial != serial) continue;
        bool finished = a->end != 0 && now >= a->end;
        // The last call gets exactly the full duration: with start 1000, end 1500 and now 1620,
        // elapsed is 500, not 620.
        bigtime_t elapsed = finished ? a->end - a->start : now - a->start;
        bool keep = a->function ? a->function(elapsed)
                                : (a->callback ? a->callback(a->userData, elapsed) : false);
        if (finished || !keep) Remove(a);
    }
}

void UIWindowAnimator::Clear(const std::function<void(UIAnimation&)>& dispose) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Gives the owner a chance to free userData while the animations still exist.
    if (dispose)
        for (auto& a : animations_) dispose(*a);
    animations_.clear();
}

void UIWindowAnimator::Start() {
    // Reset before the thread exists; a flag left over from an earlier Stop would end the new loop
    // at once.
    stop_.store(false);
    thread_ = std::thread([this] { ThreadMain(); });
}

void UIWindowAnimator::Wake() {
    std::lock_guard<std::mutex> wakeGuard(wakeLock_);
    wakeSignalled_ = true;
    wake_.notify_one();
}

void UIWindowAnimator::Stop() {
    // Only the first call wakes the thread, which may be idle and would otherwise not notice the
    // flag.
    if (stop_.exchange(true)) return;
    Wake();
}

void UIWindowAnimator::StopAndJoin() {
    Stop();
    // A thread cannot join itself. When called from the animation thread, this only sets the flag,
    // and the loop ends at its next check.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void UIWindowAnimator::ThreadMain() {
    bigtime_t next = -1;
    while (!stop_.load()) {
        bool idle;
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            idle = animations_.empty();
        }
        if (idle) {
            std::unique_lock<std::mutex> wakeGuard(wakeLock_);
            // lock_ is already released, so Add can proceed. An animation added just before this
            // wait has set wakeSignalled_, and the wait returns at once.
            wake_.wait(wakeGuard, [this] { return wakeSignalled_; });
            wakeSignalled_ = false;
            next = SystemTimeMicroseconds();
        } else if (next == -1) {
            next = SystemTimeMicroseconds();
        }
        // Stop also ends the wait above, so the flag is checked again before stepping.
        if (stop_.load()) break;
        // Called without lock_, which leaves the step free to take other locks first. False ends
        // the thread.
        if (!step_()) break;
        next += kPeriod;
        bigtime_t now = SystemTimeMicroseconds();
        // If the next step was due at 10000 and it is already 12500, it moves to 13500, so missed
        // periods are skipped.
        if (now >= next) next = now + 1000;  // a late step does not try to catch up
        SleepUntilMicroseconds(next);
    }
}
