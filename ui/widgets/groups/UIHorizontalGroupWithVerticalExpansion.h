#pragma once
// UIHorizontalGroupWithVerticalExpansion: a flow group. Children go left to right and wrap
// into further lines when the width runs out; the group's height is what the lines need.
// In pair mode children 1 and 2, 3 and 4 ... always share a line (a label and its control).

#include <cstdint>

#include "ui/core/element/UIElement.h"

class UIHorizontalGroupWithVerticalExpansion : public UIElement {
public:
    static constexpr int32_t kGroupType = 107;
    enum Options : int32_t { kKeepPairs = 0x1 };

    // The preferred width counts on a first limit computation and serves as the wrapping
    // width while the group is narrower than 10 pixels.
    UIHorizontalGroupWithVerticalExpansion(float preferredWidth, int32_t options);

    bool LayoutChildren(float w, float h) override;
    void ComputeLimits() override;

private:
    // Children that take part: hidden ones with UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN do not.
    bool Skipped(const UIElement* child) const;

    float preferredWidth_;
    int32_t options_;
};
