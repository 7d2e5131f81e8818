// Preset mutation: the choices kept for each processor of the current sound, the mutation
// that applies them, and the "Mutation Options" list that edits them.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/attributes/DataItem.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/main/EditingContext.h"
#include "editor/main/GenerationPanel.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"

namespace {

// The processor's attribute that holds the mark of the choice made for it.
constexpr const char* kMarkName = "mutation_choice";
// White at 40 of 255.
constexpr uint32_t kListBorderColour = 0x28FFFFFF;
constexpr float kListWidth = 320, kListHeight = 500;
constexpr uint16_t kRulePreferredWidth = 0x0100, kRulePreferredHeight = 0x0200;
constexpr float kIndent = 18;

// A choice matches when both the address and the mark agree. The address alone is not enough,
// because a new processor can be allocated where a deleted one was. A choice with mark 7 is
// refused for a processor at the same address that has no mark or a different one. Only the
// argument is dereferenced, not choice.processor, which may point to a deleted object.
bool ChoiceBelongsTo(const MutationChoice& choice, PartialProcessor* processor) {
    if (choice.processor != processor) return false;
    const DataItem* mark = processor->FindDataItem(kMarkName);
    return mark != nullptr && mark->AsInt32() == choice.mark;
}

// The click handler starts out empty; PrepareMutationOptions sets it once the boxes it has to
// reach exist.
UICheckBox* CheckBox(const char* label) {
    return new UICheckBox(label, std::function<void(UIButton*)>(), false);
}

// A row of the options list, indented by level.
UIElement* Row(UIElement* box, int32_t level) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    if (level > 0) {
        // Level 1 is indented by 18 and level 2 by 36; level 0 gets no spacer.
        const float indent = kIndent * static_cast<float>(level);
        row->AddChild(new UIElement(PRect(0, 0, 1, 1), nullptr, 0, indent, indent, 1, 1, 0, 0));
    }
    row->AddChild(box);
    return row;
}

}  // namespace

// Brings the choices in line with the sound's processors: a choice whose processor is still there
// moves over with its settings, a new processor gets a fresh choice, and the rest are deleted. The
// result follows the order in which the sound visits its processors, and is empty without a sound.
void GenerationPanel::UpdateMutationOptions() {
    TObjectList<MutationChoice*>& choices = state_.mutationChoices;
    std::vector<MutationChoice*> aside;
    for (MutationChoice* choice : choices) aside.push_back(choice);
    // Ownership is switched off while the list is emptied, so the choices live on in the vector.
    // Until each one is put back or deleted, this method is responsible for them.
    choices.SetOwning(false);
    choices.MakeEmpty();
    choices.SetOwning(true);

    Sound* sound = editing_.EditedSound();
    std::vector<std::pair<PartialProcessor*, PString>> processors;
    if (sound != nullptr) {
        std::lock_guard<std::mutex> hold(sound->Mutex());
        sound->ForEachProcessorPrivate([&processors, sound](PartialProcessor* p) {
            processors.emplace_back(p, sound->GetProcessorLabel(p));
        });
    }
    for (const auto& entry : processors) {
        PartialProcessor* processor = entry.first;
        // Slots whose choice was already handed back are null, so that test has to come before the
        // dereference.
        auto kept = std::find_if(aside.begin(), aside.end(), [processor](MutationChoice* c) {
            return c != nullptr && ChoiceBelongsTo(*c, processor);
        });
        if (kept != aside.end()) {
            // The choice returns to the owning list and its slot is cleared, so the delete loop at
            // the end passes over it. Otherwise the list would be left holding a deleted object.
            choices.AddItem(*kept);
            *kept = nullptr;
            continue;
        }
        auto* choice = new MutationChoice();
        choice->processor = processor;
        choice->label = entry.second;
        processor->GetMutateOptions(&choice->parameters);
        choice->mark = state_.nextMark++;
        // If the processor already has the item, say with an old mark of 3, SetInt32 replaces it.
        // Without that the next update would not recognise the pair and would drop the user's
        // settings.
        processor->FindOrAddDataItem(kMarkName, choice->mark, false)->SetInt32(choice->mark);
        choices.AddItem(choice);
    }
    // Their processors are gone.
    for (MutationChoice* left : aside) delete left;
}

// Nothing is filtered here: disabled choices are passed on too, with their flags inside them. An
// amount outside the two limits is pulled to the nearer one.
void GenerationPanel::MutatePreset(float amount) {
    // Choices of processors that went since they were made must not be applied.
    UpdateMutationOptions();
    TList<ProcessorMutateOption*> options;
    for (MutationChoice* choice : state_.mutationChoices) options.AddItem(choice);
    if (editor_.ProcessorPresets() == nullptr) return;
    editor_.ProcessorPresets()->ApplyRandomProcessorPresets(
        options, std::clamp(amount, PresetGenerationState::kMinimumAmount,
                            PresetGenerationState::kMaximumAmount));
}

