#pragma once
// UIButtonGroup: shows its child buttons as one joined row of segments (square inner
// corners, a thin line between neighbours) that wraps onto further rows when it does not
// fit, and makes the buttons a radio group or a set of independent toggles. The group sets
// its buttons up itself each time its limits are computed, so buttons are added as plain
// children and read back through their states.

#include <cstdint>

#include "ui/core/element/UIElement.h"

class UIButton;

// Bits of the layout flags.
enum UIButtonGroupLayout : uint32_t {
    // Bits 0-1: wrapping, and what the minimum width is.
    UI_BUTTONS_ONE_ROW = 0,             // one row; at least the sum of the buttons' widths
    UI_BUTTONS_WRAP_HALF_WIDTH = 1,     // wraps; at least half that sum
    UI_BUTTONS_WRAP_WIDEST_BUTTON = 2,  // wraps; at least the widest button
    UI_BUTTONS_WRAP_KEEP_MINIMUM = 3,   // wraps; the group's own minimum
    UI_BUTTONS_WRAP_MASK = 3,
    UI_BUTTONS_TEXT_ONLY = 4,   // segments without a box, text coloured by state
    UI_BUTTONS_SMALL_FONT = 8,  // the small system font on line-high segments
};

constexpr int32_t UI_BUTTON_GROUP = 106;

class UIButtonGroup : public UIElement {
public:
    // radioAcrossGroups: radio buttons that also switch off those of neighbouring groups in
    // the same parent. resetTextColor: a radio button switched off by another returns to
    // its theme text colour. width: the row width used before the group is laid out.
    UIButtonGroup(uint32_t layoutFlags, bool radio, bool radioAcrossGroups, int32_t hSpacing,
                  int32_t vSpacing, float width, bool resetTextColor, bool keepExtraWidth);
    ~UIButtonGroup() override = default;

    // Every child, then the group.
    virtual void SetEnabled(bool enabled);

    float ContentHeight() const { return contentHeight_; }
    uint32_t LayoutFlags() const { return layoutFlags_; }

    void ComputeLimits() override;
    bool LayoutChildren(float w, float h) override;

private:
    void ConfigureButton(UIButton* button, int index, int count);

    uint32_t layoutFlags_;
    bool radio_;
    bool radioAcrossGroups_;
    int32_t hSpacing_;
    int32_t vSpacing_;
    float width_;
    float contentHeight_ = 0;
    bool resetTextColor_;
    bool keepExtraWidth_;
};
