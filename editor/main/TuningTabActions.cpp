// What the Tuning tab's controls do: entries, presets, import, reset and save. Every
// replacement of the tuning's table happens under the engine mutex, so that no rendered
// block reads half of one table and half of another.

#include <mutex>

#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "editor/context/EditorSettings.h"
#include "editor/main/TuningEntries.h"
#include "editor/main/TuningPresets.h"
#include "editor/main/TuningTab.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

// Carries out what the user does in the tab: an entry, a preset, an import, a reset or a save.
// Whole-tuning changes follow one path: prepare the data, replace the tuning under the engine
// mutex, release the mutex, then lock the window and update the controls from the tuning. File
// reading and writing stay outside the mutex. A failed import leaves the controls alone and a
// refused entry is put back from the tuning, so the tab keeps showing what the engine holds.
constexpr int32_t kEditAsRatio = 1;
constexpr const char* kCustomCaption = "Custom";
constexpr const char* kNotATuningPreset = "Not a Vorl tuning preset (.vlt)";

}  // namespace

// The built-in list from memory counts as success, so Build shows no message for it. A file that
// exists but cannot be read gives -1 and adds no presets; there is no fallback in that case.
int32_t TuningTab::LoadTuningPresets(PString* problem) {
    const PString path = TuningPresetsPath();
    // A first start writes the program's own list; a data folder that cannot be written
    // still gets it, from memory.
    if (ProvideTuningPresetsFile(path.String()) != 0) {
        ReadTuningPresetsText(kBuiltInTuningPresets, controls_.presets);
        return 0;
    }
    return ReadTuningPresets(path.String(), controls_.presets, problem);
}

// The first pass returns the earliest match, so of two presets with one name the later is not
// found here. The second pass searches for equal temperament by name, because an edited file may
// hold it at any position; -1 remains for a list without it.
int32_t TuningTab::TuningPresetIndex(const PString& name) const {
    const TObjectList<TuningDef*>& presets = controls_.presets;
    for (int32_t i = 0; i < presets.CountItems(); ++i)
        if (presets.ItemAt(i)->name == name) return i;
    for (int32_t i = 0; i < presets.CountItems(); ++i)
        if (presets.ItemAt(i)->name == "Equal Temperament") return i;
    return -1;
}

// Stores the entry as a cent offset in either mode. For example, 3/2 in box 7 is 701.955 cents,
// 1.955 above the tempered 700; with the base note at 10 cents, 11.955 is stored.
void TuningTab::PitchClassEntered(int32_t i, UITextControl* control) {
    if (Engine() == nullptr) return;
    const bool asRatio = Settings().editNotesAs == kEditAsRatio;
    const TuningEntryValue entry =
        asRatio ? ParseRatioEntry(control->Text()) : ParseCentsEntry(control->Text());
    // A refused entry leaves the tuning unchanged, and the box gets back the text of the value
    // still in force.
    if (entry.error != nullptr) {
        UIWindowBase::ShowErrorMessage(Window(), entry.error);
        control->SetText(PitchClassEntryText(Engine()->tuning, i, asRatio).String());
        return;
    }
    // A ratio is to the base note, so the base note's own offset is added: the box then
    // shows back the ratio typed, and the two notes sound at it.
    Engine()->tuning.SetPitchClassOffset(
        i, asRatio ? OffsetOfRatio(entry.value, i) + Engine()->tuning.GetPitchClassOffset(0)
                   : static_cast<float>(entry.value));
    // The table no longer matches the preset named in the menu, so the caption changes; no other
    // preset is chosen.
    if (controls_.presetSelector != nullptr) controls_.presetSelector->SetCaption(kCustomCaption);
}

// Sets one note of the per-note table in Hz; the other rows are independent of it and need no
// update.
void TuningTab::NoteFrequencyEntered(int32_t note, UITextControl* control) {
    if (Engine() == nullptr) return;
    const TuningEntryValue entry = ParseFrequencyEntry(control->Text());
    if (entry.error != nullptr) {
        UIWindowBase::ShowErrorMessage(Window(), entry.error);
        control->SetText(PString::Format("%.5f", static_cast<double>(
                                                     Engine()->tuning.GetNoteFrequency(note, 1200)))
                             .String());
        return;
    }
    Engine()->tuning.SetNoteValue(note, static_cast<float>(entry.value));
}

