// The module box's presets pop-up: the stored presets of the module's type, each applied
// with a click (the pop-up stays open to try the next), removed with its button, and the
// current state saved under a new name. A save that fails is told and the pop-up stays.

#include <mutex>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/ProcessorPresetDB.h"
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
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"

namespace {

constexpr int32_t kPlainRows = 10;

ProcessorPresetDB* StoreOf(const UIPartialProcessor& box) {
    EditorContext* editor = box.workspace != nullptr ? box.workspace->Editor() : nullptr;
    return editor != nullptr ? editor->ProcessorPresets() : nullptr;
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
    ProcessorPresetDB* store = StoreOf(*this);
    // The records stay the store's as long as it lives, listed or not.
    TList<ProcessorPreset*> presets;
    if (store != nullptr) store->GetProcessorPresets(type, presets);

    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    menu->SetSpacing(0);
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* small = fonts != nullptr ? fonts->SmallSystemMediumFont() : nullptr;
    menu->AddChild(Label((type + " Presets").String(), small));
    if (small != nullptr) fonts->ReleaseFont(small);

    // Files of the type's folder that were not read are named, with the reason, so that a
    // preset over a limit does not just vanish.
    const std::vector<ProcessorPresetDB::Skipped> skipped =
        store != nullptr ? store->SkippedFiles(type) : std::vector<ProcessorPresetDB::Skipped>();
    if (presets.CountItems() == 0 && skipped.empty()) {
        UIString* none = Label("(No presets found)", nullptr);
        none->SetLimits(none->MinW(), none->MaxW(), none->MinH(), none->MaxH(), 0, 1);
        menu->AddChild(none);
    }
    UIList* list = nullptr;
    if (presets.CountItems() > kPlainRows) {
        list = new UIList(0);
        list->AddLayoutRule(0x0100, 240);
        list->AddLayoutRule(0x0200, 232);
    }
    for (ProcessorPreset* preset : presets) {
        UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        UIButton* remove =
            CreateIconButton(IconCode("clea"), IconCode("clea"), true, "Remove preset", -1, 0, 0);
        auto* name = new UIURLString(preset->presetName.String(), nullptr, kNormalTextToken,
                                     kLinkHoverColour, true);
        const PString presetName = preset->presetName;
        name->SetClickHandler([this, preset](UIURLString*) { LoadPreset(*preset); });
        remove->SetClickHandler([this, type, presetName, row, list, menu](UIButton*) {
            // The pop-up changes only under the lock of the window that shows it; a window
            // that refuses it (closed, or another thread's) keeps the row and the preset.
            UIWindowScopedLock lock(row->Window());
            if (!lock.Held()) return;
            if (ProcessorPresetDB* held = StoreOf(*this))
                held->DeleteProcessorPreset(type, presetName);
            if (list != nullptr) {
                list->RequestLayout(0, PPoint());
                list->RemoveItemWithData(row);
            } else if (row->Parent() != nullptr) {
                menu->RequestLayout(0, PPoint());
                row->Parent()->RemoveChild(row, true);
            }
        });
        row->AddChild(remove);
        row->AddChild(name);
        if (list != nullptr)
            list->AddElementItem(row, -1, nullptr);
        else
            menu->AddChild(row);
    }
    if (list != nullptr) menu->AddChild(new UIScrollGroup(16, "scroller", 0, 2, list, nullptr));
    for (const ProcessorPresetDB::Skipped& file : skipped) {
        UIString* note = Label(
            (PString("Not read: ") + file.path.Leaf() + " (" + file.why + ")").String(), nullptr);
        note->SetHelpText(file.path.String());
        note->SetName("skipped");
        menu->AddChild(note);
    }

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

void UIPartialProcessor::LoadPreset(const ProcessorPreset& preset) {
    if (processor == nullptr || workspace == nullptr) return;
    // The state is read from its file now: one that is gone or changed loads nothing and
    // says why.
    PBuffer state;
    PString why;
    if (preset.ReadState(state, &why) != 0) {
        UIWindowBase::ShowErrorMessageString(
            Window(), PString("The module preset could not be read.\n") + why);
        return;
    }
    LoadModulePreset(*this, state);
}

void UIPartialProcessor::SavePreset(const PString& name) {
    ProcessorPresetDB* store = StoreOf(*this);
    UIWindowBase* window = Window();
    if (store == nullptr || processor == nullptr) return;
    PBuffer state;
    if (Sound* sound = processor->GetSound())
        sound->FlattenProcessorSpecific(processor, state);
    else
        processor->FlattenSpecific(state);
    EditorContext* editor = workspace->Editor();
    const PString user = editor != nullptr ? editor->Settings().userName : PString();
    PString why;
    if (store->SaveProcessorPreset(TypeName(processor), name, user, state, &why) != 0) {
        // The pop-up stays, with the name typed, so that the user can try another.
        PString text = "The module preset could not be saved.";
        if (!why.IsEmpty()) {
            text += "\n";
            text += why;
        }
        UIWindowBase::ShowErrorMessageString(window, text);
        return;
    }
    if (window != nullptr && window->LockWindow()) {
        window->CloseTopLayer(true);
        window->UnlockWindow();
    }
}