// Shows the choices as they stand without updating them. Their processors must still exist,
// because the loop reads the flags through the pointer, so UpdateMutationOptions has to come first
// after a change of sound.
UIElement* GenerationPanel::PrepareMutationOptions() {
    auto* list = new UIList(0);
    list->SetName("mutationoptions");
    list->AddLayoutRule(kRulePreferredWidth, kListWidth);
    list->AddLayoutRule(kRulePreferredHeight, kListHeight);
    // The boxes find their choice by its mark: the list may outlive a choice.
    auto find = [this](int32_t mark) -> MutationChoice* {
        for (MutationChoice* choice : state_.mutationChoices)
            if (choice->mark == mark) return choice;
        return nullptr;
    };
    for (MutationChoice* choice : state_.mutationChoices) {
        if (choice->processor == nullptr || (choice->processor->flags & kProcessorHasPresets) == 0)
            continue;
        const int32_t mark = choice->mark;
        auto* enabled = CheckBox(choice->label.String());
        auto* presets = CheckBox("Allow Preset Selection");
        auto* changes = CheckBox("Allow Parameter Changes");
        // Two click handlers need these boxes after this method has returned, so they share the
        // vector. It only refers to the boxes; the row group holds them.
        auto parameterBoxes = std::make_shared<std::vector<UIButton*>>();
        for (int32_t i = 0; i < choice->parameters.CountItems(); ++i) {
            ProcessorParameterMutateOption* parameter = choice->parameters.ItemAt(i);
            auto* box = CheckBox(parameter->name.String());
            box->SetState(parameter->selected ? 1 : 0);
            // A parameter box can be used only while both switches above it are on: with the
            // processor enabled but parameter changes off, it starts greyed out.
            box->SetEnabled(choice->enabled && choice->allowParameterChanges);
            box->SetHelpText("Allow parameter change");
            box->SetClickHandler([find, mark, i](UIButton* b) {
                if (MutationChoice* c = find(mark); c != nullptr && i < c->parameters.CountItems())
                    c->parameters.ItemAt(i)->selected = b->GetState() != 0;
            });
            parameterBoxes->push_back(box);
        }
        auto enableParameters = [parameterBoxes](bool on) {
            for (UIButton* box : *parameterBoxes) box->SetEnabled(on);
        };

        enabled->SetState(choice->enabled ? 1 : 0);
        enabled->SetHelpText("Allow mutating processor options");
        // Switching the processor off only greys out the boxes below it. Their own flags stay, so
        // switching it on again brings the earlier choices back.
        enabled->SetClickHandler([find, mark, presets, changes, enableParameters](UIButton* b) {
            MutationChoice* c = find(mark);
            if (c == nullptr) return;
            c->enabled = b->GetState() != 0;
            const UIWindowLockGuard hold(b->Window(), true);
            presets->SetEnabled(c->enabled);
            changes->SetEnabled(c->enabled);
            enableParameters(c->enabled && c->allowParameterChanges);
        });
        presets->SetState(choice->allowPresetSelection ? 1 : 0);
        presets->SetEnabled(choice->enabled);
        presets->SetHelpText("Allow selecting a random processor preset");
        presets->SetClickHandler([find, mark](UIButton* b) {
            if (MutationChoice* c = find(mark)) c->allowPresetSelection = b->GetState() != 0;
        });
        changes->SetState(choice->allowParameterChanges ? 1 : 0);
        changes->SetEnabled(choice->enabled);
        changes->SetHelpText("Allow random parameter changes");
        changes->SetClickHandler([find, mark, enableParameters](UIButton* b) {
            MutationChoice* c = find(mark);
            if (c == nullptr) return;
            c->allowParameterChanges = b->GetState() != 0;
            enableParameters(c->enabled && c->allowParameterChanges);
        });

        list->AddElementItem(Row(enabled, 0), -1, nullptr);
        list->AddElementItem(Row(presets, 1), -1, nullptr);
        list->AddElementItem(Row(changes, 1), -1, nullptr);
        // A processor without parameters gets no third row, rather than an empty one. Otherwise
        // its parameter boxes share one list item.
        if (!parameterBoxes->empty()) {
            UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
            group->SetSpacing(0);
            for (UIButton* box : *parameterBoxes) group->AddChild(box);
            list->AddElementItem(Row(group, 2), -1, nullptr);
        }
    }
    auto* border =
        new UIBorder(1, kListBorderColour, kListBorderColour, kListBorderColour, kListBorderColour);
    return new UIScrollGroup(0, "scroller", 0, 2, list, border);
}
