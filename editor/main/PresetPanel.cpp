// The preset panel ("Preset Properties") that the status line's preset name opens: the
// working preset's names, notes, marks and classification, the current sound's voicing,
// and starting a new preset or saving this one. The controls write straight into the
// working preset and the sound, so closing the panel applies nothing.

#include <memory>

#include "editor/context/presets/PresetClassification.h"
#include "editor/main/OrvexEditor.h"
#include "engine/sound/Sound.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr uint32_t kEntryStyle = 195;
constexpr float kEntryWidth = 200;
constexpr uint32_t kLabelColour = 0xff0000;

float TextWidth(const char* text) {
    return static_cast<float>(PFontEngine::Instance()->StringWidth(text));
}

UIElement* Row() {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(4);
    return row;
}

// The width is passed twice, as lower and upper limit, so the layout can neither shrink nor
// stretch the gap.
UIElement* Space(float width) {
    return UIElement::UIElementLimits(0, width, width, 0, 0, 0, 0);
}

// Callers pass the same column for each row, which lines the controls up under one another.
UILabelGroup* Labelled(const char* label, float column, UIElement* control) {
    return new UILabelGroup(label, column, control, 0, nullptr, kLabelColour);
}

// The state given here is only a starting value: both callers pass false, and RefreshPresetPanel
// sets the real one from the preset's flags.
UIButton* MarkButton(const char* label, bool on, const char* help) {
    auto* button = new UIButton(label, nullptr, nullptr);
    button->SetButtonFlags(kButtonToggle);
    button->SetStateQuiet(on ? 1 : 0);
    button->SetHelpText(help);
    return button;
}

}  // namespace

// Looks at the preset selected in the store, not at the working copy. Either flag is enough to
// refuse: a preset marked online but not factory still cannot be overwritten. With nothing
// selected the answer is false, which leaves only saving as new.
bool OrvexEditor::CanOverwriteSelected() const {
    return selected_ != nullptr && (selected_->flags & (kPresetFactory | kPresetOnline)) == 0;
}

// Both conditions are needed: the working preset is the user's own, and online presets are
// switched on in the settings. current_ must not be null.
bool OrvexEditor::CanShareCurrent() const {
    return (current_->flags & kPresetUser) != 0 && settings_.loadOnlinePresets != 0;
}

