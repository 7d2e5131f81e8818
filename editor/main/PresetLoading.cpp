// The preset list's rows as database operations: a click selects a preset, a double click
// loads it into the current sound, a right click shows its information with a delete
// button for the user's own presets.

#include "base/attributes/DataItem.h"
#include "base/attributes/NamedDataItemList.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

namespace {

// The version this program reads presets up to (1.5.4).
constexpr uint16_t kNewestReadableVersion = 0x154;

// The preset of a preset row; null for folder rows and anything else.
SynthPreset* PresetOfRow(UIListItem* row) {
    if (row == nullptr) return nullptr;
    NamedDataItemList* attributes = row->Attributes();
    if (attributes->Get("node").Type() != DataItem::kAny) return nullptr;
    const DataItem& preset = attributes->Get("preset");
    if (preset.Type() == DataItem::kAny) return nullptr;
    return static_cast<SynthPreset*>(preset.AsPointer());
}

// The preset becomes the store's current one: the attribute lists show its type, tags
// and author, and the other lists let go of their rows.
void Choose(OrvexEditor& editor, SynthPreset* preset) {
    editor.Presets()->SetCurrentPreset(preset);
    editor.SelectPresetAttributes();
    for (UIList* other : editor.Browser().lists) {
        if (other == editor.Browser().presetList) continue;
        other->DeselectAllQuiet();
        other->Invalidate(false);
    }
}

}  // namespace

void OrvexEditor::SetCurrentPreset(SynthPreset* preset, bool select) {
    if (preset == nullptr) return;
    // In place: the preset panel's controls show the working preset's fields. Keys of the
    // preset before must not stay behind in its metadata.
    Object& metadata = current_->metadata;
    for (int32_t i = metadata.CountAttributes() - 1; i >= 0; --i) {
        const ObjectAttribute* attribute = metadata.AttributeAt(i);
        if (attribute->IsDataItem()) metadata.RemoveDataItem(PString(attribute->name).String());
    }
    current_->CopyFrom(*preset);
    selected_ = select ? preset : nullptr;
}

void OrvexEditor::OnPresetListEvent(Publisher*, uint32_t bits, void*, int32_t index) {
    UIList* list = browser_.presetList;
    SynthPreset* preset = list != nullptr ? PresetOfRow(list->ItemAt(index)) : nullptr;
    if (preset == nullptr) return;
    if ((bits & UI_LIST_BIT_SELECTED) != 0) Choose(*this, preset);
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
            SetCurrentPreset(preset, true);
            if (MIDIParameterRoster* roster = engine_->GetParameterRoster()) roster->Clear();
            if (VirtualControllerRoster* controllers = engine_->GetVirtualControllerRoster())
                controllers->RemoveAllInstances();
            // The boxes point into the graph that goes.
            ClearWorkspace();
            data.position = 0;
            sound->StopAllVoices();
            // The read graph is swapped in under the sound's mutex: rendering waits for
            // the swap alone.
            loaded = channel->UnflattenSound(data) == 0;
            ExecutePostLoadModifications(sound);
            Refresh();
        }
    }
    if (loaded || window_ == nullptr || !window_->LockWindow()) return;
    PString text = "Error Loading Preset '";
    text += preset->name;
    text += "'";
    window_->ShowNotification(list->Frame().Center(), UIBubbleLayer::kTop, text, 1, true, 0);
    window_->UnlockWindow();
}

void OrvexEditor::ShowPresetDialog(Publisher*, uint32_t, void*, int32_t index) {
    UIList* list = browser_.presetList;
    UIListItem* row = list != nullptr ? list->ItemAt(index) : nullptr;
    SynthPreset* preset = PresetOfRow(row);
    if (preset == nullptr || window_ == nullptr) return;
    Choose(*this, preset);
    if (!window_->LockWindow()) return;
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "presetinfo", 0, 0);
    content->SetSpacing(8);
    content->AddChild(UIString::UIStringPlain(presets_->PresetInfoText(preset).String(), true));
    if ((preset->flags & (kPresetOnline | kPresetFactory)) == 0 &&
        (preset->flags & kPresetUser) != 0) {
        UIButton* remove = UIButton::UIButtonWithHandler(
            "Delete Preset!", [this, preset](UIButton*) { DeletePresetClicked(preset); });
        remove->SetName("delete");
        content->AddChild(remove);
    }
    if (window_->OpenStandardModalLayer(row->Frame(), 0, content, nullptr, 0, 0, nullptr, true,
                                        false, false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
    window_->UnlockWindow();
}

int32_t OrvexEditor::DeletePresetClicked(SynthPreset* preset) {
    if (preset == nullptr) return -1;
    const bool shared = (preset->flags & kPresetShared) != 0;
    if (presets_->DeletePreset(preset) != 0) return -1;
    // The shared set lost a preset: the next close uploads what is left of it.
    if (shared) presets_->SetStoredSharedChecksum(~uint64_t{0});
    // The record is no longer listed (the store no longer has it as current): nothing may
    // go on choosing it (saving over it would write a file that belongs to no listed preset).
    if (selected_ == preset) selected_ = nullptr;
    PresetStoreChanged();
    if (window_ != nullptr && window_->LockWindow()) {
        window_->CloseTopLayer(true);
        window_->UnlockWindow();
    }
    return 0;
}
