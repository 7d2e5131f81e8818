// The Partial Editor panel's "Set Up Partials" pop-up: waveform presets, the import
// buttons and the octave offset; the preset action and the partial-list import.

#include <memory>

#include "editor/context/EditorSettings.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "editor/curves/scale/FrequencyScale.h"
#include "editor/curves/timelines/PartialTimeline.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/PartialImports.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/WaveformPresets.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/sources/SourcePartials.h"
#include "platform/MessageBox.h"
#include "synth/analysis/PartialListImport.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/dialogs/UIFilePanel.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/frames/UIBorder.h"

namespace {

// Builds the set-up pop-up and carries out its preset and partial-list actions. The controls write
// their values to the editor settings, and ApplyWaveformPreset reads them back from there instead
// of asking the controls. Both actions first make a finished set of keyframes aside, then pass it
// to InstallKeyframes, and ShowImported brings the panel's views up to date. For a file, the
// reading is done before the window lock is taken and the installing after it.
constexpr const char* kErrorCaption = "An error occurred!";

constexpr const char* kHarmonicsHelp =
    "Set number of harmonics to use.\nPlease note that the harmonics count is limited by the "
    "sampling rate.\nNo harmonics are allowed above the half of sampling rate\nto avoid "
    "aliasing.\nE.g. for a 440 Hz sound at 44100 Hz 50 harmonics are used,\nwhile a 100 Hz "
    "sound may use 220.";
constexpr const char* kCsvHelp =
    "Import partials from CSV file\nOrder of data in the file:\n"
    "\xE2\x80\xA2 1 column: amplitude (frequency: 1.0 to N) \n"
    "\xE2\x80\xA2 2 columns: frequency, amplitude\n"
    "\xE2\x80\xA2 3 columns: frequency, amplitude, phase\n\n"
    "Amplitude is in dB when the title includes 'dB'.\n"
    "Phase is in degrees (when title includes 'deg')\n"
    "or radians (when title includes 'rad', default)";
constexpr const char* kFrameHelp =
    "Import a single frame (typically 2048 samples) from a PCM wavetable file,\n"
    "or a single cycle audio file with any number of samples to the current keyframe.\n\n"
    "When importing you can decide the number of harmonics to use.\n"
    "It is a good idea to use the same number of harmonics for each keyframe.";
constexpr const char* kWaveTableHelp =
    "Import a complete wavetable from a PCM wavetable file.\n\n"
    "When importing you can decide the number of harmonics to use.";

UIElement* Row(std::initializer_list<UIElement*> children) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChildren(children);
    return row;
}

UIString* Title(const char* text) {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SmallSystemMediumFont() : nullptr;
    auto* title = new UIString(text, font, kLabelColorToken, false);
    if (font != nullptr) font->Release();
    return title;
}

UIButton* PushButton(const char* label, const char* help, std::function<void(UIButton*)> click) {
    UIButton* button = UIButton::UIButtonWithHandler(label, std::move(click));
    button->SetHelpText(help);
    button->FixSizeToPreferred();
    return button;
}

}  // namespace

