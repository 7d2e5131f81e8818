// The editor's operations that the owner, the message handlers and the screens call by
// name, each handed to the part of the editor that does the work.

#include "editor/main/ControllersPage.h"
#include "editor/main/GenerationPanel.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/PresetBrowser.h"
#include "editor/main/PresetFiling.h"
#include "editor/main/PresetProperties.h"
#include "editor/main/StatusLine.h"
#include "editor/main/UserInterfaceTab.h"
#include "editor/main/VoicingPanel.h"
#include "editor/main/WelcomePanel.h"

Sound* OrvexEditor::ExecutePostLoadModifications(Sound* sound) {
    return record_.ExecutePostLoadModifications(sound);
}

void OrvexEditor::SetCurrentPreset(SynthPreset* preset, bool select) {
    record_.SetCurrentPreset(preset, select);
}

void OrvexEditor::OnPresetListEvent(Publisher* list, uint32_t bits, void* data, int32_t index) {
    filing_->OnPresetListEvent(list, bits, data, index);
}

int32_t OrvexEditor::DeletePresetClicked(SynthPreset* preset) {
    return filing_->DeletePresetClicked(preset);
}

void OrvexEditor::SaveAsNewPresetClicked(UIButton* button) {
    filing_->SaveAsNewPresetClicked(button);
}

void OrvexEditor::SavePresetClicked(UIButton* button) {
    filing_->SavePresetClicked(button);
}

void OrvexEditor::ShowSaveResult(int32_t result, UIElement* anchor, layer_id layer) {
    filing_->ShowSaveResult(result, anchor, layer);
}

int32_t OrvexEditor::SavePresetAsNew(const PString& folder, Sound* sound) {
    return filing_->SavePresetAsNew(folder, sound);
}

int32_t OrvexEditor::OverwritePreset(SynthPreset* entry, Sound* sound) {
    return filing_->OverwritePreset(entry, sound);
}

void OrvexEditor::UpdateControllerList() {
    controllers_->Update();
}

void OrvexEditor::AddControllerParameterRows(const TList<MIDIParameter*>& parameters,
                                             ControllerRows& rows) {
    controllers_->AddControllerParameterRows(parameters, rows);
}

void OrvexEditor::AddControllerCCRow(const MIDICCAndParameter& item, ControllerRows& rows) {
    controllers_->AddControllerCCRow(item, rows);
}

void OrvexEditor::AddControllerRow(UIElement* container, MIDIParameter& parameter,
                                   const MIDIControllerInfo& assignment) {
    controllers_->AddControllerRow(container, parameter, assignment);
}

void OrvexEditor::RemoveControllerAssignment(MIDIParameter& parameter, uint32_t key) {
    controllers_->RemoveControllerAssignment(parameter, key);
}

void OrvexEditor::OpenReplaceControllerMenu(UIURLString* header, std::shared_ptr<uint16_t> key) {
    controllers_->OpenReplaceControllerMenu(header, std::move(key));
}

void OrvexEditor::RefreshThemeColorList() {
    userInterface_->RefreshThemeColorList();
}

void OrvexEditor::ShowPresetDialog(Publisher* list, uint32_t bits, void* data, int32_t index) {
    browser_->ShowPresetDialog(list, bits, data, index);
}

void OrvexEditor::ApplyPresetFilter() {
    browser_->ApplyPresetFilter();
}

void OrvexEditor::RefilterPresets() {
    browser_->RefilterPresets();
}

void OrvexEditor::SelectPresetAttributes() {
    browser_->SelectPresetAttributes();
}

void OrvexEditor::AddPresetRows(const TList<SynthPreset*>& presets) {
    browser_->AddPresetRows(presets);
}

void OrvexEditor::ShowBrowserOptions(UIElement* anchor) {
    browser_->ShowBrowserOptions(anchor);
}

void OrvexEditor::OpenPresetPanel(UIButton* source) {
    presetPanel_->Open(source);
}

void OrvexEditor::RefreshPresetPanel() {
    presetPanel_->Refresh();
}

void OrvexEditor::OpenVoicingPanel(UIElement* source) {
    voicing_->Open(source);
}

void OrvexEditor::OpenPresetGenerationPanel(UIButton* opener) {
    generation_->Open(opener);
}

void OrvexEditor::GenerateRandomPreset() {
    generation_->GenerateRandomPreset();
}

void OrvexEditor::Refresh() {
    statusLine_->RefreshWindow(true);
}

void OrvexEditor::RefreshStatus() {
    statusLine_->RefreshWindow(false);
}

bool OrvexEditor::UpdateInfo() {
    welcome_->OpenWhenClear();
    return statusLine_->UpdateInfo(welcome_->Waiting());
}
