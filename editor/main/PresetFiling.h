#pragma once
// PresetFiling: loading, saving and deleting presets, which change the working preset and
// the store: a preset row's double click loads its preset into the edited sound, the save
// buttons store the working preset (as a new preset, or over the one it came from), and the
// delete button of a preset's information deletes it. Runs on the window's thread.

#include <cstdint>
#include <functional>

#include "ui/core/window/UILayerStack.h"

class EditedPresetRecord;
class EditingContext;
class EditorSettings;
class PString;
class PresetBrowser;
class PresetDB;
class PresetProperties;
class Publisher;
class Sound;
class SoundManager;
class SynthPreset;
class UIButton;
class UIElement;
class UIWindowBase;

class PresetFiling {
public:
    // window and engine may be null (no window, no sound: nothing is loaded or shown).
    PresetFiling(UIWindowBase* window, SoundManager* engine, EditorSettings& settings,
                 PresetDB* presets, EditedPresetRecord& record, EditingContext& editing,
                 PresetBrowser& browser, PresetProperties& presetPanel);

    // The preset list's select (2) and double click (1).
    void OnPresetListEvent(Publisher* list, uint32_t bits, void* data, int32_t index);
    // "Delete Preset!": 0, or -1 when the store kept the preset.
    int32_t DeletePresetClicked(SynthPreset* preset);
    void SaveAsNewPresetClicked(UIButton* button);
    void SavePresetClicked(UIButton* button);
    void ShowSaveResult(int32_t result, UIElement* anchor, layer_id layer);
    // The working preset with the sound saved as a new preset of the folder ("" for
    // "Local Presets"): 0 or -1.
    int32_t SavePresetAsNew(const PString& folder, Sound* sound);
    // The working preset with the sound written over the entry, renamed when its name
    // changed: 0, or -1 (nothing changed) without a sound, an entry or an id, and when
    // another preset of the entry's folder has the new name.
    int32_t OverwritePreset(SynthPreset* entry, Sound* sound);

private:
    // The pop-up at the button that asks before saving; save gets where to show the
    // result and the pop-up's layer.
    void OpenSaveConfirmation(UIButton* button, const char* question,
                              std::function<void(UIElement*, layer_id)> save);

    UIWindowBase* window_;
    SoundManager* engine_;
    EditorSettings& settings_;
    PresetDB* presets_;
    EditedPresetRecord& record_;
    EditingContext& editing_;
    PresetBrowser* browser_;
    PresetProperties* presetPanel_;
};