// Needs a module, as the octave field is made from its layout. The handlers hold the settings
// pointer and test it themselves. Where no settings are reachable, the starting values are the
// triangle, 100 harmonics, 4.0 and 30 %; ApplyWaveformPreset repeats these fallbacks, so a change
// to one place belongs in the other too.
UIElement* UISourcePartials::BuildAddWaveformMenu() {
    EditorSettings* settings = Settings();
    const int32_t chosen = settings != nullptr ? settings->lastWaveformPresetSelected
                                               : static_cast<int32_t>(FourCC("tria"));

    auto* preset = new UIUniversalControllerT<int>(kChoiceOneOf, kChoiceMenuField);
    for (const WaveformPreset& p : kWaveformPresets)
        preset->AddItem(p.label, static_cast<int>(p.code));
    // Set before the action handler is attached, so this value does not bring the two extra rows
    // into line; that is done by hand at the end of the method.
    preset->SetValue(chosen);
    preset->SetHelpText("Select waveform preset");
    preset->SetRuleWidth(200);

    auto* duty = new UIValueSelector<float>();
    // The field holds a percentage, which ApplyWaveformPreset turns into a fraction, so the limits
    // of 1 and 99 become 0.01 and 0.99: the cycle is neither wholly active nor wholly silent.
    duty->SetRange(1, 99, 1, 1, "%.1f", "%");
    duty->SetValue(settings != nullptr ? settings->dutyCycle : 30.0f);
    duty->SetHelpText(
        "Set the percentage of one cycle when the signal is active (has the highest value).");
    duty->SetChangeHandler([settings](UIValueSelector<float>* s) {
        if (settings != nullptr) settings->dutyCycle = s->GetValue();
    });
    UIElement* dutyRow = Row({UIString::UIStringPlain("Duty Cycle:", false), duty});

    auto* asymmetry = new UIValueSelector<float>();
    asymmetry->SetRange(2, 1000, 1, 1, "%.3f", nullptr);
    asymmetry->SetValue(settings != nullptr ? settings->asymmetricTriangleM : 4.0f);
    asymmetry->SetHelpText("Constant for asymmetry, bigger than 2.0 (2.0: symmetric triangle).");
    asymmetry->SetChangeHandler([settings](UIValueSelector<float>* s) {
        if (settings != nullptr) settings->asymmetricTriangleM = s->GetValue();
    });
    UIElement* asymmetryRow = Row({UIString::UIStringPlain("Asymmetry:", false), asymmetry});
    // A hidden row gives up its space in the layout, so a preset that needs neither value leaves
    // no gap in the menu.
    for (UIElement* row : {dutyRow, asymmetryRow})
        row->SetFlags(row->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);

    auto* harmonics = new UIValueSelector<int>();
    harmonics->SetRange(1, 1000, 1, 1, "%d", nullptr);
    harmonics->SetValue(settings != nullptr ? settings->numHarmonics : 100);
    harmonics->SetHelpText(kHarmonicsHelp);
    harmonics->SetChangeHandler([settings](UIValueSelector<int>* s) {
        if (settings != nullptr) settings->numHarmonics = s->GetValue();
    });

    // Created before its children are complete because the preset's handler must capture it, both
    // to judge what is hidden and to ask for a new layout.
    UIElement* menu = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    preset->SetActionHandler(
        [settings, dutyRow, asymmetryRow, menu](UIUniversalControllerT<int>* c, ui_action) {
            const int32_t code = c->GetValue();
            if (settings != nullptr) settings->lastWaveformPresetSelected = code;
            const bool isDuty = code == static_cast<int32_t>(FourCC("sqdu"));
            const bool isAsymmetry = code == static_cast<int32_t>(FourCC("atri"));
            // Within the menu: a menu not yet in a window counts as hidden as a whole.
            if (isDuty && dutyRow->IsHiddenWithin(menu)) dutyRow->Show();
            // Hide and Show are called just on a change, since hiding is counted. Going from
            // "sqdu" to "tria" hides the duty row once; a further choice such as "atri" finds it
            // hidden and adds nothing, so one later Show is enough to bring it back.
            if (!isDuty && !dutyRow->IsHiddenWithin(menu)) dutyRow->Hide();
            if (isAsymmetry && asymmetryRow->IsHiddenWithin(menu)) asymmetryRow->Show();
            if (!isAsymmetry && !asymmetryRow->IsHiddenWithin(menu)) asymmetryRow->Hide();
            // Asked for once, after both rows have their final state, so the menu is laid out for
            // the new preset in one go.
            menu->RequestLayout(0, PPoint());
        });

    UIButton* frameButton = nullptr;
    UIButton* tableButton = nullptr;
    frameButton = PushButton("Wavetable Frame...", kFrameHelp,
                             [this](UIButton* b) { OpenWaveTablePanel(b, false); });
    tableButton = PushButton("Wavetable...", kWaveTableHelp,
                             [this](UIButton* b) { OpenWaveTablePanel(b, true); });

    // The offset's generated field, written through its binding in an edit step: the next
    // note takes it. The pop-up stays open; the field goes with it.
    const SettingDescription& offset =
        source->Layout()->settings[SourcePartials::kOctaveOffsetSetting];
    UIElement* octave = ::MakeSettingControl(Module(), offset, 0).element;

    menu->AddChildren(
        {Title("Set Up Partials"), Row({UIString::UIStringPlain("Waveform:", false), preset}),
         dutyRow, asymmetryRow,
         Row({UIString::UIStringPlain("Number of harmonics:", false), harmonics}),
         Row({FlexibleSpacer(), PushButton("Set Waveform", "Set partials",
                                           [this](UIButton*) { ApplyWaveformPreset(); })}),
         UIBorder::UIBorderSeparator(1, 1, 64000), Title("Import"),
         Row({PushButton("CSV...", kCsvHelp, [this](UIButton*) { OpenPartialFilePanel(); }),
              frameButton, tableButton}),
         UIBorder::UIBorderSeparator(1, 1, 64000), octave});
    // Hidden once in the menu: a child added takes its parent's hide count.
    if (chosen != static_cast<int32_t>(FourCC("sqdu"))) dutyRow->Hide();
    // With "tria" chosen both rows end up hidden; with "atri" this row stays and the duty row is
    // hidden.
    if (chosen != static_cast<int32_t>(FourCC("atri"))) asymmetryRow->Hide();
    return menu;
}

