#pragma once
// UIProgressBar: a horizontal bar showing a fraction: a shaded box in the button background
// colour with the same box drawn over it in the bar colour up to that fraction of its width.

#include <cstdint>

#include "ui/core/element/UIElement.h"

class UIProgressBar : public UIElement {
public:
    explicit UIProgressBar(uint32_t colour);
    ~UIProgressBar() override = default;

    // Stored as given: above 1 shows a full bar, below 0 an empty one.
    void SetProgress(float fraction);
    float Progress() const { return progress_; }
    int32_t CornerRadius() const { return cornerRadius_; }

    void ComputeOwnSize() override;
    void Render(PBufferWindow* buffer) override;

private:
    float progress_ = 0;
    int32_t cornerRadius_ = 3;
    uint32_t colour_;
};
