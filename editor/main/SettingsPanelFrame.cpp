/*
 * Puts together the parts a settings panel is made of. A builder starts with the frame, adds rows
 * that share one label width, and ends with the spacer.
 */
#include "editor/main/SettingsPanelFrame.h"

#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UILabelGroup.h"

UIBackground* SettingsPanelFrame() {
    auto* panel = new UIBackground(kSettingsPanelBackground, 0);
    panel->SetResizeGrip(true);
    // Adds to the flags the background already has instead of replacing them.
    panel->SetFlags(panel->Flags() | UI_REQUIRES_MOUSE_DOWN_EVENTS);
    panel->SetGroupType(UI_VERTICAL);
    panel->SetMargins(20, 20, 20, 20);
    panel->SetSpacing(6);
    return panel;
}

void EndSettingsPanel(UIElement* panel) {
    // Has no upper height limit, so it takes the spare space; it must be added after the last row.
    panel->AddChild(UIElement::UIElementLimits(0, 1, 1, 1, UI_UNBOUNDED, 0, 0));
}

float SettingsLabelWidth(const char* sample) {
    PFontEngine* fonts = PFontEngine::Instance();
    return fonts != nullptr ? static_cast<float>(fonts->StringWidth(sample)) + 10 : 200;
}

UILabelGroup* SettingsRow(const char* label, float labelWidth, UIElement* control) {
    // Its text where the menu fields of the other rows draw their captions.
    return new UILabelGroup(label, labelWidth, control, UI_LABEL_AS_FIELD_CAPTION, nullptr,
                            kSettingsLabelColour);
}
