// The entries of the Audio and MIDI tabs' menus, each carrying the message its handler
// reads the choice from.

#include "editor/main/AudioMIDIMenus.h"

#include "app/MIDIDeviceManager.h"
#include "base/messaging/PMessage.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"

namespace {

constexpr int32_t kSampleRates[] = {44100, 48000, 88200, 96000, 176400, 192000};
// Must stay ascending: FillBufferSizeMenu takes the first element as the shortest length and
// inserts an unlisted one before the first larger.
constexpr int32_t kBufferLengths[] = {2,  3,  4,  5,  6,  7,  8,  9,  10,  12,  14, 16,
                                      18, 20, 25, 30, 35, 40, 45, 50, 100, 150, 200};

UIMenuItem* Entry(UIPopUp* menu, const PString& label, uint32_t what, const char* field,
                  int32_t value, bool ticked) {
    PMessage message(what);
    message.AddInt32(field, value);
    auto* item = menu->AddItem(new UIMenuItem(label.String(), &message));
    item->SetMarked(ticked);
    return item;
}

UIMenuItem* MIDIEntry(UIPopUp* menu, int32_t id, const PString& name, bool ticked) {
    PMessage message(kWhatMIDIInput);
    message.AddInt32("ID", id);
    message.AddString("Name", name.String());
    auto* item = menu->AddItem(new UIMenuItem(name.String(), &message));
    item->SetMarked(ticked);
    return item;
}

}  // namespace

// The default entry sends 0, the value the settings hold for "no rate requested". An unlisted rate
// gets no entry: with 22050 nothing is ticked here, and TickFirstWhenNone in RebuildSampleRateMenu
// then marks the default one.
void FillSampleRateMenu(UIPopUp* menu, int32_t selectedRate, int32_t defaultRate) {
    const PString first =
        defaultRate != 0 ? PString::Format("Default (%d Hz)", defaultRate) : PString("Default");
    Entry(menu, first, kWhatSampleRate, "rate", 0, selectedRate == 0);
    menu->AddSeparator();
    for (int32_t rate : kSampleRates) {
        Entry(menu, PString::Format("%d Hz", rate), kWhatSampleRate, "rate", rate,
              rate == selectedRate);
    }
}

void FillBufferSizeMenu(UIPopUp* menu, int32_t selectedMs, int32_t defaultMs,
                        int32_t defaultFrames) {
    const PString first =
        defaultMs != 0 ? PString::Format("Default (%d msec, %d smpl)", defaultMs, defaultFrames)
                       : PString("Default");
    Entry(menu, first, kWhatBufferSize, "fpb", 0, selectedMs == 0);
    menu->AddSeparator();
    bool listed = false;
    for (int32_t ms : kBufferLengths) listed = listed || ms == selectedMs;
    // A length of its own goes after the largest listed one below it, so the list stays
    // ascending; one below the shortest listed length has no place and no entry.
    bool placed = listed || selectedMs < kBufferLengths[0];
    // For 22, neither listed nor below 2, the extra entry goes in when the loop reaches 25, giving
    // 20, 22, 25. For 0, placed starts true, so the ticked default entry is all that stands for
    // it.
    for (int32_t ms : kBufferLengths) {
        if (!placed && ms > selectedMs) {
            Entry(menu, PString::Format("%d msec", selectedMs), kWhatBufferSize, "fpb", selectedMs,
                  true);
            placed = true;
        }
        Entry(menu, PString::Format("%d msec", ms), kWhatBufferSize, "fpb", ms, ms == selectedMs);
    }
    // Reached by a length above the whole list: for 250 the loop meets nothing larger, so the
    // entry goes last, after 200.
    if (!placed) {
        Entry(menu, PString::Format("%d msec", selectedMs), kWhatBufferSize, "fpb", selectedMs,
              true);
    }
}

bool FillMIDIInputEntries(UIPopUp* menu, const TObjectList<MIDIDevice*>& devices,
                          const PString& currentName) {
    if (devices.CountItems() == 0) {
        // This entry has no message, unlike the "None" below, which sends ID -1.
        menu->AddItem(new UIMenuItem("None"))->SetMarked(true);
        return false;
    }
    UIMenuItem* none = MIDIEntry(menu, -1, "None", currentName == "None");
    bool ticked = none->IsMarked();
    for (int32_t i = 0; i < devices.CountItems(); ++i) {
        const MIDIDevice* device = devices.ItemAt(i);
        const bool match = device->name == currentName;
        MIDIEntry(menu, device->id, device->name, match);
        ticked = ticked || match;
    }
    // Covers a current name that is neither "None" nor a listed device. Just the tick falls back;
    // the caller's stored name is not touched.
    if (!ticked) none->SetMarked(true);
    return true;
}

// "JACK" must match whole, while "ASIO" may stand anywhere in the name. The Audio tab's handlers
// use this to reset the requested rate and buffer to 0 and to choose ReconfigureASIO for a new
// buffer length.
bool IsLowLatencyApi(const PString& api) {
    return api == "JACK" || api.Contains("ASIO");
}

// Choosing one of these APIs makes OnAudioAPIChosen store a buffer of 30 ms before it switches.
bool IsMultimediaApi(const PString& api) {
    return api == "SDL Audio" || api.Contains("MME") || api.Contains("DirectSound");
}

bool IsSharedModeApi(const PString& api) {
    return api == "ALSA Shared Mode" || api == "WASAPI Shared Mode";
}
