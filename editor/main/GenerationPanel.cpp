// The "Preset Generation/Mutation" panel that the status line's dice opens, and its
// "Generation Options" layer: the layouts to choose from and the modules the generator
// may use, each with whether it takes a module preset or random parameters.

#include "editor/main/GenerationPanel.h"

#include <algorithm>

#include "editor/context/EditorSettings.h"
#include "editor/context/presets/GenerationOptions.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/main/EditingContext.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/core/window/UIWindowTypes.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/fields/UIMenuField.h"
#include "ui/widgets/frames/UIBorder.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"

namespace {

constexpr uint32_t kLabelColour = 0xff0000;
constexpr uint32_t kOptionsIconColour = 0xb20000;
constexpr uint32_t kToggleIconColour = 0xf30000;
constexpr uint32_t kIconOnColour = 0xf10000;
// White at 40 of 255.
constexpr uint32_t kListBorderColour = 0x28FFFFFF;
// The list asks for this size however many modules there are; the scroll group around it takes
// care of rows that don't fit.
constexpr float kModuleListWidth = 300, kModuleListHeight = 400;
constexpr uint16_t kRulePreferredWidth = 0x0100, kRulePreferredHeight = 0x0200;

// The word's bit set while the button is on; the words live as long as the editor.
void SetBit(TArray<int32_t>& words, int32_t index, uint32_t bit, const UIButton* button) {
    // The index was fixed when the row was built, so one that no longer lies in the list is
    // dropped.
    if (index >= words.Count()) return;
    // The words are stored signed, so the bit work is done on an unsigned copy. With bit 2, a word
    // of 5 becomes 7 when the button is on, and 7 goes back to 5 when it is off; the other bits
    // stay.
    const auto bits = static_cast<uint32_t>(words[index]);
    words[index] = static_cast<int32_t>(button->GetState() != 0 ? bits | bit : bits & ~bit);
}

// A modal layer with the content below the anchor; the content is deleted when the window
// refuses it (0).
layer_id OpenBelow(UIWindowBase* window, UIButton* anchor, UIElement* content, const char* title) {
    // Named, so that it lives until the function returns and spans the opening call; an unnamed
    // object would be gone before it.
    const UILayerOpener scope(anchor);
    const layer_id layer = window->OpenStandardModalLayer(
        anchor->Frame(), UI_SIDE_BELOW, content, title, UIWindowBase::kModalNoButtons, 0, nullptr,
        true, false, false, false, -1, -1, nullptr, nullptr);
    // After a 0 the content and everything in it is gone, so a caller may go by the returned id
    // only.
    if (layer == 0) delete content;
    return layer;
}

UIButton* ActionButton(const char* label, float width, const char* help,
                       std::function<void(UIButton*)> click) {
    // The caller gives the width, so that buttons in different rows can line up; the height comes
    // from the button itself.
    UIButton* button = UIButton::UIButtonWithHandler(label, std::move(click));
    button->SetFixedWidth(width);
    button->FixHeightToPreferred();
    button->SetHelpText(help);
    return button;
}

// The button comes back without a click handler; Open attaches one that builds the layer's
// content.
UIButton* OptionsButton(const char* label, const char* help) {
    UIButton* button = CreateIconButton(IconCode("gear"), IconCode("gear"), true, help, 0,
                                        kOptionsIconColour, kIconOnColour);
    // Not drawn: the gear is its face; it names the button for the help and for tests.
    button->SetLabel(label, false);
    return button;
}

// A module row's toggle: on while its bit of the index-th word is set, usable while the
// module is allowed.
UIButton* OptionToggle(uint32_t icon, int32_t size, const char* help, TArray<int32_t>* words,
                       int32_t index, uint32_t bit) {
    UIButton* button =
        CreateIconButton(icon, icon, false, help, size, kToggleIconColour, kIconOnColour);
    // The index is not checked here, unlike in SetBit: the caller must pass one that is in the
    // list.
    const auto bits = static_cast<uint32_t>((*words)[index]);
    // Set before the click handler is attached, so showing the stored choice can't write to the
    // word. A module that isn't allowed still shows its choice, only disabled.
    button->SetState((bits & bit) != 0 ? 1 : 0);
    button->SetEnabled((bits & generation::kAllowed) != 0);
    // The handler keeps the list and the index, not the word's value: the row's other buttons
    // change the same word, and a copy taken here would undo their changes.
    button->SetClickHandler([words, index, bit](UIButton* b) { SetBit(*words, index, bit, b); });
    return button;
}

}  // namespace

