#pragma once
// EditingContext: what the screens that read or replace the preset being edited need of the
// main editor beyond EditorContext. The main editor implements it.

class Sound;
class SynthPreset;
class UIWorkspace;

class EditingContext {
public:
    // The working preset, as its record is kept in the owner's state.
    virtual const SynthPreset& CurrentPreset() const = 0;
    virtual SynthPreset& EditedPreset() = 0;
    // The stored preset the working one came from; null when it is new or unsaved.
    virtual SynthPreset* SelectedPreset() const = 0;
    // The sound of channel 0, which the editor edits; null without one.
    virtual Sound* EditedSound() const = 0;
    // A fresh record of the store by "user_name" in place of the working preset's, nothing
    // selected; the sound is left as it is.
    virtual void BeginNewRecord() = 0;
    // Starts a new preset in place of the working one: a fresh record, no virtual
    // controllers, the sound silenced and at "default_preset_volume_db".
    virtual void AfterPresetLoaded() = 0;
    // The Edit page's workspace (null before the window is built), emptied before the sound
    // it shows is replaced.
    virtual UIWorkspace* Workspace() const = 0;
    virtual void ClearWorkspace() = 0;
    // The status line and the Controllers page showing the sound and its record again.
    virtual void RefreshStatus() = 0;
    // Under the window lock: the open layers re-fitted, the status line showing the working
    // preset, and the workspace given the current sound again (which rebuilds it).
    virtual void Refresh() = 0;
    virtual void UpdateControllerList() = 0;

protected:
    ~EditingContext() = default;
};
