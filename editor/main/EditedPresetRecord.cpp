// The record of the preset being edited: what the owner stores in its state, reads back
// at start, a fresh record when there is nothing to restore, and a loaded preset taking
// its place.

#include "editor/main/EditedPresetRecord.h"

#include <cmath>
#include <cstring>

#include "base/chunks/PBuffer.h"
#include "editor/context/EditorSettings.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/EditingContext.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

namespace {

// At or below this a new preset's volume is silence.
constexpr float kSilentDecibels = -100.0f;

float AmplitudeOfDecibels(float decibels) {
    return decibels <= kSilentDecibels ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

}  // namespace

EditedPresetRecord::EditedPresetRecord(EditorSettings& settings, SoundManager* engine,
                                       PresetDB* presets, EditingContext& editing)
    : settings_(settings),
      engine_(engine),
      presets_(presets),
      editing_(editing),
      current_(std::make_unique<SynthPreset>()) {}

int32_t EditedPresetRecord::SaveState(PBuffer* dest) {
    if (dest == nullptr || dest->position < 0) return 0;
    const int32_t start = dest->position;
    presets_->WriteRecord(current_.get(), *dest, true);
    // The record: magic, metadata size, sound size, metadata.
    int32_t metadataSize = 0;
    if (dest->position >= start + 12) std::memcpy(&metadataSize, dest->data + start + 4, 4);
    return metadataSize;
}

int32_t EditedPresetRecord::LoadState(PBuffer* src) {
    if (src == nullptr) return -1;
    // Read aside: a record that fails half-way leaves the current preset as it was.
    auto read = std::make_unique<SynthPreset>();
    if (presets_->ReadRecord(read.get(), *src, true) != 0) return -1;
    current_ = std::move(read);
    selected_ = nullptr;
    return 0;
}

void EditedPresetRecord::RestoreSelectedPreset() {
    selected_ = presets_->FindPresetById(current_->id);
}

bool EditedPresetRecord::RestoreRecordOfSound(PBuffer* record) {
    const bool taken = LoadState(record) == 0;
    // A record that cannot be read says nothing about the sound before it, which loaded
    // whole: only the record starts anew.
    if (taken) {
        RestoreSelectedPreset();
    } else {
        BeginNewRecord();
    }
    // The sound was read before the editor existed: it takes the editor's adjustments now,
    // as a preset loaded later would.
    SoundChannel* channel = engine_ != nullptr ? engine_->FindChannel(0) : nullptr;
    if (channel != nullptr && channel->sound != nullptr)
        ExecutePostLoadModifications(channel->sound);
    return taken;
}

void EditedPresetRecord::BeginNewRecord() {
    current_.reset(presets_->NewPreset());
    selected_ = nullptr;
    current_->author = settings_.userName;
    current_->flags = kPresetUser;
}

void EditedPresetRecord::AfterPresetLoaded() {
    // The boxes show the preset that goes.
    editing_.ClearWorkspace();
    BeginNewRecord();
    if (engine_ != nullptr) {
        if (VirtualControllerRoster* roster = engine_->GetVirtualControllerRoster())
            roster->RemoveAllInstances();
        SoundChannel* channel = engine_->FindChannel(0);
        if (channel != nullptr && channel->sound != nullptr) {
            channel->sound->StopAllVoices();
            // What plays and what the next save stores is the engine's volume; the sound
            // keeps the one it was loaded with beside it.
            const float volume = AmplitudeOfDecibels(settings_.defaultPresetVolumeDb);
            channel->sound->SetPresetVolume(volume);
            engine_->SetVolume(volume);
            ExecutePostLoadModifications(channel->sound);
        }
    }
    editing_.Refresh();
}

void EditedPresetRecord::SetCurrentPreset(SynthPreset* preset, bool select) {
    if (preset == nullptr) return;
    // In place: the preset panel's controls show the working preset's fields. Keys of the
    // preset before must not stay behind in its metadata.
    Object& metadata = current_->metadata;
    for (int32_t i = metadata.CountAttributes() - 1; i >= 0; --i) {
        const ObjectAttribute* attribute = metadata.AttributeAt(i);
        if (attribute->IsDataItem()) metadata.RemoveDataItem(PString(attribute->name).String());
    }
    current_->CopyFrom(*preset);
    selected_ = select ? preset : nullptr;
}
