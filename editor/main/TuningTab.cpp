// The Tuning tab: middle A, a preset or an imported file, the base note and the twelve
// pitch classes as cents or ratios, or the table note by note; reset and save.

#include "editor/main/TuningTab.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

#include "base/strings/NoteNames.h"
#include "editor/context/EditorSettings.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/main/SettingsPanelFrame.h"
#include "editor/main/TuningEntries.h"
#include "editor/main/TuningPresets.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/draw/ColorFunctions.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIScrollGroup.h"
#include "ui/widgets/lists/UIList.h"

namespace {

// Builds the tuning panel and keeps its two views in step with the engine's tuning: twelve boxes,
// counted from the base note, and a list of 128 MIDI notes. Build stores the controls in
// controls_, and the refill methods return early while the ones they need are null, so the
// containers and the entry row must exist before those methods run. Handlers change the tuning or
// the setting first and rebuild after, because the builders read both afresh. ShowTuningView only
// switches views; the list has to be filled before it is shown.
constexpr uint32_t kPitchClassEntryStyle = 4291;
constexpr uint32_t kFrequencyEntryStyle = 195;
constexpr uint32_t kNoteListFlags = 3;
constexpr float kNoteListMinHeight = 440;
constexpr float kNoteListScrollStep = 23;
constexpr float kBoxMargin = 8;
constexpr float kGapBeforeButtons = 20;
// The row's spacing, the entry's border and a margin before the scroll bar.
constexpr float kNoteRowRoom = 60;
// Compared with the stored editNotesAs setting; any other stored value counts as cents.
constexpr int32_t kEditAsRatio = 1;

const char* const kBaseNoteNames[12] = {"C",     "C#/Db", "D",     "D#/Eb", "E",     "F",
                                        "F#/Gb", "G",     "G#/Ab", "A",     "A#/Bb", "B"};

// Takes a pitch class counted from C (0 to 11), not a position counted from the base note; it
// decides the shade of a box.
bool IsSharp(int32_t pitchClass) {
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 ||
           pitchClass == 10;
}

UIElement* Row(std::initializer_list<UIElement*> children) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->SetSpacing(6);
    for (UIElement* child : children) row->AddChild(child);
    return row;
}

}  // namespace

