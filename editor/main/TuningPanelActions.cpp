// What the Tuning tab's controls do: entries, presets, import, reset and save. Every
// replacement of the tuning's table happens under the engine mutex, so that no rendered
// block reads half of one table and half of another.

#include <mutex>

#include "base/chunks/PBuffer.h"
#include "base/messaging/PApplication.h"
#include "editor/main/OrvexEditor.h"
#include "editor/main/TuningEntries.h"
#include "editor/main/TuningPresets.h"
#include "engine/sound/SoundManager.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

// The value of settings_.editNotesAs that makes the pitch-class boxes hold ratios; with any other
// value they hold cents.
constexpr int32_t kEditAsRatio = 1;
constexpr const char* kCustomCaption = "Custom";
constexpr const char* kNotATuningPreset = "Not a Vorl tuning preset (.vlt)";

}  // namespace

// Falling back to the built-in list counts as success and returns 0. The file reader's own result
// is passed on only when the file could be provided.
int32_t OrvexEditor::LoadTuningPresets() {
    const PString path = TuningPresetsPath();
    // A first start writes the program's own list; a data folder that cannot be written
    // still gets it, from memory.
    if (ProvideTuningPresetsFile(path.String()) != 0) {
        ReadTuningPresetsText(kBuiltInTuningPresets, tuningPanel_.presets);
        return 0;
    }
    return ReadTuningPresets(path.String(), tuningPanel_.presets);
}

// The whole list is searched for the name before the fallback is tried, so an exact match wins
// wherever it stands, and the first of two equal names is taken. The result is -1 only when the
// list lacks both names.
int32_t OrvexEditor::TuningPresetIndex(const PString& name) const {
    const TObjectList<TuningDef*>& presets = tuningPanel_.presets;
    for (int32_t i = 0; i < presets.CountItems(); ++i)
        if (presets.ItemAt(i)->name == name) return i;
    for (int32_t i = 0; i < presets.CountItems(); ++i)
        if (presets.ItemAt(i)->name == "Equal Temperament") return i;
    return -1;
}

void OrvexEditor::PitchClassEntered(int32_t i, UITextControl* control) {
    if (engine_ == nullptr) return;
    // The setting is read at each entry, since the same text means different things: "1.5" is one
    // and a half cents, or a ratio of 3/2.
    const bool asRatio = settings_.editNotesAs == kEditAsRatio;
    const TuningEntryValue entry =
        asRatio ? ParseRatioEntry(control->Text()) : ParseCentsEntry(control->Text());
    // A refused entry leaves the tuning alone, and the box is rewritten from it, so that it shows
    // the value still in force and not the refused text.
    if (entry.error != nullptr) {
        UIWindowBase::ShowErrorMessage(window_, entry.error);
        control->SetText(PitchClassEntryText(engine_->tuning, i, asRatio).String());
        return;
    }
    // A ratio is to the base note, so the base note's own offset is added: the box then
    // shows back the ratio typed, and the two notes sound at it.
    engine_->tuning.SetPitchClassOffset(
        i, asRatio ? OffsetOfRatio(entry.value, i) + engine_->tuning.GetPitchClassOffset(0)
                   : static_cast<float>(entry.value));
    // After a single edit the tuning no longer matches the preset named in the selector.
    if (tuningPanel_.presetSelector != nullptr)
        tuningPanel_.presetSelector->SetCaption(kCustomCaption);
}

void OrvexEditor::NoteFrequencyEntered(int32_t note, UITextControl* control) {
    if (engine_ == nullptr) return;
    const TuningEntryValue entry = ParseFrequencyEntry(control->Text());
    // As for a pitch class, the box goes back to the frequency the tuning holds, here with five
    // decimals. An entry of 0 is not refused.
    if (entry.error != nullptr) {
        UIWindowBase::ShowErrorMessage(window_, entry.error);
        control->SetText(PString::Format("%.5f", static_cast<double>(
                                                     engine_->tuning.GetNoteFrequency(note, 1200)))
                             .String());
        return;
    }
    engine_->tuning.SetNoteValue(note, static_cast<float>(entry.value));
}

