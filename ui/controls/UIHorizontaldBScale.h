#pragma once
// UIHorizontaldBScale: the passive decibel ruler under a level meter and volume slider. From
// the minimum it steps 3 dB at a time: every second step a long tick and its label ("-6",
// "0", "+6"), between them a short tick. The left end reads "-∞" (the slider's bottom is
// silence, whatever the minimum) and the right end "+12 dB"; both ends have a long tick.
// Labels are centred on their ticks, under them; on a scale too narrow for all of them,
// only every second (third, ...) label counted from 0 dB is shown, the fewest left out
// that keep them from touching each other and the ends, so that they stay evenly spaced.
// The element is two margins wider than the scale, or more where the end's " dB" needs it.
//
// Threads: built and drawn on the window's threads with the window lock held.

#include <memory>
#include <vector>

#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"

class PTextLayout;

class UIHorizontaldBScale : public UIElement {
public:
    // One mark of the ruler, in the element's own coordinates (x from the frame's left).
    struct Mark {
        float x;
        bool longTick;
        PString label;    // empty for a short tick
        float labelLeft;  // where the label starts
    };
    static constexpr const char* kBottomLabel = "-∞";
    static constexpr const char* kTopLabel = "+12 dB";

    UIHorizontaldBScale(float minimumDB, float maximumDB, float width, float margin,
                        float pixelsPerDB);
    ~UIHorizontaldBScale() override;

    // The marks: the left end, the steps from left to right, the right end.
    std::vector<Mark> Marks();

    void Render(PBufferWindow* buffer) override;
    void ComputeOwnSize() override;

private:
    PTextLayout& Labels();
    float LabelWidth(const char* text);

    float minimumDB_;
    float maximumDB_;
    float width_;
    float margin_;
    float pixelsPerDB_;
    std::unique_ptr<PTextLayout> labels_;
};
