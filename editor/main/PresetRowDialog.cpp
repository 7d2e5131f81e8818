// The preset list's rows: the preset a row shows, choosing it, and its information with a
// delete button for the user's own presets.

#include "base/attributes/DataItem.h"
#include "base/attributes/NamedDataItemList.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/PresetBrowser.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIListItem.h"

// Gives null for a null row, for a row whose "node" attribute holds a value, and for one whose
// "preset" attribute holds none. kAny is the type tested for as "not set" in both checks, so
// callers need just one null test.
SynthPreset* PresetBrowser::PresetOfRow(UIListItem* row) {
    if (row == nullptr) return nullptr;
    NamedDataItemList* attributes = row->Attributes();
    if (attributes->Get("node").Type() != DataItem::kAny) return nullptr;
    const DataItem& preset = attributes->Get("preset");
    if (preset.Type() == DataItem::kAny) return nullptr;
    return static_cast<SynthPreset*>(preset.AsPointer());
}

// Makes the preset current first, then takes the selection off the other lists, so that the preset
// list alone still shows one.
void PresetBrowser::ChoosePreset(SynthPreset* preset) {
    presets_->SetCurrentPreset(preset);
    SelectPresetAttributes();
    for (UIList* other : browser_.lists) {
        if (other == browser_.presetList) continue;
        other->DeselectAllQuiet();
        other->Invalidate(false);
    }
}

void PresetBrowser::ShowPresetDialog(Publisher*, uint32_t, void*, int32_t index) {
    UIList* list = browser_.presetList;
    UIListItem* row = list != nullptr ? list->ItemAt(index) : nullptr;
    SynthPreset* preset = PresetOfRow(row);
    if (preset == nullptr || Window() == nullptr) return;
    // Choosing comes before the window is locked, so the preset stays current even when the dialog
    // can't open.
    ChoosePreset(preset);
    if (!Window()->LockWindow()) return;
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "presetinfo", 0, 0);
    content->SetSpacing(8);
    content->AddChild(UIString::UIStringPlain(presets_->PresetInfoText(preset).String(), true));
    // User presets alone get the button: a preset flagged both user and factory, or user and
    // online, gets none.
    if ((preset->flags & (kPresetOnline | kPresetFactory)) == 0 &&
        (preset->flags & kPresetUser) != 0) {
        UIButton* remove = UIButton::UIButtonWithHandler(
            "Delete Preset!", [this, preset](UIButton*) { actions_.deletePreset(preset); });
        remove->SetName("delete");
        content->AddChild(remove);
    }
    // A zero layer means the content was not taken over, so it is deleted here.
    if (Window()->OpenStandardModalLayer(row->Frame(), 0, content, nullptr, 0, 0, nullptr, true,
                                         false, false, false, -1, -1, nullptr, nullptr) == 0)
        delete content;
    Window()->UnlockWindow();
}
