// The module box's presets pop-up: the stored presets of the module's type, each applied
// with a click (the pop-up stays open to try the next), removed with its button, and the
// current state saved under a new name. A save that fails is told and the pop-up stays.

#include <mutex>

#include "base/chunks/PBuffer.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/ModulePresetStore.h"
#include "editor/workspace/ModulePresetLoad.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"

namespace {

constexpr size_t kPlainRows = 10;

ModulePresetStore* StoreOf(const UIPartialProcessor& box) {
    EditorContext* editor = box.workspace != nullptr ? box.workspace->Editor() : nullptr;
    return editor != nullptr ? editor->ModulePresets() : nullptr;
}

PString TypeName(const PartialProcessor* processor) {
    return PartialProcessor::GetTypeName(processor != nullptr ? processor->typeId : 0);
}

UIString* Label(const char* text, PFont* font) {
    auto* label = new UIString(text, font, kLabelColorToken, true);
    return label;
}

}  // namespace

void UIPartialProcessor::OpenPresets() {
    UIWindowBase* window = Window();
    if (window == nullptr || presetsButton_ == nullptr) return;
    UIElement* content = BuildPresetMenu();
    if (window->OpenStandardModalLayer(presetsButton_->Frame(), ownWindow ? 2 : 0, content, nullptr,
                                       0, 0, nullptr, true, false, false, false, -1, -1, nullptr,
                                       nullptr) == 0)
        delete content;
}

UIElement* UIPartialProcessor::BuildPresetMenu() {
    const PString type = TypeName(processor);
    ModulePresetStore* store = StoreOf(*this);
    std::vector<ModulePresetStore::Preset> presets;
    if (store != nullptr) presets = store->Presets(type);

    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->SetSpacing(0);
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* small = fonts != nullptr ? fonts->SmallSystemMediumFont() : nullptr;
    menu->AddChild(Label((type + " Presets").String(), small));
    if (small != nullptr) fonts->ReleaseFont(small);

    if (presets.empty()) {
        UIString* none = Label("(No presets found)", nullptr);
        none->SetLimits(none->MinW(), none->MaxW(), none->MinH(), none->MaxH(), 0, 1);
        menu->AddChild(none);
    }
    UIList* list = nullptr;
    if (presets.size() > kPlainRows) {
        list = new UIList(0);
        list->AddLayoutRule(0x0100, 240);
        list->AddLayoutRule(0x0200, 232);
    }
    for (const ModulePresetStore::Preset& preset : presets) {
        UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        UIButton* remove =
            CreateIconButton(IconCode("clea"), IconCode("clea"), true, "Remove preset", -1, 0, 0);
        auto* name = new UIURLString(preset.name.String(), nullptr, kNormalTextToken,
                                     kLinkHoverColour, true);
        const PString presetName = preset.name;
        name->SetClickHandler([this, presetName](UIURLString*) { LoadPreset(presetName); });
        remove->SetClickHandler([this, type, presetName, row, list, menu](UIButton*) {
            if (ModulePresetStore* held = StoreOf(*this)) held->DeletePreset(type, presetName);
            UIWindowBase* shown = row->Window();
            const bool locked = shown != nullptr && shown->LockWindow();
            if (list != nullptr) {
                list->RequestLayout(0, PPoint());
                list->RemoveItemWithData(row);
            } else if (row->Parent() != nullptr) {
                menu->RequestLayout(0, PPoint());
                row->Parent()->RemoveChild(row, true);
            }
            if (locked) shown->UnlockWindow();
        });
        row->AddChild(remove);
        row->AddChild(name);
        if (list != nullptr)
            list->AddElementItem(row, -1, nullptr);
        else
            menu->AddChild(row);
    }
    if (list != nullptr) menu->AddChild(new UIScrollGroup(16, "scroller", 0, 2, list, nullptr));

    menu->AddChild(UIBorder::UIBorderSeparator(1, 1, 64000));
    UIElement* save = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    UIString* saveAs = Label("Save as ", nullptr);
    saveAs->SetFlags(saveAs->Flags() | UI_REQUIRES_MOUSE_MOVED_EVENTS |
                     UI_REQUIRES_MOUSE_DOWN_EVENTS);
    saveAs->SetHelpText("Save current state as a preset");
    UITextControl* entry = UITextControl::UITextControlNoLabel(-1, 227);
    entry->SetText("New Preset");
    entry->FixHeightToPreferred();
    saveAs->clickHandler = [this, entry](UIString*) {
        PString text;
        SavePreset(entry->GetText(text));
    };
    save->AddChild(saveAs);
    save->AddChild(entry);
    menu->AddChild(save);
    return menu;
}

void UIPartialProcessor::LoadPreset(const PString& name) {
    ModulePresetStore* store = StoreOf(*this);
    if (store == nullptr || processor == nullptr || workspace == nullptr) return;
    for (ModulePresetStore::Preset& preset : store->Presets(TypeName(processor))) {
        if (preset.name != name) continue;
        LoadModulePreset(*this, preset.state);
        return;
    }
}

void UIPartialProcessor::SavePreset(const PString& name) {
    ModulePresetStore* store = StoreOf(*this);
    UIWindowBase* window = Window();
    if (store == nullptr || processor == nullptr) return;
    PBuffer state;
    if (Sound* sound = processor->GetSound())
        sound->FlattenProcessorSpecific(processor, state);
    else
        processor->FlattenSpecific(state);
    EditorContext* editor = workspace->Editor();
    const PString user = editor != nullptr ? editor->Settings().userName : PString();
    if (store->SavePreset(TypeName(processor), name, user, state) != 0) {
        // The pop-up stays, with the name typed, so that the user can try another.
        UIWindowBase::ShowErrorMessage(window, "The module preset could not be saved.");
        return;
    }
    if (window != nullptr && window->LockWindow()) {
        window->CloseTopLayer(true);
        window->UnlockWindow();
    }
}
