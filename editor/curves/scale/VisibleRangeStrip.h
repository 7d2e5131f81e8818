#pragma once
// VisibleRangeStrip: the zoom strip under a spectrum editor, the row just below its frame,
// working on the editor's own visible part [low, high] of the full axis (fractions 0..1).
// The ends are dragged or double-clicked out to the axis' ends, a click beside the visible
// part pages by its width, a drag between the ends moves it (a double click there shows
// everything), and the wheel zooms (Ctrl) or scrolls. Paging and the wheel animate on the
// window's animation service: each step moves both ends a fifth of the way to their
// targets and snaps them on within the snap distance, so the animation lands exactly and
// stops. The editor keeps the range, the targets and the running flag as its own members;
// the strip is bound to them and owns the animation record, which it removes when stopped.

#include <cstdint>
#include <functional>

#include "base/geometry/PPoint.h"

class UIElement;
struct UIAnimation;

class VisibleRangeStrip {
public:
    // The editor's members the strip works on.
    struct Slots {
        float& low;
        float& high;
        float& targetLow;
        float& targetHigh;
        float& snapDistance;
        bool& animating;
    };

    VisibleRangeStrip(UIElement& owner, Slots slots);
    ~VisibleRangeStrip();
    VisibleRangeStrip(const VisibleRangeStrip&) = delete;
    VisibleRangeStrip& operator=(const VisibleRangeStrip&) = delete;

    // The pixel columns of the visible ends in the owner's frame, and whether x is within
    // grabbing distance of either.
    float LowEndX() const;
    float HighEndX() const;
    bool NearAnEnd(float x) const;

    // Shows the whole axis at once, stopping a running animation.
    void Reset();
    // A left press at the point of the strip: drags or double-clicks an end or the body,
    // or pages beside the visible part. Drags follow the pointer until the button is let go.
    void LeftPress(PPoint where, int clicks);
    // The wheel over the strip: with Ctrl zoom about the centre (in by 2 upwards, out by 2
    // downwards), else scroll by half the width; animated.
    void Wheel(float delta, int modifiers);

    // Stops the animation where it is (the hand or the owner's going takes over).
    void Stop();
    // One animation step; false once both ends sit on their targets.
    bool Step(int64_t elapsed);

private:
    void Page(int direction);
    // Targets moved by the shift, the width kept inside 0..1.
    void ShiftTargets(float baseLow, float baseHigh, float shift);
    void Start();

    UIElement& owner_;
    Slots s_;
    UIAnimation* animation_ = nullptr;
    std::function<bool(int64_t)> step_;
};
