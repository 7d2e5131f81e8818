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

// Passes calls made on the editor to the object that does the work: the preset record, the preset
// filing or one of the screens. Results come back unchanged and nothing is stored here, so a
// change in behaviour belongs in the part that is called. The filing and the screens are reached
// through pointers with no null check, so they must exist before a call arrives. The two refresh
// methods share one status line method and differ by its flag, while UpdateInfo joins two screens.
Sound* OrvexEditor::ExecutePostLoadModifications(Sound* sound) {
    return record_.ExecutePostLoadModifications(sound);
}

// The record copies the preset's fields into its working preset and, with select true, also keeps
// the pointer, so a selected preset must outlive its selection. With select false the earlier
// selection is dropped; a null preset changes nothing.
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

// The list is emptied and refilled as a whole under the window lock, so one changed assignment
// costs a full rebuild.
void OrvexEditor::UpdateControllerList() {
    screens_.controllers->Update();
}

void OrvexEditor::AddControllerParameterRows(const TList<MIDIParameter*>& parameters,
                                             ControllerRows& rows) {
    screens_.controllers->AddControllerParameterRows(parameters, rows);
}

void OrvexEditor::AddControllerCCRow(const MIDICCAndParameter& item, ControllerRows& rows) {
    screens_.controllers->AddControllerCCRow(item, rows);
}

void OrvexEditor::AddControllerRow(UIElement* container, MIDIParameter& parameter,
                                   const MIDIControllerInfo& assignment) {
    screens_.controllers->AddControllerRow(container, parameter, assignment);
}

void OrvexEditor::RemoveControllerAssignment(MIDIParameter& parameter, uint32_t key) {
    screens_.controllers->RemoveControllerAssignment(parameter, key);
}

void OrvexEditor::OpenReplaceControllerMenu(UIURLString* header, std::shared_ptr<uint16_t> key) {
    // The key arrives by value and is moved on, which hands over this share of its ownership
    // without another reference count change; key is empty after this line.
    screens_.controllers->OpenReplaceControllerMenu(header, std::move(key));
}

void OrvexEditor::RefreshThemeColorList() {
    screens_.userInterface->RefreshThemeColorList();
}

void OrvexEditor::ShowPresetDialog(Publisher* list, uint32_t bits, void* data, int32_t index) {
    screens_.browser->ShowPresetDialog(list, bits, data, index);
}

void OrvexEditor::ApplyPresetFilter() {
    screens_.browser->ApplyPresetFilter();
}

void OrvexEditor::RefilterPresets() {
    screens_.browser->RefilterPresets();
}

void OrvexEditor::SelectPresetAttributes() {
    screens_.browser->SelectPresetAttributes();
}

void OrvexEditor::AddPresetRows(const TList<SynthPreset*>& presets) {
    screens_.browser->AddPresetRows(presets);
}

void OrvexEditor::ShowBrowserOptions(UIElement* anchor) {
    screens_.browser->ShowBrowserOptions(anchor);
}

void OrvexEditor::OpenPresetPanel(UIButton* source) {
    screens_.presetPanel->Open(source);
}

void OrvexEditor::RefreshPresetPanel() {
    screens_.presetPanel->Refresh();
}

void OrvexEditor::OpenVoicingPanel(UIElement* source) {
    screens_.voicing->Open(source);
}

void OrvexEditor::OpenPresetGenerationPanel(UIButton* opener) {
    screens_.generation->Open(opener);
}

void OrvexEditor::GenerateRandomPreset() {
    screens_.generation->GenerateRandomPreset();
}

// True asks for the full refresh, which also gives the workspace its sound again.
// AfterPresetLoaded in the record ends with this call, after it has cleared the workspace.
void OrvexEditor::Refresh() {
    screens_.statusLine->RefreshWindow(true);
}

// False leaves the workspace as it is, so this suits changes to the record or the controllers
// alone.
void OrvexEditor::RefreshStatus() {
    screens_.statusLine->RefreshWindow(false);
}

bool OrvexEditor::UpdateInfo() {
    // Comes first because it may change what Waiting answers, and the status line below needs the
    // answer from after this attempt.
    screens_.welcome->OpenWhenClear();
    return screens_.statusLine->UpdateInfo(screens_.welcome->Waiting());
}