void OrvexEditor::RefreshPitchClassTexts() {
    if (engine_ == nullptr) return;
    const bool asRatio = settings_.editNotesAs == kEditAsRatio;
    // The boxes are kept in pitch-class order, so a box's position is its pitch class. Only the
    // texts change here; when the base note may have changed, the callers use
    // BuildPitchClassEntries instead, because the boxes are named from it.
    for (int32_t i = 0; i < tuningPanel_.entries.CountItems(); ++i)
        tuningPanel_.entries.ItemAt(i)->SetText(
            PitchClassEntryText(engine_->tuning, i, asRatio).String());
}

void OrvexEditor::ChooseTuningPreset(int32_t index) {
    if (engine_ == nullptr) return;
    const TObjectList<TuningDef*>& presets = tuningPanel_.presets;
    // An index outside the list, such as -1, becomes null, and SetFromPreset is still called with
    // it.
    const TuningDef* preset =
        index >= 0 && index < presets.CountItems() ? presets.ItemAt(index) : nullptr;
    {
        // The mutex is released at the end of this scope, before the window lock is asked for. The
        // two are not held together here, so the engine need not wait while the panel is
        // refreshed.
        std::lock_guard<std::mutex> hold(engine_->Mutex());
        engine_->tuning.SetFromPreset(preset);
    }
    const UIWindowLockGuard guard(window_, true);
    // A refused lock only skips the display, for the new tuning is already in the engine. Without
    // a window there is nothing to lock, and the refresh goes on.
    if (window_ != nullptr && !guard.Locked()) return;
    ShowTuningView(true);
    RefreshPitchClassTexts();
}

void OrvexEditor::ResetTuningClicked() {
    if (engine_ == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(engine_->Mutex());
        engine_->tuning.ResetToEqualTemperament();
    }
    const UIWindowLockGuard guard(window_, true);
    if (window_ != nullptr && !guard.Locked()) return;
    // The controls are null until they are built, so each is tested by itself.
    TuningPanelControls& c = tuningPanel_;
    if (c.middleA != nullptr) c.middleA->SetValue(engine_->tuning.GetA4());
    if (c.presetSelector != nullptr)
        c.presetSelector->SetValue(TuningPresetIndex(engine_->tuning.name));
    if (c.baseNote != nullptr) c.baseNote->SetValue(engine_->tuning.GetBaseNote());
    // Rebuilt rather than rewritten, since the reset may have moved the base note that names the
    // boxes.
    BuildPitchClassEntries();
    ShowTuningView(true);
}

void OrvexEditor::ImportTuningClicked() {
    // The application's folder serves only until a tuning folder is known; after that the folder
    // of the last chosen file is used.
    if (settings_.lastTuningDirectory.IsEmpty() && PApplication::Current() != nullptr)
        settings_.lastTuningDirectory = PApplication::Current()->filePanelFolder;
    // A reference to the member, so that the dialog made below is kept. Later clicks reuse it and
    // only set its start folder anew.
    std::unique_ptr<UIFilePanel>& panel = tuningPanel_.importPanel;
    if (panel == nullptr) {
        panel = std::make_unique<UIFilePanel>(
            0, settings_.lastTuningDirectory.String(), nullptr, "Import tun/scl/vlt file",
            [handle = handle_](UIFilePanel* chosen) {
                // The callback runs on the dialog's own thread, perhaps after the editor is gone.
                // It therefore captures the handle and not the editor, and does nothing when the
                // hold yields none.
                EditorHandle<OrvexEditor>::Hold editor(handle.get());
                if (editor) editor->OnTuningFileChosen(chosen);
            });
        panel->SetFileTypes("Tuning Files (*.tun, *.scl, *.vlt)):*.tun;*.scl;*.vlt:All Files:*.*");
    } else {
        panel->SetStartFolder(settings_.lastTuningDirectory.String());
    }
    panel->Go(window_);
}

