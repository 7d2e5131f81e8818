#pragma once
// UIWindowResizer: the corner square of a scroll group in offset mode, where the bars
// meet: it shows the window size grip on the group's corner colour and hands its presses
// to the group, which resizes the window. Its size is fixed by layout rules to the bars'
// thicknesses.

#include "ui/core/element/UIElement.h"

class UIScrollGroup;

class UIWindowResizer : public UIElement {
public:
    explicit UIWindowResizer(UIScrollGroup* group);

    UIScrollGroup* Group() const { return group_; }

    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void Render(PBufferWindow* buffer) override;

private:
    UIScrollGroup* group_;
};
