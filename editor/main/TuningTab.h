#pragma once
// TuningTab: the Tuning settings tab, acting on the engine's tuning: middle A, a preset or an
// imported file, the base note and the twelve pitch classes as cents or ratios, or the
// table note by note; reset and save as a ".vlt" preset. It reaches the editor only through
// its context.

#include <cstdint>
#include <memory>

#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "editor/main/EditorScreen.h"
#include "engine/tuning/TuningDef.h"
#include "ui/dialogs/UIFilePanel.h"

class PString;
class UIElement;
class UIList;
class UITextControl;
class UIUniversalController;
template <typename T>
class UIValueSelector;

// The tab's controls that it updates after it is built, the tuning presets it offers and
// its file panels.
struct TuningPanelControls {
    UIElement* noteListContainer = nullptr;
    UIList* noteList = nullptr;
    UIElement* twelveOffsetContainer = nullptr;
    // The row of the twelve pitch-class boxes, and their entries in pitch-class order.
    UIElement* entryRow = nullptr;
    TList<UITextControl*> entries;
    UIValueSelector<float>* middleA = nullptr;
    UIUniversalController* presetSelector = nullptr;
    UIUniversalController* baseNote = nullptr;
    // Read once per editor, at the panel's first build, whether or not that worked.
    bool presetsLoaded = false;
    TObjectList<TuningDef*> presets;
    // The import and the save dialog; each completes on its own thread.
    std::unique_ptr<UIFilePanel> importPanel;
    std::unique_ptr<UIFilePanel> savePanel;
};

class TuningTab : public EditorScreen {
public:
    explicit TuningTab(EditorContext& editor) : EditorScreen(editor) {}

    // The tab's panel, the presets read at the first build.
    UIElement* Build();
    // Refills the note-by-note list from the engine's tuning, under the window lock.
    void UpdateNoteTuningList();
    // Appends the presets of "TuningPresets.txt", which a data folder without it is given
    // first: 0, or -1 when the file cannot be read, problem saying why.
    int32_t LoadTuningPresets(PString* problem = nullptr);
    // A ".tun" or ".scl" file becomes the tuning, note by note: true; false (the tuning
    // kept) after the file's error was shown, or for a path that ends in neither.
    bool ImportTuningFile(const char* path);
    // The twelve pitch-class boxes, or the note-by-note list (filled by the caller).
    void ShowTuningView(bool twelveOffsets);
    // Rebuilds the twelve boxes for the base note and the "edit_notes_as" mode.
    void BuildPitchClassEntries();
    // The twelve boxes' texts again, from the tuning.
    void RefreshPitchClassTexts();
    // The import dialog's completion (on its thread): a ".vlt" preset or a tuning file.
    void OnTuningFileChosen(UIFilePanel* panel);
    // The preset of the menu's index (equal temperament out of range); A4 and the base note
    // stay.
    void ChooseTuningPreset(int32_t index);
    // The first preset with the name, else "Equal Temperament", else -1.
    int32_t TuningPresetIndex(const PString& name) const;
    void PitchClassEntered(int32_t i, UITextControl* control);
    void NoteFrequencyEntered(int32_t note, UITextControl* control);
    void ImportTuningClicked();
    void ResetTuningClicked();
    void SaveTuningClicked();
    // The tuning as a ".vlt" file: 0, or -1 with the error shown.
    int32_t SaveTuningFile(const char* path);
    const TuningPanelControls& Controls() const { return controls_; }

private:
    TuningPanelControls controls_;
};
