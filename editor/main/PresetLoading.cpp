// The preset list's rows as database operations: a click selects a preset, a double click
// loads it into the current sound, the delete button of its information deletes the
// user's own preset.

#include "editor/context/presets/PresetDB.h"
#include "editor/main/EditedPresetRecord.h"
#include "editor/main/EditingContext.h"
#include "editor/main/PresetBrowser.h"
#include "editor/main/PresetFiling.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/lists/UIList.h"

namespace {

// The version this program reads presets up to (1.5.4).
constexpr uint16_t kNewestReadableVersion = 0x154;

}  // namespace

PresetFiling::PresetFiling(UIWindowBase* window, SoundManager* engine, EditorSettings& settings,
                           PresetDB* presets, EditedPresetRecord& record, EditingContext& editing,
                           PresetBrowser& browser, PresetProperties& presetPanel)
    : window_(window),
      engine_(engine),
      settings_(settings),
      presets_(presets),
      record_(record),
      editing_(editing),
      browser_(&browser),
      presetPanel_(&presetPanel) {}

void PresetFiling::OnPresetListEvent(Publisher*, uint32_t bits, void*, int32_t index) {
    UIList* list = browser_->State().presetList;
    SynthPreset* preset =
        list != nullptr ? PresetBrowser::PresetOfRow(list->ItemAt(index)) : nullptr;
    if (preset == nullptr) return;
    if ((bits & UI_LIST_BIT_SELECTED) != 0) browser_->ChoosePreset(preset);
    if ((bits & UI_LIST_BIT_DOUBLE_CLICKED) == 0) return;

    SoundChannel* channel = engine_ != nullptr ? engine_->FindChannel(0) : nullptr;
    Sound* sound = channel != nullptr ? channel->sound : nullptr;
    bool loaded = false;
    if (sound != nullptr && preset->version > kNewestReadableVersion) {
        UIWindowBase::ShowErrorMessage(
            window_, "Preset was made with a newer version!\nPlease update to the latest version.");
    } else if (sound != nullptr) {
        // The sound is read aside first: a preset that does not read leaves the sound, its
        // controllers and its assignments as they were, instead of a sound whose
        // parameters no controller reaches any more.
        PBuffer data = preset->soundData;
        data.position = 0;
        bool readable;
        {
            Sound probe;
            readable = probe.Unflatten(data) == 0;
        }
        if (readable) {
            record_.SetCurrentPreset(preset, true);
            if (MIDIParameterRoster* roster = engine_->GetParameterRoster()) roster->Clear();
            if (VirtualControllerRoster* controllers = engine_->GetVirtualControllerRoster())
                controllers->RemoveAllInstances();
            // The boxes point into the graph that goes.
            editing_.ClearWorkspace();
            data.position = 0;
            sound->StopAllVoices();
            // The read graph is swapped in under the sound's mutex: rendering waits for
            // the swap alone.
            loaded = channel->UnflattenSound(data) == 0;
            record_.ExecutePostLoadModifications(sound);
            editing_.Refresh();
        }
    }
    if (loaded || window_ == nullptr || !window_->LockWindow()) return;
    PString text = "Error Loading Preset '";
    text += preset->name;
    text += "'";
    window_->ShowNotification(list->Frame().Center(), UIBubbleLayer::kTop, text, 1, true, 0);
    window_->UnlockWindow();
}

int32_t PresetFiling::DeletePresetClicked(SynthPreset* preset) {
    if (preset == nullptr) return -1;
    const bool shared = (preset->flags & kPresetShared) != 0;
    if (presets_->DeletePreset(preset) != 0) {
        // A bank that cannot be changed keeps the preset, and the user learns why.
        if (!presets_->SaveError().IsEmpty() && window_ != nullptr && window_->LockWindow()) {
            UIWindowBase::ShowErrorMessageString(window_, presets_->SaveError());
            window_->UnlockWindow();
        }
        return -1;
    }
    // The shared set lost a preset: the next close uploads what is left of it.
    if (shared) presets_->SetStoredSharedChecksum(~uint64_t{0});
    // The record is no longer listed (the store no longer has it as current): nothing may
    // go on choosing it (saving over it would write a file that belongs to no listed preset).
    if (record_.Selected() == preset) record_.Unselect();
    browser_->PresetStoreChanged();
    if (window_ != nullptr && window_->LockWindow()) {
        window_->CloseTopLayer(true);
        window_->UnlockWindow();
    }
    return 0;
}
