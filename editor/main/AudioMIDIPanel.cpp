/*
 * Builds each panel from the shared settings frame alone: SettingsPanelFrame opens it and
 * EndSettingsPanel completes it before it is returned.
 */
#include "editor/main/OrvexEditor.h"
#include "editor/main/SettingsPanelFrame.h"
#include "ui/widgets/UIBackground.h"

UIElement* OrvexEditor::CreateAudioSettingsPanel() {
    UIBackground* panel = SettingsPanelFrame();
    EndSettingsPanel(panel);
    return panel;
}

UIElement* OrvexEditor::CreateMIDISettingsPanel() {
    UIBackground* panel = SettingsPanelFrame();
    EndSettingsPanel(panel);
    return panel;
}
