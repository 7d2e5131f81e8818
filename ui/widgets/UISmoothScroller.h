#pragma once
// UISmoothScroller: a velocity that a window animation spends frame by frame, so that wheel
// steps and arrow presses glide instead of jumping. The owner's step function calls Step
// first and moves its content by the velocity when Step says to go on.

#include <cstdint>
#include <functional>

class UIWindowBase;
struct UIAnimation;

struct UISmoothScroller {
    static constexpr float kImpulse = 4;
    static constexpr float kMaxVelocity = 50;
    // Wheel events closer together than this add no impulse.
    static constexpr int64_t kImpulseSpacing = 12000;

    UIAnimation* animation = nullptr;
    UIWindowBase* window = nullptr;
    int32_t mode = 0;    // 0 coast, 1 accelerate backwards, 2 accelerate forwards
    float velocity = 0;  // pixels per frame; negative scrolls towards the start
    float remainder = 0;
    int64_t lastImpulse = 0;

    // A positive delta pushes towards the start. Starts the animation when none runs.
    void AddImpulse(float delta, UIWindowBase* window, std::function<bool(int64_t)> step);
    void SetMode(int32_t mode, UIWindowBase* window, std::function<bool(int64_t)> step);
    // One frame; false when finished (the animation handle is then already cleared).
    bool Step();
    // Clears everything but the time of the last impulse.
    void Reset();
    // Removes a running animation, then Reset.
    void Stop();

private:
    void Start(UIWindowBase* window, std::function<bool(int64_t)> step);
};