// Builds the controls, fills them through RefreshPresetPanel and only then opens the layer. The
// handlers read current_ when they run, so they write to whichever preset is the working one at
// that moment. The source button must outlive the layer, because the close handler uses it.
void OrvexEditor::OpenPresetPanel(UIButton* source) {
    if (window_ == nullptr || source == nullptr) return;
    // The extra letter leaves a gap between the label and its control.
    const float column = TextWidth("Author:X");
    PresetPanelControls& c = presetPanel_;
    // c refers to the member, so this forgets the controls of an earlier panel, and the
    // assignments below are what RefreshPresetPanel sees.
    c = PresetPanelControls();
    UIElement* panel = UIElement::UIElementGroup(UI_VERTICAL, "presetpanel", 0, 0);
    panel->SetMargins(10, 10, 10, 10);
    panel->SetSpacing(4);

    c.name = UITextControl::UITextControlWithWidth(kEntryWidth, "Name:", column, kEntryStyle);
    c.name->SetHelpText("Preset name");
    c.name->SetEnterHandler([this](UITextControl* entry) {
        current_->name = entry->Text();
        // The status line may not have its name button, and the name is stored either way.
        if (status_.presetName != nullptr)
            status_.presetName->SetLabel(current_->name.String(), true);
    });
    c.author = UITextControl::UITextControlWithWidth(kEntryWidth, "Author:", column, kEntryStyle);
    c.author->SetEnabled(false);
    c.author->SetHelpText(
        "Original author name.\nWhen you save a preset, your name will be placed in the preset "
        "as the author.");
    c.notes = UITextControl::UITextControlWithWidth(kEntryWidth, "Notes:", column, kEntryStyle);
    c.notes->SetHelpText("Preset notes");
    c.notes->SetEnterHandler([this](UITextControl* entry) { current_->note = entry->Text(); });
    panel->AddChildren3(c.name, c.author, c.notes);

    UIElement* marks = Row();
    c.favourite = MarkButton("['star'] Favourite", false, "Set as favourite preset");
    // Only the favourite bit is set or cleared; the other flags of the working preset stay as they
    // are.
    c.favourite->SetClickHandler([this](UIButton* button) {
        current_->flags = button->GetState() != 0 ? current_->flags | kPresetFavourite
                                                  : current_->flags & ~kPresetFavourite;
    });
    c.shared = MarkButton("['clup'] Shared", false,
                          "Share this preset with other users.\nWhen set, the preset will be "
                          "uploaded to the online\npreset repository when you exit the program.");
    c.shared->SetClickHandler([this](UIButton* button) {
        current_->flags = button->GetState() != 0 ? current_->flags | kPresetShared
                                                  : current_->flags & ~kPresetShared;
    });
    // The row adds its own spacing of 4 after the spacer: with a column of 60 the spacer is 52
    // wide and the first mark starts at 56.
    marks->AddChildren3(Space(column - 8), c.favourite, c.shared);
    panel->AddChild(marks);

    UIElement* voicing = Row();
    c.voices = new UIUniversalController(kChoiceOneOf, kChoiceButtons | kChoiceMenuField);
    // These numbers go to SetPlayMode unchanged and come back from GetPlayMode, so they must stay
    // equal to the sound's play modes.
    c.voices->AddItem("Poly", 0)->AddItem("Mono", 1)->AddItem("Mono+Legato", 2);
    c.voices->SetHelpText("Polyphonic/monophonic preset options");
    // The sound is looked up on each change instead of being captured, since loading a preset can
    // replace it. Without a sound the choice has no effect.
    c.voices->SetActionHandler([this](UIUniversalControllerT<int32_t>* choice, ui_action) {
        if (Sound* sound = EditedSound()) sound->SetPlayMode(choice->GetValue());
    });
    UIButton* more = UIButton::UIButtonWithHandler(
        "More ▸", [this](UIButton* button) { OpenVoicingPanel(button); });
    voicing->AddChildren({Labelled("Voices:", column, c.voices), more});
    panel->AddChild(voicing);

    c.type = new UIUniversalController(kChoiceOneOf, kChoiceMenuField);
    // The type's bit passes through the controller as a signed number and is cast back in the
    // handler. Even the top bit survives: 0x80000000 becomes -2147483648 and then 0x80000000
    // again.
    for (const InstrumentType& type : InstrumentTypesSorted())
        c.type->AddItem(type.name, static_cast<int32_t>(type.bit));
    c.type->SetHelpText("Instrument type");
    c.type->SetActionHandler([this](UIUniversalControllerT<int32_t>* choice, ui_action) {
        current_->instrumentType = static_cast<uint32_t>(choice->GetValue());
    });
    panel->AddChild(Labelled("Type:", column, c.type));

    // Tags can be combined and take 64 bits, hence the wider controller: choosing tags with bits
    // 0x1 and 0x4 stores 0x5.
    c.tags = new UIUniversalControllerT<uint64_t>(kChoiceBits, kChoiceMenuField);
    for (const PresetTag& tag : PresetTagsSorted()) c.tags->AddItem(tag.name, tag.bit);
    c.tags->SetHelpText("Preset tags");
    c.tags->SetActionHandler([this](UIUniversalControllerT<uint64_t>* choice, ui_action) {
        current_->tags = choice->GetValue();
    });
    panel->AddChild(Labelled("Tags:", column, c.tags));

    panel->AddChild(UIElement::UIElementLimits(0, 0, 0, 10, 10, 0, 0));
    UIElement* buttons = Row();
    // The panel stays open, so its controls have to be filled again from the preset that is
    // current afterwards.
    UIButton* fresh = UIButton::UIButtonWithHandler("New Preset!", [this](UIButton*) {
        AfterPresetLoaded();
        RefreshPresetPanel();
    });
    fresh->SetHelpText("Create new preset from scratch");
    UIButton* saveAsNew = UIButton::UIButtonWithHandler("Save As New Preset", [this](UIButton* b) {
        if (presetPanelSave_.saveAsNew) presetPanelSave_.saveAsNew(b);
    });
    c.save = UIButton::UIButtonWithHandler("Save Preset", [this](UIButton* b) {
        if (presetPanelSave_.save) presetPanelSave_.save(b);
    });
    // The spacer between the buttons may grow from 1 to 2000, which pushes the two save buttons to
    // the right edge.
    buttons->AddChildren(
        {fresh, UIElement::UIElementLimits(0, 1, 2000, 0, 0, 1, 0), saveAsNew, c.save});
    panel->AddChild(buttons);
    RefreshPresetPanel();

    PRect anchor = source->Frame();
    anchor.OffsetBy(24, 0);
    const UILayerOpener scope(source);
    c.layer = window_->OpenStandardModalLayer(anchor, 1, panel, "Preset Properties",
                                              UIWindowBase::kModalNoButtons, 0, nullptr, true,
                                              false, false, false, -1, -1, nullptr, nullptr);
    // The panel was not taken over, so it is deleted here. The controls must be forgotten with it,
    // or the next refresh would write into deleted objects.
    if (c.layer == 0) {
        delete panel;
        presetPanel_ = PresetPanelControls();
        source->SetState(0);
        return;
    }
    // The controls are forgotten before the window is locked, so a failed lock cannot leave
    // pointers to the closed panel behind. The button then shows the name as it was edited.
    window_->SetLayerCloseHandler(c.layer, [this, source](layer_id) {
        presetPanel_ = PresetPanelControls();
        if (!window_->LockWindow()) return;
        source->SetLabel(current_->name.String(), false);
        source->SetState(0);
        window_->RedrawAll();
        window_->UnlockWindow();
    });
}