UIElement* GenerationPanel::PrepareProcessorGenerationOptions() {
    // This comes before the rows are built, because they hold indexes into the list it may change.
    UpdateGenerationOptions();
    PFontEngine* fonts = PFontEngine::Instance();
    const auto line = static_cast<int32_t>(fonts->LineHeight());
    auto* list = new UIList(0);
    list->SetName("generationmodules");
    list->AddLayoutRule(kRulePreferredWidth, kModuleListWidth);
    list->AddLayoutRule(kRulePreferredHeight, kModuleListHeight);
    TArray<int32_t>* words = &Settings().generationOptions;
    for (int32_t i = 0; i < words->Count(); ++i) {
        const auto bits = static_cast<uint32_t>((*words)[i]);
        const int32_t type = generation::TypeOf(bits);
        UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
        row->SetSpacing(4);
        UIButton* preset =
            OptionToggle(IconCode("hear"), line, "Allow using a random processor preset.", words, i,
                         generation::kUsePreset);
        // Stays null for a module without the randomize bit, so the row then has no such toggle
        // and the check box's handler has to test for it.
        UIButton* randomise = nullptr;
        if ((bits & generation::kCanRandomize) != 0)
            randomise = OptionToggle(IconCode("dice"), line - 2,
                                     "Randomize module parameters.\nNot all modules offer this.",
                                     words, i, generation::kRandomize);
        // Every generated sound has its envelopes, whatever the envelope's word says.
        const bool envelope = type == generation::kEnvelopeType;
        // Made after the two toggles because its handler captures them, but added to the row
        // before them.
        auto* allowed = new UICheckBox(
            PartialProcessor::GetTypeName(type).String(),
            [words, i, preset, randomise, envelope](UIButton* box) {
                // The envelope's stored word is left as it is, even if the handler is called.
                if (envelope) return;
                SetBit(*words, i, generation::kAllowed, box);
                // Only the toggles' usability follows the box. Their own bits stay in the word, so
                // allowing the module again brings back the earlier choices.
                preset->SetEnabled(box->GetState() != 0);
                if (randomise != nullptr) randomise->SetEnabled(box->GetState() != 0);
            },
            false);
        PFont* bold = fonts->SystemBoldFont();
        allowed->SetFont(bold, nullptr);
        // The font got above is given back once the check box has been handed it; a null one has
        // nothing to release.
        if (bold != nullptr) bold->Release();
        allowed->SetHelpText("Allow using module in the generated preset");
        // The conditional applies to the whole "or", so the envelope shows as on whatever its word
        // holds.
        allowed->SetState(envelope || (bits & generation::kAllowed) != 0 ? 1 : 0);
        if (envelope) allowed->SetEnabled(false);
        row->AddChild(allowed);
        row->AddChild(preset);
        if (randomise != nullptr) row->AddChild(randomise);
        list->AddElementItem(row, -1, nullptr);
    }
    auto* border =
        new UIBorder(1, kListBorderColour, kListBorderColour, kListBorderColour, kListBorderColour);
    return new UIScrollGroup(0, "scroller", 0, 2, list, border);
}

// Built anew for each opening from the settings. Each choice is written to them at once, so
// closing the layer has nothing to save or take back.
UIElement* GenerationPanel::PrepareGenerationOptions() {
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "generationoptions", 0, 0);
    content->SetSpacing(6);

    auto* menu = new UIPopUp();
    // Every table row gets an item, even one that can't be chosen: the handler below uses an
    // item's place in the menu as its index in the table.
    for (const generation::LayoutRow& row : generation::kLayoutRows) {
        auto* item = new UIMenuItem(row.label);
        if (row.bit < 0) {
            item->SetEnabled(false);
        } else {
            // A row's bit is a position, not a mask: bit 3 gives the mask 8, which a stored layout
            // of 10 contains, so that item is marked.
            item->SetMarked(
                (static_cast<uint32_t>(Settings().generationLayout) & (1u << row.bit)) != 0);
        }
        menu->AddItem(item);
    }
    auto* layouts = new UIMenuField("", "Select", 0, menu, UI_MENU_FIELD_TOGGLE,
                                    [this](UIMenuField* field, UIMenuItem* chosen) {
                                        const int32_t index = field->GetMenu()->IndexOf(chosen);
                                        if (index < 0 || index >= generation::kLayoutRowCount)
                                            return;
                                        const int32_t bit = generation::kLayoutRows[index].bit;
                                        if (bit < 0) return;
                                        // Flips just the chosen layout: with bit 3, 10 becomes 2,
                                        // and choosing it again gives 10. Several layouts can be
                                        // on together.
                                        Settings().generationLayout ^=
                                            static_cast<int32_t>(1u << bit);
                                    });
    layouts->SetName("layouts");
    content->AddChild(new UILabelGroup("Configuration:", -1, layouts, 0, nullptr, kLabelColour));
    content->AddChild(UIString::UIStringPlain("Select Usable Modules:", true));
    content->AddChild(PrepareProcessorGenerationOptions());
    content->AddChild(UIString::UIStringPlain(
        "['hear']: use module preset    ['dice']: randomize parameters", true));
    return content;
}

