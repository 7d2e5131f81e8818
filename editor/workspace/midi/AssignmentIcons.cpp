/*
 * Turns a standard icon toggle button into the remove button by replacing its images and its
 * button flags.
 */
#include "editor/workspace/midi/AssignmentIcons.h"

#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/widgets/UIButton.h"

UIButton* CreateAssignmentRemoveButton(const char* help) {
    UIButton* button = CreateIconToggleButton(kAssignmentRemoveIcon, ModuleIconColor(), help);
    // The same icon is fetched twice, first in the module colour and then in the pressed colour.
    button->SetImages(
        const_cast<PBufferWindow*>(GetIcon(kAssignmentRemoveIcon, ModuleIconColor(), 0, 0)),
        const_cast<PBufferWindow*>(GetIcon(kAssignmentRemoveIcon, kAssignmentRemoveOnColour, 0, 0)),
        nullptr);
    button->SetButtonFlags(kButtonPush);
    return button;
}
