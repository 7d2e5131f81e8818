#pragma once
// EditedPresetRecord: the editor's record of the preset being edited (the working preset and
// the stored preset it came from), as the owner keeps it in its state and reads it back, a
// fresh record when there is nothing to restore, and what the editor changes in every sound
// it loads. It reaches the workspace and the status line through EditingContext.

#include <cstdint>
#include <memory>

#include "editor/context/presets/SynthPreset.h"

class EditingContext;
class EditorSettings;
class PBuffer;
class PresetDB;
class Sound;
class SoundManager;

class EditedPresetRecord {
public:
    EditedPresetRecord(EditorSettings& settings, SoundManager* engine, PresetDB* presets,
                       EditingContext& editing);

    // Appends a metadata-only 'PRST' record of the working preset and answers its metadata
    // size.
    int32_t SaveState(PBuffer* dest);
    // Reads such a record (or an older 'Prst' one) at the buffer's position into the
    // working preset: 0, or -1 when the buffer is exhausted or holds no record; the working
    // preset is then left as it was.
    int32_t LoadState(PBuffer* src);
    // The stored preset with the working preset's identifier becomes the selected one (none
    // when the store has no such preset).
    void RestoreSelectedPreset();
    // The record its owner kept after the sound it restored (a last state or a host's
    // state), read as LoadState does: when it is taken, its stored preset is selected;
    // when it is refused (none, damaged), a new record begins for that sound, which keeps
    // its controllers and volume. The sound takes the editor's adjustments either way.
    // Answers whether the record was taken.
    bool RestoreRecordOfSound(PBuffer* record);
    // A fresh record of the store by "user_name" in place of the working preset's, nothing
    // selected; the sound is left as it is.
    void BeginNewRecord();
    // Starts a new preset in place of the working one: a fresh record (BeginNewRecord), no
    // virtual controllers, the sound silenced and at "default_preset_volume_db".
    void AfterPresetLoaded();
    // With "replace_attack_level_in_adsr" on, every ADSR envelope of sound takes the first
    // assignment of the editor's attack level in place of its own assignments, so that a
    // loaded preset answers velocity as this keyboard wants. Safe while the sound plays.
    // Answers sound.
    Sound* ExecutePostLoadModifications(Sound* sound);
    // The preset becomes the working preset; selected too when select is true.
    void SetCurrentPreset(SynthPreset* preset, bool select);

    SynthPreset& Current() { return *current_; }
    const SynthPreset& Current() const { return *current_; }
    // The stored preset the working one came from; null when it is new or unsaved.
    SynthPreset* Selected() const { return selected_; }
    // Nothing is selected any more (the selected preset left the store).
    void Unselect() { selected_ = nullptr; }

private:
    EditorSettings& settings_;
    SoundManager* engine_;
    PresetDB* presets_;
    EditingContext& editing_;
    std::unique_ptr<SynthPreset> current_;
    SynthPreset* selected_ = nullptr;
};
