// The MIDI settings tab (standalone program only): the MIDI input's menu and choice.

#include "editor/main/MIDITab.h"

#include "app/MIDIDeviceManager.h"
#include "base/messaging/PMessage.h"
#include "editor/main/AppDeviceSettings.h"
#include "editor/main/AudioMIDIMenus.h"
#include "editor/main/SettingsPanelFrame.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

// Builds the tab's page: the input menu first, then the rescan button. Both fill the menu through
// FillMIDIInputMenu, so a rescan gives the same entries a fresh build would.
UIElement* MIDITab::Build() {
    UIBackground* panel = SettingsPanelFrame();
    MIDIPanelControls& c = controls_;
    c.midiInput =
        new UIMenuField("MIDI In:", "Select", -1, new UIPopUp(), UI_MENU_FIELD_CHOOSER,
                        [this](UIMenuField*, UIMenuItem* item) { OnMIDIInputChosen(item); });
    c.midiInput->SetName("SMidiIn");
    c.midiInput->SetLimits(10, 500, 10, 50, 0, 0);
    c.midiInput->FixHeightToPreferred();
    c.midiInput->SetHelpText("Select a MIDI input device.");
    FillMIDIInputMenu(c.midiInput, AppDeviceSettings(app_).Text("midiin"));
    panel->AddChild(c.midiInput);

    auto* rescan = UIButton::UIButtonWithHandler("Rescan MIDI Devices", [this](UIButton*) {
        // Only the list changes: no device is opened or closed.
        FillMIDIInputMenu(controls_.midiInput, AppDeviceSettings(app_).Text("midiin"));
    });
    rescan->SetHelpText("Check for newly attached or detached MIDI devices");
    // Minimum and maximum are both the preferred size, so the button does not stretch with the
    // panel.
    rescan->SetLimits(rescan->PrefW(), rescan->PrefW(), rescan->PrefH(), rescan->PrefH(), 0, 0);
    panel->AddChild(rescan);

    EndSettingsPanel(panel);
    return panel;
}

// The inputs are listed before the window is locked, so the lock is not held while the system is
// asked. Their number is returned on every path; with a null field, or a lock that fails, the menu
// simply stays as it was.
int32_t MIDITab::FillMIDIInputMenu(UIMenuField* field, const PString& currentName) {
    TObjectList<MIDIDevice*> devices;
    if (controls_.midi != nullptr) controls_.midi->ListInputs(devices);
    if (field == nullptr) return devices.CountItems();
    // Without a window there is nothing to lock, and the menu is filled directly.
    if (Window() != nullptr && !Window()->LockWindow()) return devices.CountItems();
    UIPopUp* menu = field->GetMenu();
    menu->RemoveAllItems();
    field->SetEnabled(FillMIDIInputEntries(menu, devices, currentName));
    field->UpdateCaption();
    if (Window() != nullptr) Window()->UnlockWindow();
    return devices.CountItems();
}

void MIDITab::OnMIDIInputChosen(UIMenuItem* item) {
    const PMessage* message = item != nullptr ? item->GetMessage() : nullptr;
    const char* name = nullptr;
    // An entry without a message, or whose message has no "Name", ends here, before the stored
    // setting or the open input is touched.
    if (message == nullptr || message->FindString("Name", &name) != 0) return;
    // The name is stored before the input is opened, so it stays the setting even when opening
    // fails or the program has no MIDI device manager.
    AppDeviceSettings(app_).SetText("midiin", name);
    MIDIDeviceManager* midi = controls_.midi;
    if (midi != nullptr && midi->OpenInput(name) != 0) {
        UIWindowBase::ShowErrorMessageString(
            Window(), PString::Format("Could not set MIDI Input Device:\n%s", name));
    }
}