void OrvexEditor::OnTuningFileChosen(UIFilePanel* panel) {
    if (engine_ == nullptr) return;
    const PString path(panel->Path());
    {
        // The scope ends before the file is read, so the window is not kept locked by this guard
        // during loading or an error message.
        const UIWindowLockGuard guard(window_, false);
        settings_.lastTuningDirectory = panel->Folder();
    }
    // The ending is tested exactly: "X.VLT" is neither a preset nor a ".tun" or ".scl" file,
    // and choosing it does nothing.
    if (path.EndsWith(".vlt")) {
        PBuffer file;
        // The file is read from disk before the mutex is taken, so a slow disk cannot hold up the
        // engine. One variable carries the failure of either step to the single message below.
        int32_t read = file.LoadFromFile(path);
        if (read == 0) {
            std::lock_guard<std::mutex> hold(engine_->Mutex());
            read = engine_->tuning.Unflatten(file);
        }
        if (read != 0) {
            // The tuning is as it was; the caption must not name the file as if it loaded.
            UIWindowBase::ShowErrorMessage(window_, kNotATuningPreset);
            return;
        }
        const UIWindowLockGuard guard(window_, true);
        if (window_ != nullptr && !guard.Locked()) return;
        TuningPanelControls& c = tuningPanel_;
        // The loaded preset may be of either kind. A table per note refreshes the note list, and
        // one of pitch classes refreshes the controls and boxes; the view shown at the end follows
        // the same choice.
        const bool perNote = engine_->tuning.IsPerNoteTable();
        if (perNote) {
            UpdateNoteTuningList();
        } else {
            if (c.middleA != nullptr) c.middleA->SetValue(engine_->tuning.GetA4());
            if (c.baseNote != nullptr) c.baseNote->SetValue(engine_->tuning.GetBaseNote());
            // The boxes are named from the base note, which the file may have changed.
            BuildPitchClassEntries();
            if (c.presetSelector != nullptr)
                c.presetSelector->SetCaption(PString(panel->FileName()));
        }
        ShowTuningView(!perNote);
        return;
    }
    // ImportTuningFile has shown its own message where one is due, so a failure ends here quietly.
    // A ".tun" or ".scl" file always gives a table per note, hence the note list and the view for
    // false.
    if (!ImportTuningFile(path.String())) return;
    const UIWindowLockGuard guard(window_, true);
    if (window_ != nullptr && !guard.Locked()) return;
    if (tuningPanel_.presetSelector != nullptr)
        tuningPanel_.presetSelector->SetCaption(engine_->tuning.name);
    UpdateNoteTuningList();
    ShowTuningView(false);
}

bool OrvexEditor::ImportTuningFile(const char* path) {
    if (engine_ == nullptr) return false;
    TuningDef preset;
    const char* error = nullptr;
    // Reading and parsing fill a local preset without the mutex, which is then held just for the
    // replacement. A null error means the path's ending was not one of a tuning file, and nothing
    // is shown.
    if (!ReadTuningFileAsPreset(path, preset, &error)) {
        if (error != nullptr) UIWindowBase::ShowErrorMessage(window_, error);
        return false;
    }
    std::lock_guard<std::mutex> hold(engine_->Mutex());
    engine_->tuning.SetFromPreset(&preset);
    return true;
}

void OrvexEditor::SaveTuningClicked() {
    if (settings_.lastTuningDirectory.IsEmpty() && PApplication::Current() != nullptr)
        settings_.lastTuningDirectory = PApplication::Current()->filePanelFolder;
    std::unique_ptr<UIFilePanel>& panel = tuningPanel_.savePanel;
    if (panel == nullptr) {
        panel = std::make_unique<UIFilePanel>(
            1, settings_.lastTuningDirectory.String(), "Custom.vlt",
            "Export tuning as a Vorl tuning preset", [handle = handle_](UIFilePanel* chosen) {
                // Held until the callback returns, so the editor stays reachable through the
                // folder change and the whole save.
                EditorHandle<OrvexEditor>::Hold editor(handle.get());
                if (!editor) return;
                {
                    const UIWindowLockGuard guard(editor->window_, false);
                    editor->settings_.lastTuningDirectory = chosen->Folder();
                }
                // The result can be dropped, as SaveTuningFile reports a failed write to the user
                // itself.
                editor->SaveTuningFile(chosen->Path());
            });
        panel->SetFileTypes("Vorl Tuning Preset (*.vlt)):*.vlt:All Files:*.*");
    } else {
        panel->SetStartFolder(settings_.lastTuningDirectory.String());
    }
    panel->Go(window_);
}

int32_t OrvexEditor::SaveTuningFile(const char* path) {
    if (engine_ == nullptr) return -1;
    PBuffer file;
    {
        // The tuning is flattened into memory under the mutex, giving one consistent state, and
        // written to disk after its release.
        std::lock_guard<std::mutex> hold(engine_->Mutex());
        engine_->tuning.Flatten(file);
    }
    if (file.SaveToFile(path) == 0) return 0;
    UIWindowBase::ShowErrorMessageString(window_,
                                         PString("The tuning could not be saved to:\n") + path);
    return -1;
}
