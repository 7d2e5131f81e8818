// Window animations: the list, its lock and the thread that steps it.
#include <algorithm>
#include <vector>

#include "base/threads/SystemTime.h"
#include "ui/core/window/UIWindowBase.h"

void UIWindowBase::SetClock(std::function<bigtime_t()> clock) {
    clock_ = std::move(clock);
}

bigtime_t UIWindowBase::Now() const {
    return clock_ ? clock_() : SystemTimeMicroseconds();
}

UIAnimation* UIWindowBase::AppendAnimation(std::unique_ptr<UIAnimation> animation) {
    if (quit_.load())
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    if (animationThreadEnabled_ && !animationThread_.joinable())
        StartAnimationThread();
    UIAnimation* added = animation.get();
    animations_.push_back(std::move(animation));
    if (animations_.size() == 1) {
        std::lock_guard<std::mutex> wakeGuard(wakeLock_);
        wakeSignalled_ = true;
        wake_.notify_one();
    }
    return added;
}

UIAnimation* UIWindowBase::AddAnimation(bigtime_t duration, std::function<bool(bigtime_t)> fn) {
    return AddAnimationAt(Now(), duration, std::move(fn));
}

UIAnimation* UIWindowBase::AddAnimationAt(bigtime_t start, bigtime_t duration, std::function<bool(bigtime_t)> fn) {
    auto a = std::make_unique<UIAnimation>();
    a->function = std::move(fn);
    a->start = start;
    a->end = duration == 0 ? 0 : start + duration;
    return AppendAnimation(std::move(a));
}

UIAnimation* UIWindowBase::AddAnimationCallback(UIAnimationCallback callback, bigtime_t duration, void* userData) {
    return AddAnimationCallbackAt(callback, Now(), duration, userData);
}

UIAnimation* UIWindowBase::AddAnimationCallbackAt(UIAnimationCallback callback, bigtime_t start, bigtime_t duration,
                                                  void* userData) {
    if (callback == LayerAnimationStep && userData) {
        std::lock_guard<std::recursive_mutex> guard(animationLock_);
        auto* request = static_cast<UILayerAnimation*>(userData);
        for (auto& a : animations_)
            if (a->callback == LayerAnimationStep && a->userData &&
                static_cast<UILayerAnimation*>(a->userData)->layer == request->layer && a->start <= start &&
                start < a->end && MergeLayerAnimation(a.get(), request, start, duration))
                return a.get();
    }
    auto a = std::make_unique<UIAnimation>();
    a->callback = callback;
    a->userData = userData;
    a->start = start;
    a->end = duration == 0 ? 0 : start + duration;
    return AppendAnimation(std::move(a));
}

UIAnimation* UIWindowBase::AddAnimationCallbackIfIdle(UIAnimationCallback callback, bigtime_t duration,
                                                      void* userData, UIAnimation** existing) {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    if (!animations_.empty()) {
        if (existing)
            *existing = animations_.front().get();
        return nullptr;
    }
    return AddAnimationCallback(callback, duration, userData);
}

void UIWindowBase::RemoveAnimation(UIAnimation* animation) {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    animations_.remove_if([animation](const std::unique_ptr<UIAnimation>& a) { return a.get() == animation; });
}

void UIWindowBase::RemoveAnimationsFor(const layer_info* layer) {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    animations_.remove_if([layer](const std::unique_ptr<UIAnimation>& a) {
        if (a->callback != LayerAnimationStep || !a->userData)
            return false;
        auto* record = static_cast<UILayerAnimation*>(a->userData);
        if (record->layer != layer)
            return false;
        delete record;
        return true;
    });
}

bool UIWindowBase::HasAnimation(const UIAnimation* animation) {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    return std::any_of(animations_.begin(), animations_.end(),
                       [animation](const std::unique_ptr<UIAnimation>& a) { return a.get() == animation; });
}

UIAnimation* UIWindowBase::FirstAnimation() {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    return animations_.empty() ? nullptr : animations_.front().get();
}

size_t UIWindowBase::CountAnimations() {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    return animations_.size();
}

bool UIWindowBase::AnimationsRunning() {
    std::unique_lock<std::recursive_mutex> guard(animationLock_, std::try_to_lock);
    return !guard.owns_lock() || !animations_.empty();
}

void UIWindowBase::RunAnimations() {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    bigtime_t now = Now();
    // Callbacks may add or remove animations (closing a layer removes its own), so the
    // step walks a snapshot and looks each one up before calling it.
    std::vector<UIAnimation*> due;
    for (auto& a : animations_)
        if (now >= a->start)
            due.push_back(a.get());
    for (UIAnimation* a : due) {
        if (!HasAnimation(a))
            continue;
        bool finished = a->end != 0 && now >= a->end;
        bigtime_t elapsed = finished ? a->end - a->start : now - a->start;
        bool keep = a->function ? a->function(elapsed) : (a->callback ? a->callback(a->userData, elapsed) : false);
        if (finished || !keep)
            RemoveAnimation(a);
    }
}

void UIWindowBase::FreeAnimations() {
    std::lock_guard<std::recursive_mutex> guard(animationLock_);
    for (auto& a : animations_)
        if (a->callback == LayerAnimationStep)
            delete static_cast<UILayerAnimation*>(a->userData);
    animations_.clear();
}

void UIWindowBase::StartAnimationThread() {
    stopAnimations_.store(false);
    animationThread_ = std::thread([this] { AnimationThreadMain(); });
}

void UIWindowBase::StopAnimationThread() {
    if (stopAnimations_.exchange(true))
        return;
    std::lock_guard<std::mutex> wakeGuard(wakeLock_);
    wakeSignalled_ = true;
    wake_.notify_one();
}

void UIWindowBase::AnimationThreadMain() {
    bigtime_t next = -1;
    while (!stopAnimations_.load()) {
        bool idle;
        {
            std::lock_guard<std::recursive_mutex> guard(animationLock_);
            idle = animations_.empty();
        }
        if (idle) {
            std::unique_lock<std::mutex> wakeGuard(wakeLock_);
            wake_.wait(wakeGuard, [this] { return wakeSignalled_; });
            wakeSignalled_ = false;
            next = SystemTimeMicroseconds();
        } else if (next == -1) {
            next = SystemTimeMicroseconds();
        }
        if (stopAnimations_.load())
            break;
        if (!LockWindow())
            break;
        RunAnimations();
        UnlockWindow();
        next += kAnimationPeriod;
        bigtime_t now = SystemTimeMicroseconds();
        if (now >= next)
            next = now + 1000;  // a late step does not try to catch up
        SleepUntilMicroseconds(next);
    }
}
