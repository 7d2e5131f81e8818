// The Audio tab's menu handlers: each writes the choice into the application's
// settings, asks the device manager to switch, and rebuilds the dependent menus from what
// the manager then reports, under the window lock.
//
// They run on the window's mouse worker, which holds the window lock while an element
// acts, so the switch holds it too: stopping the old output and letting the new one
// settle (0.4 s at least, more for a JACK restart) keeps the window from redrawing
// meanwhile. That is accepted: the user has just chosen and waits for the output anyway,
// and sound has threads of its own. On the one worker the manager's calls come one at a
// time and its lists do not change while the panel reads them; a background job would
// need the manager's calls serialised against each other and against the panel's reads,
// and would hold the editor through the restart, which a closing window waits for.

#include "app/AudioDeviceManager.h"
#include "base/messaging/PMessage.h"
#include "editor/main/AppDeviceSettings.h"
#include "editor/main/AudioMIDIMenus.h"
#include "editor/main/AudioOutputMenus.h"
#include "editor/main/AudioTab.h"
#include "engine/sound/SoundManager.h"
#include "platform/MessageBox.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// What SDL's output needs at least to play without gaps.
constexpr int32_t kMultimediaMilliseconds = 30;

void ReportFailure(AppDeviceSettings& settings) {
    platform::ShowMessageBox("Audio Error",
                             PString::Format("Error When Setting Audio Device:\n%s\n",
                                             settings.Text("audiodevice").String())
                                 .String());
}

// Opens the output the settings name. A failure is told once: the manager shows its own
// box for some outputs, this one the others (with report).
void SelectFromSettings(AudioDeviceManager* audio, AppDeviceSettings& settings, bool report) {
    if (audio == nullptr) return;
    const PString api = settings.Text("hostapi");
    if (audio->SelectDevice(api, settings.Text("audiodevice"), settings.Int("audiosamplerate"),
                            settings.Int("millisecs"), settings.Int("asio_channel_selection"),
                            true) == 0)
        return;
    if (report && !AudioDeviceManager::ShowsOwnFailure(api)) ReportFailure(settings);
}

// The engine renders at the rate the output now runs at.
void FollowDeviceRate(AudioDeviceManager* audio, SoundManager* engine) {
    if (audio == nullptr || engine == nullptr) return;
    const int32_t rate = audio->GetSampleRate();
    if (rate > 0 && rate != engine->sampleRate.load()) engine->SetSampleRate(rate);
}

// The field of the chosen entry's message; false for an entry without one.
bool ChosenInt(const UIMenuItem* item, const char* field, int32_t* out) {
    const PMessage* message = item != nullptr ? item->GetMessage() : nullptr;
    return message != nullptr && message->FindInt32(field, out) == 0;
}

bool ChosenName(const UIMenuItem* item, const char** out) {
    const PMessage* message = item != nullptr ? item->GetMessage() : nullptr;
    return message != nullptr && message->FindString("Name", out) == 0;
}

}  // namespace

void AudioTab::SwitchAudioOutput(bool reportFailure) {
    AudioPanelControls& c = controls_;
    AppDeviceSettings settings(app_);
    SelectFromSettings(c.audio, settings, reportFailure);
    FollowDeviceRate(c.audio, Engine());
    const UIWindowScopedLock lock(Window());
    if (c.bufferSize != nullptr && c.sampleRate != nullptr)
        RebuildRateAndBufferMenus(c, settings, true);
    // Emptied for any other output too, so that no pair of an output now closed is shown.
    if (c.channels != nullptr) RebuildChannelMenu(c, settings);
}