void GenerationPanel::Open(UIButton* opener) {
    // Runs before the early return, so the choices follow the current sound even when no panel can
    // be shown.
    UpdateMutationOptions();
    if (Window() == nullptr || opener == nullptr) return;
    // Measured once from a text longer than either label and used for both action buttons, which
    // makes them equally wide.
    const float width = TextWidth("XXX Generate New Preset!");
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, "generation", 0, 0);
    content->SetMargins(10, 10, 10, 10);
    content->SetSpacing(6);

    UIElement* generate = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    generate->SetSpacing(6);
    generate->AddChild(ActionButton("Generate New Preset!", width,
                                    "Generate new preset randomly, based on the generation options",
                                    [this](UIButton*) { GenerateRandomPreset(); }));
    UIButton* generationOptions = OptionsButton("Generation Options...", "Edit generation options");
    // The content is made at the click, not with the panel, so it shows the settings as they are
    // then.
    generationOptions->SetClickHandler([this](UIButton* button) {
        OpenBelow(Window(), button, PrepareGenerationOptions(), "Generation Options");
    });
    generate->AddChild(generationOptions);
    content->AddChild(generate);

    UIElement* mutate = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    mutate->SetSpacing(6);
    mutate->AddChild(ActionButton(
        "Mutate Preset By", width, "Mutate current preset, based on the mutation options",
        [this](UIButton* button) {
            // The amount is read at the click, so it is the slider's latest. The sound is changed
            // first, then the workspace panels are refreshed, then the drawing follows.
            MutatePreset(state_.mutationAmount);
            if (UIWorkspace* workspace = editing_.Workspace(); workspace != nullptr)
                workspace->RefreshPanels(nullptr);
            Window()->RedrawAll();
            // The button may sit in a window other than the main one; that window is redrawn too,
            // but the same window isn't redrawn twice.
            if (UIWindowBase* own = button->Window(); own != nullptr && own != Window())
                own->RedrawAll();
        }));
    auto* amount = new UISliderControl(
        TextWidth("0%___30%__100%"), nullptr, "[b]%0F%%[/b]", PresetGenerationState::kMinimumAmount,
        PresetGenerationState::kMaximumAmount, "1%", "100%", nullptr, 0);
    amount->SetName("mutationamount");
    amount->SetHelpText("Set percentage to change parameters by.");
    amount->SetValue(state_.mutationAmount, 3);
    // Moving the slider mutates nothing, it only stores the amount. The value is kept within the
    // limits and outlives the panel, so the next opening starts from it.
    amount->SetActionHandler([this](UISliderControl* slider, ui_action) {
        state_.mutationAmount =
            std::clamp(slider->GetDisplayValue(), PresetGenerationState::kMinimumAmount,
                       PresetGenerationState::kMaximumAmount);
    });
    mutate->AddChild(amount);
    UIButton* mutationOptions = OptionsButton("Mutation Options...", "Edit mutation options");
    mutationOptions->SetClickHandler([this](UIButton* button) {
        // Repeated here because the sound may have been replaced while the panel was open, for
        // instance by its own generate button; the choices must match before the content is built
        // from them.
        UpdateMutationOptions();
        OpenBelow(Window(), button, PrepareMutationOptions(), "Mutation Options");
    });
    mutate->AddChild(mutationOptions);
    content->AddChild(mutate);

    const layer_id layer = OpenBelow(Window(), opener, content, "Preset Generation/Mutation");
    if (layer == 0) {
        // No layer means no close handler to switch the opener off, so it is done here.
        opener->SetState(0);
        return;
    }
    UIWindowBase* window = Window();
    // The handler captures the window and the opener, not the panel object, so both must still
    // exist when the layer closes.
    window->SetLayerCloseHandler(layer, [window, opener](layer_id) {
        // Without the lock the opener is left alone, and there is nothing to unlock.
        if (!window->LockWindow()) return;
        opener->SetState(0);
        window->UnlockWindow();
    });
}
