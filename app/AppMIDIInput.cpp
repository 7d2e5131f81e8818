// The application's MIDI input: the device named in the settings and the hook that hands
// its messages to the engine.

#include <string>

#include "app/MIDIDeviceManager.h"
#include "app/OrvexApp.h"
#include "base/files/DebugLog.h"
#include "platform/Folders.h"

void OrvexApp::OpenMIDIInput() {
    midi_ = MIDIDeviceManager::Instance();
    // Stands in for the MIDI settings panel, which this build has not got.
    std::string chosen = platform::GetEnvironment("VORL_MIDI_INPUT");
    if (!chosen.empty()) midiIn_ = chosen.c_str();
    // Without a settings panel to pick one, a first start plays from the first keyboard
    // found rather than from nothing.
    if (midiIn_.IsEmpty()) midiIn_ = FirstKeyboardInput();
    if (midi_->OpenInput(midiIn_.String()) != 0) {
        startupMessages_ +=
            PString::Format("Could not set MIDI input device '%s'\n", midiIn_.String());
    }
}

// The first input that is not ALSA's pass-through port, which no keyboard plays into.
PString OrvexApp::FirstKeyboardInput() {
    TObjectList<MIDIDevice*> inputs(true);
    midi_->ListInputs(inputs);
    for (int32_t i = 0; i < inputs.CountItems(); ++i) {
        const PString& name = inputs.ItemAt(i)->name;
        if (std::string(name.String()).find("Through") == std::string::npos) return name;
    }
    return PString();
}

void OrvexApp::InstallMIDIHook() {
    midi_->SetInputHook(&OrvexApp::MIDIInputHook, engine_);
    midi_->SetJackHooks(&OrvexApp::MIDISoundHook, &OrvexApp::MIDIFollowHook);
}

void OrvexApp::RemoveMIDIHook() {
    if (midi_ != nullptr) midi_->ClearInputHook();
}

void OrvexApp::DeleteMIDIInput() {
    delete midi_;
    midi_ = nullptr;
}

void OrvexApp::ReportMIDIInputs() {
    TObjectList<MIDIDevice*> inputs(true);
    midi_->ListInputs(inputs);
    if (inputs.CountItems() == 0) {
        DebugLog(0, nullptr, 0, "MIDI inputs: none found");
        return;
    }
    DebugLog(0, nullptr, 0, "MIDI inputs found: %d (VORL_MIDI_INPUT chooses one by name)",
             static_cast<int>(inputs.CountItems()));
    for (int32_t i = 0; i < inputs.CountItems(); ++i) {
        const PString& name = inputs.ItemAt(i)->name;
        bool open = midi_->IsInputOpen() && name == midiIn_;
        DebugLog(0, nullptr, 0, "  '%s'%s", name.String(), open ? " (open)" : "");
    }
}