void AudioTab::OnAudioAPIChosen(UIMenuItem* item, int32_t modifiers) {
    const char* name = nullptr;
    int32_t id = kAudioApiDisabled;
    if (!ChosenName(item, &name)) return;
    ChosenInt(item, "ID", &id);
    AudioPanelControls& c = controls_;
    AppDeviceSettings settings(app_);
    const PString api(name);
    if (api == settings.Text("hostapi")) return;
    settings.SetText("hostapi", api);
    settings.SetText("audiodevice", PString());
    {
        const UIWindowScopedLock lock(Window());
        const bool disabled = id == kAudioApiDisabled;
        if (c.device != nullptr) ListAudioDevices(c, settings, id, true);
        for (UIElement* control :
             {static_cast<UIElement*>(c.sampleRate), static_cast<UIElement*>(c.bufferSize),
              static_cast<UIElement*>(c.testButton)}) {
            if (control != nullptr) control->SetEnabled(!disabled);
        }
        if (disabled && c.channels != nullptr) c.channels->SetEnabled(false);
        if (c.bufferSize != nullptr && IsSharedModeApi(api)) c.bufferSize->SetEnabled(false);
    }
    if (IsMultimediaApi(api)) settings.SetInt("millisecs", kMultimediaMilliseconds);
    // JACK's rate and buffer are the server's; Ctrl keeps the user's requests.
    if (IsLowLatencyApi(api) && (modifiers & UI_MOD_CTRL) == 0) {
        settings.SetInt("audiosamplerate", 0);
        settings.SetInt("millisecs", 0);
    }
    SwitchAudioOutput(true);
}

void AudioTab::OnAudioDeviceChosen(UIMenuItem* item) {
    const char* name = nullptr;
    if (!ChosenName(item, &name)) return;
    AppDeviceSettings settings(app_);
    if (settings.Text("audiodevice") == name) return;
    settings.SetText("audiodevice", name);
    if (IsLowLatencyApi(settings.Text("hostapi"))) {
        settings.SetInt("audiosamplerate", 0);
        settings.SetInt("millisecs", 0);
    }
    SwitchAudioOutput(true);
}

void AudioTab::OnASIOChannelsChosen(UIMenuItem* item) {
    int32_t pair = 0;
    if (!ChosenInt(item, "channel", &pair)) return;
    AppDeviceSettings(app_).SetInt("asio_channel_selection", pair);
    SwitchAudioOutput(true);
}

void AudioTab::OnSampleRateChosen(UIMenuItem* item) {
    int32_t rate = 0;
    if (!ChosenInt(item, "rate", &rate)) return;
    AudioPanelControls& c = controls_;
    AppDeviceSettings settings(app_);
    settings.SetInt("audiosamplerate", rate);
    if (c.audio != nullptr && c.audio->GetApiCode() == kAudioApiASIO) {
        if (c.audio->ReconfigureASIO(rate, settings.Int("millisecs")) != 0) ReportFailure(settings);
    } else {
        SelectFromSettings(c.audio, settings, true);
    }
    FollowDeviceRate(c.audio, Engine());
    const UIWindowScopedLock lock(Window());
    if (c.sampleRate != nullptr) RebuildSampleRateMenu(c, settings);
    // The device's own length is its frames at the new rate.
    if (c.bufferSize != nullptr) RebuildBufferSizeMenu(c, settings);
    SetActualBufferText(c);
}

void AudioTab::OnBufferSizeChosen(UIMenuItem* item) {
    int32_t ms = 0;
    if (!ChosenInt(item, "fpb", &ms)) return;
    AudioPanelControls& c = controls_;
    AppDeviceSettings settings(app_);
    settings.SetInt("millisecs", ms);
    if (IsLowLatencyApi(settings.Text("hostapi"))) {
        if (c.audio != nullptr &&
            c.audio->ReconfigureASIO(settings.Int("audiosamplerate"), ms) != 0)
            ReportFailure(settings);
    } else {
        SelectFromSettings(c.audio, settings, true);
    }
    FollowDeviceRate(c.audio, Engine());
    const UIWindowScopedLock lock(Window());
    if (c.bufferSize != nullptr) RebuildBufferSizeMenu(c, settings);
    SetActualBufferText(c);
}
