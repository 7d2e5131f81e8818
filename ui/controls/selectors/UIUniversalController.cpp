/*
 * Keeps the control in a horizontal row and hides the label while fewer than 10 pixels remain
 * beside it, showing it again once there is room.
 */
#include "ui/controls/selectors/UIUniversalController.h"

#include "ui/widgets/UIString.h"

bool UIUniversalController::PlaceLabel(float beside) {
    const bool fits = beside >= 10;
    if (fits && GroupType() != UI_HORIZONTAL) SetGroupType(UI_HORIZONTAL);
    UIString* label = LabelElement();
    // Nothing to do without a label, or when it is already shown or hidden as wanted.
    if (label == nullptr || label->IsHiddenWithin(this) != fits) return false;
    label->SetFlags(label->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    if (fits) {
        label->Show();
    } else {
        label->Hide();
    }
    return true;
}
