/*
 * Makes the settings panel's frame, finishes it with EndSettingsPanel and returns it.
 */
#include "editor/main/OrvexEditor.h"
#include "editor/main/SettingsPanelFrame.h"
#include "ui/widgets/UIBackground.h"

UIElement* OrvexEditor::CreateUISettingsPanel() {
    UIBackground* panel = SettingsPanelFrame();
    EndSettingsPanel(panel);
    return panel;
}
