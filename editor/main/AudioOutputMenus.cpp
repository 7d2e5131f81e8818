/*
 * Refills the Audio tab's dependent menus from the stored settings and the device manager's state.
 * The rate, buffer and channel menus describe the output in force, so the handlers switch first
 * and rebuild afterwards; the device list is filled before the switch, since it may pick the
 * device to open. These functions take no lock themselves: the handlers hold the window's lock
 * around them. The menu fields must exist, while a null manager is treated as no output.
 */
#include "editor/main/AudioOutputMenus.h"

#include <algorithm>

#include "app/ASIOHost.h"
#include "app/AudioDeviceManager.h"
#include "base/messaging/PMessage.h"
#include "editor/main/AppDeviceSettings.h"
#include "editor/main/AudioMIDIMenus.h"
#include "editor/main/AudioTab.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

bool JackOpen(const AudioDeviceManager* audio) {
    return audio != nullptr && audio->IsOpen() && audio->GetApiCode() == kAudioApiASIO;
}

// The product is taken in 64 bits so that a large block cannot overflow, and the division drops
// the fraction: 512 frames at 44100 Hz give 11, where SetActualBufferText shows 11.61.
int32_t BlockMilliseconds(const AudioDeviceManager* audio) {
    if (audio == nullptr || audio->GetSampleRate() <= 0) return 0;
    return static_cast<int32_t>(int64_t{audio->GetBlockSize()} * 1000 / audio->GetSampleRate());
}

}  // namespace

// Changes the display alone: the setting keeps its value even when the first entry is ticked in
// its place. The caption is updated last so that it follows the tick.
void TickFirstWhenNone(UIMenuField* field) {
    UIPopUp* menu = field->GetMenu();
    if (menu->FirstMarkedItem() == nullptr && menu->CountItems() > 0)
        menu->ItemAt(0)->SetMarked(true);
    field->UpdateCaption();
}

void ListAudioDevices(AudioPanelControls& c, AppDeviceSettings& settings, int32_t apiIndex,
                      bool pickFirst) {
    UIPopUp* menu = c.device->GetMenu();
    menu->RemoveAllItems();
    const int32_t count =
        apiIndex != kAudioApiDisabled && c.audio != nullptr ? c.audio->GetDeviceCount(apiIndex) : 0;
    if (count <= 0) {
        // Without a message ChosenName fails, so choosing this entry leaves the settings and the
        // output alone.
        menu->AddItem(new UIMenuItem("<none>"));
        c.device->SetEnabled(false);
        TickFirstWhenNone(c.device);
        return;
    }
    PString chosen = settings.Text("audiodevice");
    for (int32_t i = 0; i < count; ++i) {
        const char* name = c.audio->GetDeviceName(apiIndex, i);
        if (name == nullptr) continue;
        // OnAudioAPIChosen clears the stored device first, so a new API lands here and takes its
        // first named device. Once chosen is filled, later names no longer replace it.
        if (pickFirst && chosen.IsEmpty()) chosen = name;
        PMessage entry(kWhatAudioDevice);
        // The manager's own index, so skipping a nameless device leaves a gap instead of shifting
        // the IDs after it.
        entry.AddInt32("ID", i);
        entry.AddString("Name", name);
        menu->AddItem(new UIMenuItem(name, &entry))->SetMarked(chosen == name);
    }
    // Has to be stored before SwitchAudioOutput runs, which opens whatever device the settings
    // name.
    if (pickFirst) settings.SetText("audiodevice", chosen);
    c.device->SetEnabled(true);
    TickFirstWhenNone(c.device);
}