// Rewrites the texts in place and keeps the boxes, so it fits only while the base note and the
// edit mode are unchanged. Before the first build entries is empty and nothing happens.
void TuningTab::RefreshPitchClassTexts() {
    if (Engine() == nullptr) return;
    const bool asRatio = Settings().editNotesAs == kEditAsRatio;
    for (int32_t i = 0; i < controls_.entries.CountItems(); ++i)
        controls_.entries.ItemAt(i)->SetText(
            PitchClassEntryText(Engine()->tuning, i, asRatio).String());
}

void TuningTab::ChooseTuningPreset(int32_t index) {
    if (Engine() == nullptr) return;
    const TObjectList<TuningDef*>& presets = controls_.presets;
    // An index outside the list, such as the -1 of TuningPresetIndex, becomes null, which
    // SetFromPreset takes as equal temperament.
    const TuningDef* preset =
        index >= 0 && index < presets.CountItems() ? presets.ItemAt(index) : nullptr;
    {
        std::lock_guard<std::mutex> hold(Engine()->Mutex());
        Engine()->tuning.SetFromPreset(preset);
    }
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    // Presets hold twelve offsets, so the boxes return even if the note list was showing. The base
    // note stays, so new texts are enough.
    ShowTuningView(true);
    RefreshPitchClassTexts();
}

void TuningTab::ResetTuningClicked() {
    if (Engine() == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(Engine()->Mutex());
        Engine()->tuning.ResetToEqualTemperament();
    }
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    TuningPanelControls& c = controls_;
    // Each control is set from the tuning after the reset, not from defaults repeated here.
    if (c.middleA != nullptr) c.middleA->SetValue(Engine()->tuning.GetA4());
    if (c.presetSelector != nullptr)
        c.presetSelector->SetValue(TuningPresetIndex(Engine()->tuning.name));
    if (c.baseNote != nullptr) c.baseNote->SetValue(Engine()->tuning.GetBaseNote());
    // A full rebuild, since the reset can change the base note and with it the names of the boxes.
    BuildPitchClassEntries();
    ShowTuningView(true);
}

void TuningTab::ImportTuningClicked() {
    // The first use starts in the application's folder; after that the last chosen folder is kept,
    // shared by import and save.
    if (Settings().lastTuningDirectory.IsEmpty() && PApplication::Current() != nullptr)
        Settings().lastTuningDirectory = PApplication::Current()->filePanelFolder;
    std::unique_ptr<UIFilePanel>& panel = controls_.importPanel;
    // The dialog is made once and kept in controls_; later clicks only move its start folder.
    if (panel == nullptr) {
        panel = std::make_unique<UIFilePanel>(0, Settings().lastTuningDirectory.String(), nullptr,
                                              "Import tun/scl/vlt file",
                                              [this, reach = editor_.Reach()](UIFilePanel* chosen) {
                                                  reach([&] { OnTuningFileChosen(chosen); });
                                              });
        // Labels and patterns alternate between colons, with semicolons between patterns. "All
        // Files" lets any ending be chosen, so the completion has to test it.
        panel->SetFileTypes("Tuning Files (*.tun, *.scl, *.vlt)):*.tun;*.scl;*.vlt:All Files:*.*");
    } else {
        panel->SetStartFolder(Settings().lastTuningDirectory.String());
    }
    panel->Go(Window());
}

