// The preset panel ("Preset Properties") that the status line's preset name opens: the
// working preset's names, notes, marks and classification, the current sound's voicing,
// and starting a new preset or saving this one. The controls write straight into the
// working preset and the sound, so closing the panel applies nothing.

#include "editor/main/PresetProperties.h"

#include <memory>

#include "editor/context/EditorSettings.h"
#include "editor/context/presets/PresetClassification.h"
#include "editor/context/presets/SynthPreset.h"
#include "editor/main/EditingContext.h"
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

// Measured with the font engine, so the label column follows the font instead of a fixed number.
float TextWidth(const char* text) {
    return static_cast<float>(PFontEngine::Instance()->StringWidth(text));
}

UIElement* Row() {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(4);
    return row;
}

// Equal limits make a gap of exactly this width, whatever room the row has.
UIElement* Space(float width) {
    return UIElement::UIElementLimits(0, width, width, 0, 0, 0, 0);
}

UILabelGroup* Labelled(const char* label, float column, UIElement* control) {
    return new UILabelGroup(label, column, control, 0, nullptr, kLabelColour);
}

// No click handler is attached yet; Open adds it, and Refresh later sets the state that matches
// the preset.
UIButton* MarkButton(const char* label, bool on, const char* help) {
    auto* button = new UIButton(label, nullptr, nullptr);
    button->SetButtonFlags(kButtonToggle);
    button->SetStateQuiet(on ? 1 : 0);
    button->SetHelpText(help);
    return button;
}

}  // namespace

// Judges the preset chosen in the list, which can differ from the one being edited. The mask
// catches either flag, so a factory preset is refused even when it is not an online one. Refresh
// uses the answer to enable "Save Preset" alone; "Save As New Preset" stays available.
bool PresetProperties::CanOverwriteSelected() const {
    const SynthPreset* selected = editing_.SelectedPreset();
    return selected != nullptr && (selected->flags & (kPresetFactory | kPresetOnline)) == 0;
}

// A preset that is not the user's own cannot be shared, nor can any while online presets are
// switched off in the settings.
bool PresetProperties::CanShareCurrent() const {
    return (editing_.CurrentPreset().flags & kPresetUser) != 0 && Settings().loadOnlinePresets != 0;
}

