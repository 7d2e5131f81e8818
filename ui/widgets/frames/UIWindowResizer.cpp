/*
 * Acts as a thin front for its scroll group: presses go on unchanged to the group's MouseDown, and
 * the corner colour is read from the group at each draw.
 */
#include "ui/widgets/frames/UIWindowResizer.h"

#include "base/chunks/PBufferWindow.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/WidgetColors.h"
#include "ui/widgets/frames/UIScrollGroup.h"

UIWindowResizer::UIWindowResizer(UIScrollGroup* group)
    : UIElement(PRect(0, 0, 1, 1), nullptr,
                UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW | UI_STOP_MOUSE_DOWN_SEARCH, 1,
                UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      group_(group) {
    // The group's bars must exist by now, since their thicknesses are read once, here.
    AddLayoutRule(0x0D00, group->Scrollbar(1)->EffectiveThickness());
    AddLayoutRule(0x3200, group->Scrollbar(0)->EffectiveThickness());
}

void UIWindowResizer::MouseDown(PPoint point, int buttons, int clicks, int modifiers) {
    group_->MouseDown(point, buttons, clicks, modifiers);
}

void UIWindowResizer::Render(PBufferWindow* buffer) {
    const uint32_t colour = group_->CornerColor();
    buffer->FillRect(Frame(), 0, ResolveWidgetColor(colour, colour));
    DrawResizeGrip(buffer, Frame().RightBottom());
}