// Takes one of two routes by the file's ending: a preset replaces the whole tuning and may bring
// either view, while a tuning file goes through ImportTuningFile and leads to the note list.
void TuningTab::OnTuningFileChosen(UIFilePanel* panel) {
    if (Engine() == nullptr) return;
    const PString path(panel->Path());
    {
        const UIWindowLockGuard guard(Window(), false);
        Settings().lastTuningDirectory = panel->Folder();
    }
    // The ending is tested exactly: "X.VLT" is neither a preset nor a ".tun" or ".scl" file,
    // and choosing it does nothing.
    if (path.EndsWith(".vlt")) {
        PBuffer file;
        // Holds the first failure of loading or unflattening; both lead to the same message. The
        // file is loaded before the mutex is taken, so rendering does not wait for the disk.
        int32_t read = file.LoadFromFile(path);
        if (read == 0) {
            std::lock_guard<std::mutex> hold(Engine()->Mutex());
            read = Engine()->tuning.Unflatten(file);
        }
        if (read != 0) {
            // The tuning is as it was; the caption must not name the file as if it loaded.
            UIWindowBase::ShowErrorMessage(Window(), kNotATuningPreset);
            return;
        }
        const UIWindowLockGuard guard(Window(), true);
        if (Window() != nullptr && !guard.Locked()) return;
        TuningPanelControls& c = controls_;
        // Read after unflattening, because the file decides which view is needed.
        const bool perNote = Engine()->tuning.IsPerNoteTable();
        if (perNote) {
            UpdateNoteTuningList();
        } else {
            if (c.middleA != nullptr) c.middleA->SetValue(Engine()->tuning.GetA4());
            if (c.baseNote != nullptr) c.baseNote->SetValue(Engine()->tuning.GetBaseNote());
            // The boxes are named from the base note, which the file may have changed.
            BuildPitchClassEntries();
            if (c.presetSelector != nullptr)
                c.presetSelector->SetCaption(PString(panel->FileName()));
        }
        ShowTuningView(!perNote);
        return;
    }
    if (!ImportTuningFile(path.String())) return;
    const UIWindowLockGuard guard(Window(), true);
    if (Window() != nullptr && !guard.Locked()) return;
    if (controls_.presetSelector != nullptr)
        controls_.presetSelector->SetCaption(Engine()->tuning.name);
    // Filled before it is shown, as ShowTuningView does not fill it.
    UpdateNoteTuningList();
    ShowTuningView(false);
}

// Reads into a local preset first, so a file that fails halfway cannot touch the engine's tuning,
// and the mutex covers only the replacement. A null error means there is nothing to tell the user.
bool TuningTab::ImportTuningFile(const char* path) {
    if (Engine() == nullptr) return false;
    TuningDef preset;
    const char* error = nullptr;
    if (!ReadTuningFileAsPreset(path, preset, &error)) {
        if (error != nullptr) UIWindowBase::ShowErrorMessage(Window(), error);
        return false;
    }
    std::lock_guard<std::mutex> hold(Engine()->Mutex());
    Engine()->tuning.SetFromPreset(&preset);
    return true;
}

void TuningTab::SaveTuningClicked() {
    if (Settings().lastTuningDirectory.IsEmpty() && PApplication::Current() != nullptr)
        Settings().lastTuningDirectory = PApplication::Current()->filePanelFolder;
    std::unique_ptr<UIFilePanel>& panel = controls_.savePanel;
    if (panel == nullptr) {
        panel = std::make_unique<UIFilePanel>(
            1, Settings().lastTuningDirectory.String(), "Custom.vlt",
            "Export tuning as a Vorl tuning preset",
            [this, reach = editor_.Reach()](UIFilePanel* chosen) {
                reach([&] {
                    {
                        // The window lock ends with this inner block, before the file is written
                        // and an error message may appear.
                        const UIWindowLockGuard guard(Window(), false);
                        Settings().lastTuningDirectory = chosen->Folder();
                    }
                    SaveTuningFile(chosen->Path());
                });
            });
        panel->SetFileTypes("Vorl Tuning Preset (*.vlt)):*.vlt:All Files:*.*");
    } else {
        panel->SetStartFolder(Settings().lastTuningDirectory.String());
    }
    panel->Go(Window());
}

// Flattens into memory under the mutex and writes to disk after releasing it, so the saved state
// is consistent and a slow disk does not hold up rendering. Without an engine it returns -1 with
// no message.
int32_t TuningTab::SaveTuningFile(const char* path) {
    if (Engine() == nullptr) return -1;
    PBuffer file;
    {
        std::lock_guard<std::mutex> hold(Engine()->Mutex());
        Engine()->tuning.Flatten(file);
    }
    if (file.SaveToFile(path) == 0) return 0;
    UIWindowBase::ShowErrorMessageString(Window(),
                                         PString("The tuning could not be saved to:\n") + path);
    return -1;
}