// Opens in a fixed order: build the controls, fill them with Refresh, then hand the panel to the
// window. Changes reach the preset and the sound through editing_, while saving, voicing and the
// name display go through the callbacks in actions_. The source button has to live as long as the
// layer.
void PresetProperties::Open(UIButton* source) {
    if (Window() == nullptr || source == nullptr) return;
    const float column = TextWidth("Author:X");
    PresetPanelControls& c = controls_;
    // Since c is a reference to controls_, this drops pointers from an earlier opening, and each
    // control assigned below is at once visible to Refresh.
    c = PresetPanelControls();
    UIElement* panel = UIElement::UIElementGroup(UI_VERTICAL, "presetpanel", 0, 0);
    panel->SetMargins(10, 10, 10, 10);
    panel->SetSpacing(4);

    c.name = UITextControl::UITextControlWithWidth(kEntryWidth, "Name:", column, kEntryStyle);
    c.name->SetHelpText("Preset name");
    // The name is written before the callback runs, so whoever displays it can read the new one
    // from the edited preset.
    c.name->SetEnterHandler([this](UITextControl* entry) {
        editing_.EditedPreset().name = entry->Text();
        if (actions_.nameChanged) actions_.nameChanged();
    });
    c.author = UITextControl::UITextControlWithWidth(kEntryWidth, "Author:", column, kEntryStyle);
    // The author can be read but not typed in; Refresh fills the field.
    c.author->SetEnabled(false);
    c.author->SetHelpText(
        "Original author name.\nWhen you save a preset, your name will be placed in the preset "
        "as the author.");
    c.notes = UITextControl::UITextControlWithWidth(kEntryWidth, "Notes:", column, kEntryStyle);
    c.notes->SetHelpText("Preset notes");
    c.notes->SetEnterHandler(
        [this](UITextControl* entry) { editing_.EditedPreset().note = entry->Text(); });
    panel->AddChildren3(c.name, c.author, c.notes);

    UIElement* marks = Row();
    c.favourite = MarkButton("['star'] Favourite", false, "Set as favourite preset");
    c.favourite->SetClickHandler([this](UIButton* button) {
        editing_.EditedPreset().flags = button->GetState() != 0
                                            ? editing_.EditedPreset().flags | kPresetFavourite
                                            : editing_.EditedPreset().flags & ~kPresetFavourite;
    });
    c.shared = MarkButton("['clup'] Shared", false,
                          "Share this preset with other users.\nWhen set, the preset will be "
                          "uploaded to the online\npreset repository when you exit the program.");
    // This only marks the preset. Whether the button can be used at all is decided in Refresh,
    // through CanShareCurrent.
    c.shared->SetClickHandler([this](UIButton* button) {
        editing_.EditedPreset().flags = button->GetState() != 0
                                            ? editing_.EditedPreset().flags | kPresetShared
                                            : editing_.EditedPreset().flags & ~kPresetShared;
    });
    // The 8 taken off is partly given back by the row's spacing of 4, so the marks begin 4 to the
    // left of the column.
    marks->AddChildren3(Space(column - 8), c.favourite, c.shared);
    panel->AddChild(marks);

    UIElement* voicing = Row();
    c.voices = new UIUniversalController(kChoiceOneOf, kChoiceButtons | kChoiceMenuField);
    // The values are the sound's play modes themselves: choosing "Mono+Legato" calls
    // SetPlayMode(2), and Refresh selects the entry by the number that GetPlayMode returns.
    c.voices->AddItem("Poly", 0)->AddItem("Mono", 1)->AddItem("Mono+Legato", 2);
    c.voices->SetHelpText("Polyphonic/monophonic preset options");
    c.voices->SetActionHandler([this](UIUniversalControllerT<int32_t>* choice, ui_action) {
        if (Sound* sound = editing_.EditedSound()) sound->SetPlayMode(choice->GetValue());
    });
    // The callback is tested at the click, not when the panel is built, so it may be set later;
    // until then the button does nothing.
    UIButton* more = UIButton::UIButtonWithHandler("More ▸", [this](UIButton* button) {
        if (actions_.openVoicing) actions_.openVoicing(button);
    });
    voicing->AddChildren({Labelled("Voices:", column, c.voices), more});
    panel->AddChild(voicing);

    c.type = new UIUniversalController(kChoiceOneOf, kChoiceMenuField);
    // The controller holds signed 32-bit values, so the bit is cast on the way in and back to
    // unsigned in the handler, with no bit lost.
    for (const InstrumentType& type : InstrumentTypesSorted())
        c.type->AddItem(type.name, static_cast<int32_t>(type.bit));
    c.type->SetHelpText("Instrument type");
    c.type->SetActionHandler([this](UIUniversalControllerT<int32_t>* choice, ui_action) {
        editing_.EditedPreset().instrumentType = static_cast<uint32_t>(choice->GetValue());
    });
    panel->AddChild(Labelled("Type:", column, c.type));

    // The value is a set of bits and not a single entry: with 0x2 and 0x8 chosen, the preset's
    // tags become 0xA. The type above allows just one.
    c.tags = new UIUniversalControllerT<uint64_t>(kChoiceBits, kChoiceMenuField);
    for (const PresetTag& tag : PresetTagsSorted()) c.tags->AddItem(tag.name, tag.bit);
    c.tags->SetHelpText("Preset tags");
    c.tags->SetActionHandler([this](UIUniversalControllerT<uint64_t>* choice, ui_action) {
        editing_.EditedPreset().tags = choice->GetValue();
    });
    panel->AddChild(Labelled("Tags:", column, c.tags));

    panel->AddChild(UIElement::UIElementLimits(0, 0, 0, 10, 10, 0, 0));
    UIElement* buttons = Row();
    // Resetting the preset does not touch the open controls, so Refresh follows to replace the old
    // name, marks and tags on screen.
    UIButton* fresh = UIButton::UIButtonWithHandler("New Preset!", [this](UIButton*) {
        editing_.AfterPresetLoaded();
        Refresh();
    });
    fresh->SetHelpText("Create new preset from scratch");
    UIButton* saveAsNew = UIButton::UIButtonWithHandler("Save As New Preset", [this](UIButton* b) {
        if (actions_.saveAsNew) actions_.saveAsNew(b);
    });
    c.save = UIButton::UIButtonWithHandler("Save Preset", [this](UIButton* b) {
        if (actions_.save) actions_.save(b);
    });
    buttons->AddChildren(
        {fresh, UIElement::UIElementLimits(0, 1, 2000, 0, 0, 1, 0), saveAsNew, c.save});
    panel->AddChild(buttons);
    // Filling comes before opening, so the window receives a panel that already shows the preset.
    // As the layer is still 0, Refresh leaves out the layout request.
    Refresh();

    PRect anchor = source->Frame();
    anchor.OffsetBy(24, 0);
    const UILayerOpener scope(source);
    c.layer = Window()->OpenStandardModalLayer(anchor, 1, panel, "Preset Properties",
                                               UIWindowBase::kModalNoButtons, 0, nullptr, true,
                                               false, false, false, -1, -1, nullptr, nullptr);
    // A layer of 0 means that the window did not take the panel, so it still belongs to this
    // method. Deleting it also deletes the controls, hence the reset; the source button is
    // switched off because nothing opened.
    if (c.layer == 0) {
        delete panel;
        controls_ = PresetPanelControls();
        source->SetState(0);
        return;
    }
    // Clearing the controls comes first and needs no lock, so a later Refresh returns early even
    // if the window can no longer be locked. The label is set again because the name may have
    // changed while the panel was open.
    Window()->SetLayerCloseHandler(c.layer, [this, source](layer_id) {
        controls_ = PresetPanelControls();
        if (!Window()->LockWindow()) return;
        source->SetLabel(editing_.EditedPreset().name.String(), false);
        source->SetState(0);
        Window()->RedrawAll();
        Window()->UnlockWindow();
    });
}

// Does nothing while no panel is open, which it tells from the name field, so callers need not
// check. It copies one way, from the preset and sound to the controls, and asks for a new layout
// only once the layer exists.
void PresetProperties::Refresh() {
    PresetPanelControls& c = controls_;
    if (c.name == nullptr) return;
    c.name->SetTextString(editing_.EditedPreset().name);
    c.author->SetTextString(editing_.EditedPreset().author);
    c.notes->SetTextString(editing_.EditedPreset().note);
    c.favourite->SetStateQuiet((editing_.EditedPreset().flags & kPresetFavourite) != 0 ? 1 : 0);
    c.shared->SetStateQuiet((editing_.EditedPreset().flags & kPresetShared) != 0 ? 1 : 0);
    c.shared->SetEnabled(CanShareCurrent());
    const Sound* sound = editing_.EditedSound();
    // Without a sound the choice falls back to 0, the "Poly" entry.
    c.voices->SetValue(sound != nullptr ? sound->GetPlayMode() : 0);
    c.type->SetValue(static_cast<int32_t>(editing_.EditedPreset().instrumentType));
    c.tags->SetValue(editing_.EditedPreset().tags);
    c.save->SetEnabled(CanOverwriteSelected());
    if (Window() != nullptr && c.layer != 0) Window()->ScheduleLayerLayout(c.layer, nullptr, true);
}
