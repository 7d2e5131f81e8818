// Saving the working preset: as a new preset of "Local Presets", or over the stored preset
// it was loaded from (renamed when its name changed), each confirmed in a pop-up that
// warns of a missing type or missing tags, and the result shown in a bubble.

#include <memory>

#include "editor/context/EditorSettings.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/EditedPresetRecord.h"
#include "editor/main/EditingContext.h"
#include "editor/main/PresetBrowser.h"
#include "editor/main/PresetFiling.h"
#include "editor/main/PresetProperties.h"
#include "engine/sound/Sound.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kWarningColour = 0xffff6060;
constexpr int64_t kSaveResultTime = 2000000;

// The pop-up's warnings for what the preset lacks, and the text that saves.
UIElement* ConfirmationContent(const SynthPreset& preset, const char* question,
                               std::function<void(UIURLString*)> save) {
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "confirmsave", 0, 0);
    content->SetSpacing(6);
    if (preset.instrumentType == 0) {
        content->AddChild(UIString::UIStringPlain("['warn'] No instrument type set!", true)
                              ->SetColor(kWarningColour));
    }
    if (preset.tags == 0) {
        content->AddChild(
            UIString::UIStringPlain("['warn'] No tags set!", true)->SetColor(kWarningColour));
    }
    UIURLString* link = UIURLString::UIURLStringWithHandler(question, std::move(save), true);
    link->SetName("confirm");
    content->AddChild(link);
    return content;
}

}  // namespace

void PresetFiling::SaveAsNewPresetClicked(UIButton* button) {
    if (window_ == nullptr || button == nullptr) return;
    const SynthPreset* existing =
        presets_->FindPresetByName(presets_->GetLocalPresetsNode(), record_.Current().name);
    if (existing == nullptr && record_.Current().instrumentType != 0 &&
        record_.Current().tags != 0) {
        ShowSaveResult(SavePresetAsNew(PString(), editing_.EditedSound()), button, 0);
        return;
    }
    OpenSaveConfirmation(button, existing != nullptr ? "Overwrite preset?" : "Save Preset?",
                         [this](UIElement* anchor, layer_id layer) {
                             ShowSaveResult(SavePresetAsNew(PString(), editing_.EditedSound()),
                                            anchor, layer);
                         });
}

void PresetFiling::SavePresetClicked(UIButton* button) {
    if (window_ == nullptr || button == nullptr) return;
    record_.Current().author = settings_.userName;
    // A user's preset from now on; the favourite and shared marks the user gave it stay,
    // and a shared one goes up again at the next close.
    record_.Current().flags =
        kPresetUser | (record_.Current().flags & (kPresetFavourite | kPresetShared));
    OpenSaveConfirmation(button, "Overwrite preset?", [this](UIElement* anchor, layer_id layer) {
        ShowSaveResult(OverwritePreset(record_.Selected(), editing_.EditedSound()), anchor, layer);
    });
}

void PresetFiling::OpenSaveConfirmation(UIButton* button, const char* question,
                                        std::function<void(UIElement*, layer_id)> save) {
    if (!window_->LockWindow()) return;
    auto layer = std::make_shared<layer_id>(0);
    const UIElementWatcher anchor(button);
    UIElement* content =
        ConfirmationContent(record_.Current(), question, [anchor, layer, save](UIURLString* link) {
            // The pop-up may outlive the button it was opened at.
            UIElement* at = anchor.Alive() ? anchor.Get() : link;
            save(at, *layer);
        });
    *layer = window_->OpenStandardModalLayer(button->Frame(), 0, content, nullptr, 0, 0, nullptr,
                                             true, false, false, false, -1, -1, nullptr, nullptr);
    if (*layer == 0) delete content;
    window_->UnlockWindow();
}

void PresetFiling::ShowSaveResult(int32_t result, UIElement* anchor, layer_id layer) {
    if (window_ == nullptr || !window_->LockWindow()) return;
    const PPoint where = anchor != nullptr ? anchor->Frame().Center() : PPoint(10, 10);
    // A refusal says why: which bank could not be read, written or changed.
    PString text = result == 0 ? " Preset Saved" : " Error When Saving Preset";
    if (result != 0 && !presets_->SaveError().IsEmpty()) {
        text += "\n";
        text += presets_->SaveError();
    }
    window_->ShowNotification(where, UIBubbleLayer::kTop, text, result == 0 ? 0 : 1, true,
                              kSaveResultTime);
    browser_->PresetStoreChanged();
    if (layer != 0) window_->CloseLayer(layer, true, true);
    window_->UnlockWindow();
}

int32_t PresetFiling::SavePresetAsNew(const PString& folder, Sound* sound) {
    presets_->ClearSaveError();
    if (sound == nullptr || record_.Current().id == 0) return -1;
    record_.Current().author = settings_.userName;
    record_.Current().flags = kPresetUser;
    record_.Current().soundData = PBuffer();
    sound->Flatten(record_.Current().soundData);
    uint64_t newId = 0;
    const int32_t result = presets_->SavePreset(&record_.Current(), folder, &newId);
    SynthPreset* stored = result == 0 ? presets_->FindPresetById(newId) : nullptr;
    if (stored == nullptr) return result;
    presets_->SetCurrentPreset(stored);
    record_.SetCurrentPreset(stored, true);
    browser_->SelectPresetAttributes();
    // An open preset panel shows the saved preset: its Shared switch and "Save Preset".
    presetPanel_->Refresh();
    return result;
}

int32_t PresetFiling::OverwritePreset(SynthPreset* entry, Sound* sound) {
    presets_->ClearSaveError();
    if (sound == nullptr || entry == nullptr || record_.Current().id == 0) return -1;
    const PString fileName = PresetDB::BankFileNameOf(record_.Current().name);
    PresetNode* folder = record_.Current().folder;
    // Another preset of the folder keeps its own file: a rename onto its name would write
    // over it and leave two presets listed for one file.
    if (folder != nullptr && fileName != entry->fileName) {
        const SynthPreset* other = presets_->FindPresetByFileName(entry->folder, fileName);
        if (other != nullptr && other != entry) return -1;
    }
    record_.Current().soundData = PBuffer();
    sound->Flatten(record_.Current().soundData);
    // What the entry was, for a write that fails: the list keeps showing what its file holds.
    SynthPreset before;
    before.CopyFrom(*entry);
    entry->CopyFrom(record_.Current());
    entry->id = before.id;
    entry->fileName = before.fileName;
    entry->folder = before.folder;
    record_.Current().fileName = fileName;
    int32_t result = 0;
    if (folder != nullptr) {
        result = entry->fileName == fileName ? presets_->WriteBankFile(entry, entry->folder)
                                             : presets_->RenameBankFile(entry, fileName);
        if (result != 0) {
            entry->CopyFrom(before);
            return result;
        }
        // A new name takes its place in the order by name.
        if (before.name != entry->name) presets_->SortPresets();
    }
    presets_->SetCurrentPreset(entry);
    browser_->SelectPresetAttributes();
    if ((record_.Current().flags & kPresetShared) != 0)
        presets_->SetStoredSharedChecksum(~uint64_t{0});
    return result;
}