// Takes its input from the settings, where the pop-up's handlers have put it, so it does not
// depend on the pop-up's controls.
void UISourcePartials::ApplyWaveformPreset() {
    EditorSettings* settings = Settings();
    const uint32_t code = static_cast<uint32_t>(
        settings != nullptr ? settings->lastWaveformPresetSelected : FourCC("tria"));
    const int32_t n = settings != nullptr ? settings->numHarmonics : 100;
    const float m = settings != nullptr ? settings->asymmetricTriangleM : 4.0f;
    // Percent to fraction: the default of 30 becomes 0.3.
    const float duty = (settings != nullptr ? settings->dutyCycle : 30.0f) * 0.01f;
    // Made aside: the step only copies the finished set in.
    ImportedKeyframes made;
    // Sets and positions are parallel lists, so the single set gets its one position, 0.
    made.sets.push_back(std::make_unique<Partials>());
    made.positions.push_back(0.0f);
    // When the preset cannot be made, InstallKeyframes is skipped and the module keeps its
    // partials; the views are refreshed in either case.
    if (MakeWaveformPreset(*made.sets[0], code, n, m, duty))
        InstallKeyframes(Module(), made, false);
    ShowImported(false);
}

// The order matters: the fixed maximum is cleared before the editor takes the module and works out
// its highest frequency, and the scale copies that result afterwards. File imports pass true, as
// their frequencies may span another range, and so also show the whole scale again; a preset
// passes false and keeps the user's view.
void UISourcePartials::ShowImported(bool resetMaximum) {
    if (resetMaximum) editor->fixedMaximum = 0;
    editor->SetModule(Module(), true);
    editor->RefreshMaxFrequency();
    scale->maximum = editor->GetMaxFrequency();
    if (resetMaximum) scale->SetVisibleRange(0, 1, true);
    if (timeline != nullptr) timeline->Invalidate(false);
    Invalidate(false);
}

namespace {

// Read and analysed before any lock; a refusal is told in a warning box.
bool ReadPartialFile(const char* path, ImportedKeyframes& made) {
    TArray<time_frame> frames;
    PString error;
    // The second step runs just when the first returned 0, so KeyframesFromFrames does not see the
    // frames of a failed import. Both steps write their reason to the same string.
    if (ImportPartialList(path, frames, error) == 0 && KeyframesFromFrames(frames, made, error))
        return true;
    // A failure may leave no text; null and empty both fall back to the general message, so the
    // box is not blank.
    const char* text = error.String();
    platform::ShowMessageBox(kErrorCaption,
                             text != nullptr && text[0] != 0 ? text : "File open error!");
    return false;
}

}  // namespace

// Callers hold the window lock, because this changes the module and the views. One set is
// installed with false, as a preset is; two or more go in with true, as a complete wavetable does.
// A refused install leaves the views untouched.
bool UISourcePartials::InstallPartialFile(ImportedKeyframes& made) {
    const bool several = made.sets.size() > 1;
    if (!InstallKeyframes(Module(), made, several)) return false;
    ShowImported(true);
    return true;
}

// Takes a path directly, without a file panel, and does not store it in the settings. The lock
// comes after the reading, so a slow file or an open warning box does not hold up the window.
bool UISourcePartials::ImportPartialFile(const char* path) {
    ImportedKeyframes made;
    if (!ReadPartialFile(path, made)) return false;
    UIWindowLockGuard guard(Window(), false);
    return InstallPartialFile(made);
}

void UISourcePartials::OpenPartialFilePanel() {
    EditorSettings* settings = Settings();
    UIWindowBase* window = Window();
    // The completion runs later, when the panel may be gone. Its own share of this flag outlives
    // the panel and tells whether `this` may still be used; the window is captured for the same
    // reason, so the lock can be taken without touching `this`.
    std::shared_ptr<bool> present = present_;
    auto completion = [this, present, window](UIFilePanel* panel) {
        const std::string path = panel->Path();
        ImportedKeyframes made;
        const bool read = ReadPartialFile(path.c_str(), made);
        // Elements go under the window lock: held, the panel is there or gone for good.
        UIWindowLockGuard guard(window, false);
        if (!guard.Locked() || !*present) return;
        UISourcePartials* me = this;
        // The path is remembered even when the file could not be read, so the next file panel
        // starts from it. The settings are fetched again here instead of being kept from the time
        // of opening.
        if (EditorSettings* s = me->Settings()) s->lastCsvPath = path.c_str();
        if (read) me->InstallPartialFile(made);
    };
    // The member keeps the file panel alive after this method returns. Assigning a new one
    // destroys the one before, which may be from a wavetable import, as they share the member.
    filePanel_ =
        std::make_unique<UIFilePanel>(0, settings != nullptr ? settings->lastCsvPath.String() : "",
                                      nullptr, "Import Partials From CSV File", completion);
    filePanel_->SetFileTypes("CSV Files (*.csv):*.csv:Text Files:*.TXT:All Files:*.*");
    filePanel_->Go(window);
}