void RebuildChannelMenu(AudioPanelControls& c, AppDeviceSettings& settings) {
    UIPopUp* menu = c.channels->GetMenu();
    menu->RemoveAllItems();
    if (!JackOpen(c.audio)) {
        c.channels->SetEnabled(false);
        c.channels->SetCaption("JACK Inactive");
        return;
    }
    int inputs = 0;
    int outputs = 0;
    ASIOHostCommand(kASIOChannelCounts, reinterpret_cast<intptr_t>(&inputs), &outputs);
    // Caps the list at kMaxChannelPairs entries. The halving below drops an odd last channel: 5
    // outputs give pairs 0 and 1, made of channels 0/1 and 2/3.
    outputs = std::min(outputs, 2 * AudioDeviceManager::kMaxChannelPairs);
    const int32_t selected = settings.Int("asio_channel_selection");
    for (int pair = 0; pair < outputs / 2; ++pair) {
        char left[kASIOChannelNameLength] = {};
        char right[kASIOChannelNameLength] = {};
        ASIOHostCommand(kASIOOutputChannelName, 2 * pair, left);
        ASIOHostCommand(kASIOOutputChannelName, 2 * pair + 1, right);
        PMessage entry(kWhatJackChannels);
        // The pair's index, not a channel number: 1 stands for channels 2 and 3. The handler
        // stores it as it is in "asio_channel_selection".
        entry.AddInt32("channel", pair);
        menu->AddItem(new UIMenuItem(PString::Format("%s/%s", left, right).String(), &entry))
            ->SetMarked(pair == selected);
    }
    c.channels->SetEnabled(true);
    TickFirstWhenNone(c.channels);
}

void RebuildSampleRateMenu(AudioPanelControls& c, AppDeviceSettings& settings) {
    UIPopUp* menu = c.sampleRate->GetMenu();
    menu->RemoveAllItems();
    const int32_t requested = settings.Int("audiosamplerate");
    const int32_t deviceRate = c.audio != nullptr ? c.audio->GetSampleRate() : 0;
    // The default entry names a rate just while no rate is requested, because otherwise the
    // manager's rate may be the requested one. With 0 requested and the device at 44100 it reads
    // "Default (44100 Hz)"; with 48000 requested, plain "Default".
    FillSampleRateMenu(menu, requested, requested == 0 ? deviceRate : 0);
    TickFirstWhenNone(c.sampleRate);
}

void RebuildBufferSizeMenu(AudioPanelControls& c, AppDeviceSettings& settings) {
    UIPopUp* menu = c.bufferSize->GetMenu();
    menu->RemoveAllItems();
    const int32_t requested = settings.Int("millisecs");
    const int32_t frames = c.audio != nullptr ? c.audio->GetBlockSize() : 0;
    // A block shorter than 1 ms also gives the plain "Default": 32 frames at 48000 Hz are 0.67 ms,
    // cut to 0.
    FillBufferSizeMenu(menu, requested, requested == 0 ? BlockMilliseconds(c.audio) : 0, frames);
    TickFirstWhenNone(c.bufferSize);
}

void RebuildRateAndBufferMenus(AudioPanelControls& c, AppDeviceSettings& settings,
                               bool sharedModeRule) {
    RebuildBufferSizeMenu(c, settings);
    // This only ever disables the field; OnAudioAPIChosen enables it again when another API is
    // chosen.
    if (sharedModeRule && IsSharedModeApi(settings.Text("hostapi")))
        c.bufferSize->SetEnabled(false);
    RebuildSampleRateMenu(c, settings);
    SetActualBufferText(c);
}

void SetActualBufferText(AudioPanelControls& c) {
    if (c.actualBuffer == nullptr) return;
    // An output chosen that did not open says so where the user looks after choosing it;
    // "0 samples" alone would read as a working output.
    const int32_t api = c.audio != nullptr ? c.audio->GetApiCode() : kAudioApiDisabled;
    // The order matters: a null manager yields kAudioApiDisabled above, so the first test fails
    // and IsOpen is not called through a null pointer.
    if (api != kAudioApiDisabled && api != kAudioApiNone && !c.audio->IsOpen()) {
        PString apiName, device;
        c.audio->GetCurrentSelection(apiName, device);
        c.actualBuffer->SetText(
            PString::Format("Not open: \"%s\" (%s) could not be opened",
                            device.IsEmpty() ? "default" : device.String(), apiName.String())
                .String(),
            true);
        return;
    }
    const int32_t frames = c.audio != nullptr ? c.audio->GetBlockSize() : 0;
    const int32_t rate = c.audio != nullptr ? c.audio->GetSampleRate() : 0;
    // Computed in floating point to keep the fraction, with 0 for an unknown rate instead of a
    // division by zero: 256 frames at 48000 Hz show as 5.33 msec.
    const double ms = rate > 0 ? frames * 1000.0 / rate : 0.0;
    c.actualBuffer->SetText(PString::Format("%d samples, %.2f msec", frames, ms).String(), true);
}
