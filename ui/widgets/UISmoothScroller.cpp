/*
 * Keeps a scroll velocity that impulses and held modes raise and that Step lowers again. Both
 * entry points change the state first and then start the window animation, unless a handle is
 * already held; in that case the new step function is dropped and the first one goes on. Coasting
 * loses 0.5 a frame, so an impulse of 4 reaches zero in the eighth Step, and the ninth clears the
 * handle and returns false.
 */
#include "ui/widgets/UISmoothScroller.h"

#include <algorithm>

#include "base/threads/SystemTime.h"
#include "ui/core/window/UIWindowBase.h"

void UISmoothScroller::Start(UIWindowBase* w, std::function<bool(int64_t)> step) {
    if (animation != nullptr || w == nullptr) return;
    window = w;
    animation = w->AddAnimation(0, std::move(step));
}

void UISmoothScroller::AddImpulse(float delta, UIWindowBase* w, std::function<bool(int64_t)> step) {
    const int64_t now = w != nullptr ? w->Now() : SystemTimeMicroseconds();
    if (now - lastImpulse < kImpulseSpacing) return;
    // Only accepted impulses move the time, so a steady stream of closely spaced events still gets
    // one through per interval.
    lastImpulse = now;
    if (delta > 0)
        velocity = std::max(velocity - kImpulse, -kMaxVelocity);
    else
        velocity = std::min(velocity + kImpulse, kMaxVelocity);
    Start(w, std::move(step));
}

void UISmoothScroller::SetMode(int32_t m, UIWindowBase* w, std::function<bool(int64_t)> step) {
    mode = m;
    Start(w, std::move(step));
}

bool UISmoothScroller::Step() {
    if (mode == 1) {
        velocity = std::max(velocity - 0.25f, -kMaxVelocity);
        return true;
    }
    if (mode == 2) {
        velocity = std::min(velocity + 0.25f, kMaxVelocity);
        return true;
    }
    if (velocity == 0) {
        animation = nullptr;
        return false;
    }
    const float before = velocity;
    velocity += before < 0 ? 0.5f : -0.5f;
    // A velocity of 0.25 would become -0.25 and creep backwards, so crossing zero ends the glide.
    if ((before < 0 && velocity > 0) || (before > 0 && velocity < 0)) {
        velocity = remainder = 0;
        animation = nullptr;
        return false;
    }
    return true;
}

void UISmoothScroller::Reset() {
    animation = nullptr;
    window = nullptr;
    mode = 0;
    velocity = remainder = 0;
}

void UISmoothScroller::Stop() {
    if (animation != nullptr && window != nullptr) window->RemoveAnimation(animation);
    Reset();
}
