// The Audio settings tab (standalone program only): its rows and the test tone's button.

#include "editor/main/AudioTab.h"

#include "app/AudioDeviceManager.h"
#include "base/messaging/PMessage.h"
#include "editor/main/AppDeviceSettings.h"
#include "editor/main/AudioMIDIMenus.h"
#include "editor/main/AudioOutputMenus.h"
#include "editor/main/SettingsPanelFrame.h"
#include "ui/core/input/InputState.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

const char* const kApiHelp = "Select audio API. JACK is recommended\nfor minimum latency.";
const char* const kRateHelp =
    "Select audio sample rate.\nNote that not all sample rates may\nbe supported by the audio "
    "hardware.";
const char* const kBufferHelp =
    "Select audio buffer size expressed in milliseconds.\nThis is the latency requested from "
    "the audio hardware.\nThe actual latency may be different.\nNote that too low buffer sizes "
    "may sound bad,\nin this case increase the buffer size.\nDo not select less than 30 msec "
    "for SDL Audio.";

// A menu field of the Audio panel: its label in the panel's label column, "Select" until
// an entry is ticked, one entry ticked at a time, and a fixed height.
UIMenuField* AudioMenuField(const char* label, float labelWidth, float maxWidth, const char* help,
                            UIMenuField::SelectionHandler handler) {
    auto* field = new UIMenuField(label, "Select", labelWidth, new UIPopUp(), UI_MENU_FIELD_CHOOSER,
                                  std::move(handler));
    field->SetLimits(10, maxWidth, 10, 50, 0, 0);
    // A panel taller than its rows gives the spare height to the spacer at its end.
    field->FixHeightToPreferred();
    field->SetHelpText(help);
    return field;
}

// The output the manager runs (or tried last), named as the API menu's entries are: the
// stored name may be empty (first start) or one the manager maps to another output.
// "Audio Disabled" without a manager; before any selection no entry matches.
PString RunningApiName(const AudioDeviceManager* audio) {
    PString api = "Audio Disabled";
    PString device;
    if (audio != nullptr) audio->GetCurrentSelection(api, device);
    return api;
}

}  // namespace

UIElement* AudioTab::Build() {
    UIBackground* panel = SettingsPanelFrame();
    AudioPanelControls& c = controls_;
    AppDeviceSettings settings(app_);
    AudioDeviceManager* audio = c.audio;
    const float labelWidth = SettingsLabelWidth("Requested Buffer Size:");
    const PString running = RunningApiName(audio);

    c.api = AudioMenuField("Audio API:", labelWidth, 1000, kApiHelp,
                           [this](UIMenuField*, UIMenuItem* item) {
                               // The keys held as the entry is chosen.
                               OnAudioAPIChosen(item, static_cast<int32_t>(GetModifierKeys()));
                           });
    c.api->SetName("SHostAPI");
    UIPopUp* apis = c.api->GetMenu();
    {
        PMessage disabled(kWhatAudioAPI);
        disabled.AddInt32("ID", kAudioApiDisabled);
        disabled.AddString("Name", "Audio Disabled");
        apis->AddItem(new UIMenuItem("Audio Disabled", &disabled))
            ->SetMarked(running == "Audio Disabled");
    }
    int32_t apiIndex = kAudioApiDisabled;
    const int32_t apiCount = audio != nullptr ? audio->GetApiCount() : 0;
    for (int32_t i = 0; i < apiCount; ++i) {
        if (audio->GetDeviceCount(i) <= 0) continue;
        const char* name = audio->GetApiName(i);
        PMessage entry(kWhatAudioAPI);
        entry.AddInt32("ID", i);
        entry.AddString("Name", name);
        const bool ticked = running == name;
        apis->AddItem(new UIMenuItem(name, &entry))->SetMarked(ticked);
        if (ticked) apiIndex = i;
    }
    TickFirstWhenNone(c.api);
    panel->AddChild(c.api);

    c.device =
        AudioMenuField("Audio Device:", labelWidth, 2000, "Select audio device.",
                       [this](UIMenuField*, UIMenuItem* item) { OnAudioDeviceChosen(item); });
    ListAudioDevices(c, settings, apiIndex, false);
    panel->AddChild(c.device);

    c.channels =
        AudioMenuField("JACK Channels:", labelWidth, 2000, "Select JACK channels to use.",
                       [this](UIMenuField*, UIMenuItem* item) { OnASIOChannelsChosen(item); });
    RebuildChannelMenu(c, settings);
    panel->AddChild(c.channels);

    c.sampleRate =
        AudioMenuField("Sample Rate:", labelWidth, 2000, kRateHelp,
                       [this](UIMenuField*, UIMenuItem* item) { OnSampleRateChosen(item); });
    c.bufferSize =
        AudioMenuField("Preferred Buffer Size:", labelWidth, 2000, kBufferHelp,
                       [this](UIMenuField*, UIMenuItem* item) { OnBufferSizeChosen(item); });
    c.actualBuffer = UIString::UIStringPlain("", true);
    RebuildRateAndBufferMenus(c, settings, true);
    c.sampleRate->SetEnabled(apiIndex != kAudioApiDisabled);
    c.bufferSize->SetEnabled(apiIndex != kAudioApiDisabled && !IsSharedModeApi(running));
    panel->AddChild(c.sampleRate);
    panel->AddChild(c.bufferSize);
    auto* actual = SettingsRow("Actual Buffer Size:", labelWidth, c.actualBuffer);
    actual->FixHeightToPreferred();
    panel->AddChild(actual);

    c.testButton =
        UIButton::UIButtonWithHandler("Test Audio (440 Hz Sine Wave @ -6 dB)",
                                      [this](UIButton* button) { TestToneClicked(button); });
    c.testButton->SetButtonFlags(kButtonToggle);
    c.testButton->SetLimits(150, 64000, 10, 50, 0, 0);
    c.testButton->FixHeightToPreferred();
    c.testButton->SetHelpText("440Hz sine wave is sent to the audio interface.");
    c.testButton->SetEnabled(apiIndex != kAudioApiDisabled);
    // Under the menus' boxes, with an empty label column.
    auto* test = SettingsRow("", labelWidth, c.testButton);
    test->FixHeightToPreferred();
    panel->AddChild(test);

    EndSettingsPanel(panel);
    return panel;
}

void AudioTab::TestToneClicked(UIButton* button) {
    AudioPanelControls& c = controls_;
    const bool on = button->GetState() != 0;
    ++c.toneRun;
    if (c.testTone != nullptr) c.testTone->store(on);
    if (!on || Window() == nullptr) return;
    // The tone ends by itself on the window's clock, unless it was switched off (or on
    // again) meanwhile; the editor may be gone by then.
    const uint32_t run = c.toneRun;
    Window()->AddAnimation(0, [this, reach = editor_.Reach(), run](bigtime_t elapsed) {
        bool more = false;
        reach([&] {
            AudioPanelControls& controls = controls_;
            if (controls.toneRun != run) return;
            more = elapsed < kTestToneMicroseconds;
            if (more) return;
            if (controls.testTone != nullptr) controls.testTone->store(false);
            if (controls.testButton != nullptr) controls.testButton->SetState(0);
        });
        return more;
    });
}