// Creates the controls, points controls_ at them and ends by choosing the view that fits the
// tuning. A later call makes new controls but keeps the presets already read.
UIElement* TuningTab::Build() {
    TuningPanelControls& c = controls_;
    // Loading appends to the list, so without this flag a second build would offer each preset
    // twice.
    if (!c.presetsLoaded) {
        PString problem;
        if (LoadTuningPresets(&problem) != 0) {
            PString message =
                PString("Tuning presets could not be read from path:\n") + TuningPresetsPath();
            // Where the file can be mended, the user is told where, in a sentence of its own.
            if (!problem.IsEmpty()) {
                // The text is not empty here, so a first character exists to be capitalised. The
                // cast to unsigned char matters: toupper is undefined for a negative char, which a
                // byte above 127 can be.
                std::string sentence = problem.String();
                sentence[0] =
                    static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
                message += PString("\n") + sentence.c_str() + ".";
            }
            UIWindowBase::ShowErrorMessageString(Window(), message);
        }
        // Set after a failure too, so the error is shown once and not at each build.
        c.presetsLoaded = true;
    }
    UIBackground* panel = SettingsPanelFrame();
    // Without an engine there is no tuning to show, so the panel is closed off empty and no
    // controls are made.
    if (Engine() == nullptr) {
        EndSettingsPanel(panel);
        return panel;
    }
    Tuning& tuning = Engine()->tuning;
    const float labelWidth = SettingsLabelWidth("Edit Notes As:XX");

    c.middleA = new UIValueSelector<float>();
    // The limits lie about a semitone either side of 440 Hz: 440 / 2^(1/12) is 415.3 and 440 *
    // 2^(1/12) is 466.2.
    c.middleA->SetRange(415, 466, 0.1f, 1.0f, "%.1f", "Hz");
    c.middleA->SetValue(tuning.GetA4());
    c.middleA->SetHelpText("Middle A frequency");
    c.middleA->SetChangeHandler(
        [this](UIValueSelector<float>* selector) { Engine()->tuning.SetA4(selector->GetValue()); });

    c.presetSelector = new UIUniversalController(kChoiceOneOf, kChoiceMenuField);
    // Each item's value is the preset's index in the list. ChooseTuningPreset takes that index
    // back and TuningPresetIndex returns it, so the menu and the list must keep the same order.
    for (int32_t i = 0; i < c.presets.CountItems(); ++i)
        c.presetSelector->AddItem(c.presets.ItemAt(i)->name.String(), i);
    // An unnamed tuning is given the name in the engine itself, not just in the menu. The mutex is
    // held for the assignment alone.
    if (tuning.name.IsEmpty()) {
        std::lock_guard<std::mutex> hold(Engine()->Mutex());
        tuning.name = "Equal Temperament";
    }
    c.presetSelector->SetValue(TuningPresetIndex(tuning.name));
    c.presetSelector->SetActionHandler([this](UIUniversalControllerT<int32_t>* menu, ui_action) {
        ChooseTuningPreset(menu->GetValue());
    });

    c.baseNote = new UIUniversalController(kChoiceOneOf, kChoiceMenuField | kChoiceButtons);
    // The value is the pitch class counted from C, so A is 9; SetBaseNote receives it unchanged.
    for (int32_t i = 0; i < 12; ++i) c.baseNote->AddItem(kBaseNoteNames[i], i);
    c.baseNote->SetValue(tuning.GetBaseNote());
    c.baseNote->SetActionHandler([this](UIUniversalControllerT<int32_t>* menu, ui_action) {
        // The base note is set before the rebuild, since the boxes take their order and names from
        // the tuning's base note.
        Engine()->tuning.SetBaseNote(menu->GetValue());
        BuildPitchClassEntries();
    });

    UIButton* import = UIButton::UIButtonWithHandler("Import Tuning (.tun, .scl, .vlt)",
                                                     [this](UIButton*) { ImportTuningClicked(); });
    import->SetHelpText(
        "Import tuning file: TUN and SCL files can be imported,\nas well as Vorl tuning presets "
        "(.vlt).\nThe imported file will assign a frequency to all individual MIDI notes.");
    // The button beside the menu, not at the far edge.
    UILabelGroup* presets = SettingsRow("Tuning:", labelWidth, c.presetSelector);
    presets->FixWidthToPreferred();
    // The empty element at the end has no upper width limit and takes up the rest of the row,
    // which keeps the button next to the menu.
    panel->AddChild(
        Row({presets, import, UIElement::UIElementLimits(0, 0, UI_UNBOUNDED, 0, 0, 100, 0)}));

    c.noteListContainer = UIElement::UIElementGroup(UI_VERTICAL, "tuningnotes", 0, 0);
    // With this flag on both containers the hidden view takes no room, so the two views can stand
    // in the same place in the panel.
    c.noteListContainer->SetFlags(c.noteListContainer->Flags() |
                                  UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    c.noteList = new UIList(kNoteListFlags);
    // Wide enough for a row (label, entry, unit) beside the scroll bar in any font.
    const float rowWidth =
        TextWidth("100.2345678900") + TextWidth("100.23456789") + TextWidth(" Hz ") + kNoteRowRoom;
    // The larger of a whole sample line and the sum of the row's parts. The label and entry
    // samples are those UpdateNoteTuningList uses, so a change there needs the same change here.
    c.noteList->SetFixedWidth(
        std::max(TextWidth("   MIDI Note XX (C#3) :  1000.23456789123456  Hz "), rowWidth));
    c.noteList->AddLayoutRule(0x1000, kNoteListMinHeight);
    auto* scroller = new UIScrollGroup(0, "tuningscr", 0, 2, c.noteList, nullptr);
    if (UIScrollbar* bar = scroller->Scrollbar(1))
        bar->SetScrollSteps(kNoteListScrollStep, kNoteListScrollStep, 0);
    c.noteListContainer->AddChild(SettingsRow("MIDI Notes:", labelWidth, scroller));
    panel->AddChild(c.noteListContainer);
    // The list is filled now only when it will be shown below. Otherwise it stays empty until a
    // per-note tuning is loaded.
    if (tuning.IsPerNoteTable()) UpdateNoteTuningList();

    c.twelveOffsetContainer = UIElement::UIElementGroup(UI_VERTICAL, "tuningoffsets", 0, 0);
    c.twelveOffsetContainer->SetFlags(c.twelveOffsetContainer->Flags() |
                                      UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    c.twelveOffsetContainer->SetSpacing(6);
    auto* editAs = new UIUniversalController(kChoiceOneOf, kChoiceMenuField | kChoiceButtons);
    editAs->AddItem("Cents", 0)->AddItem("Ratio", kEditAsRatio);
    editAs->SetValue(Settings().editNotesAs == kEditAsRatio ? kEditAsRatio : 0);
    editAs->SetHelpText(
        "You can display and edit the tuning as\n• Cents: difference from the equal "
        "temperament note\n• Ratio: multiplier for the base note (1.0)");
    editAs->SetActionHandler([this](UIUniversalControllerT<int32_t>* menu, ui_action) {
        // Stored before the rebuild, which reads the setting to choose between cents and ratios.
        Settings().editNotesAs = menu->GetValue();
        BuildPitchClassEntries();
    });
    c.entryRow = UIElement::UIElementGroup(UI_HORIZONTAL, "tuningentries", 0, 0);
    c.entryRow->SetSpacing(2);
    c.twelveOffsetContainer->AddChild(Row({SettingsRow("Middle A:", labelWidth, c.middleA)}));
    c.twelveOffsetContainer->AddChild(Row({SettingsRow("Base Note:", labelWidth, c.baseNote)}));
    c.twelveOffsetContainer->AddChild(Row({SettingsRow("Edit Notes As:", labelWidth, editAs)}));
    c.twelveOffsetContainer->AddChild(c.entryRow);
    panel->AddChild(c.twelveOffsetContainer);
    // Needs entryRow, which was set above; the boxes left in entries by an earlier build are
    // dropped here.
    BuildPitchClassEntries();

    panel->AddChild(
        UIElement::UIElementLimits(0, 1, 1, kGapBeforeButtons, kGapBeforeButtons, 0, 0));
    UIButton* reset =
        UIButton::UIButtonWithHandler("Reset Tuning", [this](UIButton*) { ResetTuningClicked(); });
    reset->SetHelpText("Set default values for tuning");
    UIButton* save =
        UIButton::UIButtonWithHandler("Save Tuning", [this](UIButton*) { SaveTuningClicked(); });
    save->SetHelpText("Save all tunings settings as a Vorl tuning preset (.vlt)");
    panel->AddChild(Row({reset, save}));
    EndSettingsPanel(panel);

    // Comes last because ShowTuningView does nothing until both containers exist.
    ShowTuningView(!tuning.IsPerNoteTable());
    return panel;
}

// Throws the boxes away and makes twelve new ones. This is needed when the base note or the edit
// mode changes, since names, shades and the disabled first box depend on them; for new values
// alone RefreshPitchClassTexts is enough.
void TuningTab::BuildPitchClassEntries() {
    TuningPanelControls& c = controls_;
    if (c.entryRow == nullptr || Engine() == nullptr) return;
    const UIWindowLockGuard guard(Window(), true);
    // Without a window there is no lock to take and the work goes on, as during a first build. A
    // window that cannot be locked leaves everything as it was.
    if (Window() != nullptr && !guard.Locked()) return;
    c.entryRow->RemoveAllChildren(false, true);
    // Emptied together with the row, because the list holds plain pointers to the entries inside
    // the removed boxes.
    c.entries.MakeEmpty();
    const uint32_t background = ResolveColor(kSettingsPanelBackground);
    // Natural notes get a lighter box and sharps a darker one, both blended over the panel's
    // resolved background so that they follow its colour.
    const uint32_t natural = BlendColor(background, 0x40FFFFFF);
    const uint32_t sharp = BlendColor(background, 0x40000000);
    const float entryWidth = TextWidth("120.345");
    const bool asRatio = Settings().editNotesAs == kEditAsRatio;
    PFontEngine* fonts = PFontEngine::Instance();
    const int32_t base = Engine()->tuning.GetBaseNote();
    for (int32_t i = 0; i < 12; ++i) {
        // The i-th box starts from the base note: with base A (9), box 5 is 14 % 12 = 2, a D. The
        // second step keeps the index in range for a negative base: -1 % 12 is -1 in C++, and
        // adding 12 gives 11.
        const int32_t pitchClass = ((i + base) % 12 + 12) % 12;
        auto* box = new UIBackground(IsSharp(pitchClass) ? sharp : natural, 0);
        box->SetGroupType(UI_VERTICAL);
        box->SetMargins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
        box->SetSpacing(4);
        PFont* small = fonts != nullptr ? fonts->SmallSystemFont() : nullptr;
        auto* name = new UIString(kSharpNoteNames[pitchClass], small, kSettingsLabelColour, false);
        // Drops the reference taken from the font engine for this box, once the label has been
        // made.
        if (small != nullptr) small->Release();
        // As wide as the entry below it, so that the name is centred over it.
        name->SetAlignment(1);
        name->SetRuleMinWidth(entryWidth);
        box->AddChild(name);
        UITextControl* entry =
            UITextControl::UITextControlNoLabel(entryWidth, kPitchClassEntryStyle);
        entry->FixHeightToPreferred();
        entry->SetHelpText(
            "Enter cents or ratio.\nYou can enter fractions like '15/14' for ratios.");
        // The value is looked up by i, the distance from the base note, while the name above uses
        // the pitch class from C. Mixing the two would show offsets under the wrong names.
        entry->SetText(PitchClassEntryText(Engine()->tuning, i, asRatio).String());
        // The base note's ratio is 1 by definition.
        if (asRatio && i == 0) entry->SetEnabled(false);
        entry->SetEnterHandler(
            [this, i](UITextControl* control) { PitchClassEntered(i, control); });
        box->AddChild(entry);
        // Appended in loop order, so a position in entries equals i; RefreshPitchClassTexts relies
        // on it.
        c.entries.AddItem(entry);
        c.entryRow->AddChild(box);
    }
    c.entryRow->RequestLayout(0, PPoint());
}

// Rebuilds a row for each MIDI note from 0 to 127, reading the frequencies from the engine's
// tuning. It does not make the list visible.
void TuningTab::UpdateNoteTuningList() {
    TuningPanelControls& c = controls_;
    if (c.noteList == nullptr || Engine() == nullptr) return;
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    c.noteList->RemoveAllItems();
    const float labelWidth = TextWidth("100.2345678900");
    const float entryWidth = TextWidth("100.23456789");
    for (int32_t note = 0; note < 128; ++note) {
        PString name;
        NoteName(name, note, true);
        UIString* label = UIString::UIStringPlain(
            PString::Format("[b]Note %d[/b] (%s):", note, name.String()).String(), true);
        label->SetFixedWidth(labelWidth);
        UITextControl* entry =
            UITextControl::UITextControlNoLabel(entryWidth, kFrequencyEntryStyle);
        // Five decimals, so 440 Hz reads as 440.00000; NoteFrequencyEntered restores a refused
        // entry in the same format.
        entry->SetText(PString::Format("%.5f", static_cast<double>(
                                                   Engine()->tuning.GetNoteFrequency(note, 1200)))
                           .String());
        entry->SetHelpText("Enter frequency for MIDI note");
        // Its unit beside it, not pushed to the scroll bar.
        entry->FixWidthToPreferred();
        // The handler captures the note number by value, which ties the row to its MIDI note after
        // the loop has ended.
        entry->SetEnterHandler(
            [this, note](UITextControl* control) { NoteFrequencyEntered(note, control); });
        c.noteList->AddElementItem(Row({label, entry, UIString::UIStringPlain("Hz", true)}), -1,
                                   nullptr);
    }
    c.noteList->RequestLayout(0, PPoint());
}

// Each container's own state is tested before Show or Hide, so repeating a call with the same
// argument hides or shows nothing twice.
void TuningTab::ShowTuningView(bool twelveOffsets) {
    TuningPanelControls& c = controls_;
    if (c.twelveOffsetContainer == nullptr || c.noteListContainer == nullptr) return;
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    // Hidden of their own: the panel may not be in the window yet.
    if (twelveOffsets) {
        if (c.twelveOffsetContainer->IsHiddenWithin()) c.twelveOffsetContainer->Show();
        if (!c.noteListContainer->IsHiddenWithin()) c.noteListContainer->Hide();
    } else {
        if (!c.twelveOffsetContainer->IsHiddenWithin()) c.twelveOffsetContainer->Hide();
        // Every caller that shows the list has just filled it.
        if (c.noteListContainer->IsHiddenWithin()) c.noteListContainer->Show();
    }
    // The parent is laid out again, not just one container, because the switch changes the room
    // that both take in it.
    if (UIElement* parent = c.noteListContainer->Parent()) parent->RequestLayout(0, PPoint());
}