// The name field doubles as the sign that a panel exists, so this may be called at any time.
// During opening the layer is still 0 and no layout is scheduled. Without a sound the voices show
// 0, "Poly".
void OrvexEditor::RefreshPresetPanel() {
    PresetPanelControls& c = presetPanel_;
    if (c.name == nullptr) return;
    c.name->SetTextString(current_->name);
    c.author->SetTextString(current_->author);
    c.notes->SetTextString(current_->note);
    c.favourite->SetStateQuiet((current_->flags & kPresetFavourite) != 0 ? 1 : 0);
    c.shared->SetStateQuiet((current_->flags & kPresetShared) != 0 ? 1 : 0);
    c.shared->SetEnabled(CanShareCurrent());
    const Sound* sound = EditedSound();
    c.voices->SetValue(sound != nullptr ? sound->GetPlayMode() : 0);
    c.type->SetValue(static_cast<int32_t>(current_->instrumentType));
    c.tags->SetValue(current_->tags);
    c.save->SetEnabled(CanOverwriteSelected());
    if (window_ != nullptr && c.layer != 0) window_->ScheduleLayerLayout(c.layer, nullptr, true);
}

// Needs a current sound, because the panel is built for it. No pointers to its controls are kept
// here, so a failed opening only has to delete the panel.
void OrvexEditor::OpenVoicingPanel(UIElement* source) {
    Sound* sound = EditedSound();
    if (window_ == nullptr || source == nullptr || sound == nullptr) return;
    UIElement* panel = BuildVoicingPanel(sound);
    const UILayerOpener scope(source);
    if (window_->OpenStandardModalLayer(source->Frame(), 0, panel, "More voicing options",
                                        UIWindowBase::kModalNoButtons, 0, nullptr, true, false,
                                        false, false, -1, -1, nullptr, nullptr) == 0)
        delete panel;
}
