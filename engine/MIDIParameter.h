#pragma once
// MIDIParameter: a processor setting that MIDI and automation can move. It holds a base
// value with its range and display settings, and an ordered list of controller
// assignments. Values are pulled: every processor asks for the value of each voice's note
// while it renders, so GetCurrentValue runs on the audio thread and neither allocates nor
// takes any lock but the parameter's own and the controller roster's.

#include <atomic>
#include <cstdint>

#include "base/FourCC.h"
#include "base/PLock.h"
#include "base/PString.h"
#include "base/TArray.h"
#include "engine/MIDIControllerInfo.h"
#include "engine/ParameterDescription.h"
#include "synth/ParameterSource.h"

class MIDIInputState;
class PBuffer;
class PartialProcessor;
class SoundManager;
class VirtualControllerInstance;
class VirtualControllerRoster;

class MIDIParameter : public ParameterSource {
public:
    static constexpr uint32_t kTag = FourCC("MPar");
    static constexpr int32_t kVersion = 3;
    static constexpr uint8_t kNoNote = 255;
    static constexpr uint8_t kDefaultNote = 60;

    // The entry's default becomes the base and the default value; an owner lists the
    // parameter.
    MIDIParameter(const ParameterDescription& entry, PartialProcessor* owner);
    MIDIParameter(const MIDIParameter&) = delete;
    MIDIParameter& operator=(const MIDIParameter&) = delete;
    virtual ~MIDIParameter();

    // Value for a voice playing the note (255: no voice, read as note 60); 0 while the
    // parameter is not attached to a sound manager.
    float GetCurrentValue(uint8_t note) override;
    // Clamped between the two limits, whichever order they are stored in.
    void SetValue(float x);
    float GetValue() const { return value.load(std::memory_order_relaxed); }
    void ResetToDefault() { SetValue(defaultValue); }
    void GetModulationRange(float* low, float* high);

    PString GetOwnerLabel() const;
    uint8_t GetMIDIChannel() const;

    bool HasControllers();
    bool HasControllerOfSource(uint8_t source);
    bool HasAutomation() { return HasControllerOfSource(254); }
    // The first assignment in replace mode.
    bool FindReplacingController(int32_t* index);
    // The new assignment, with the curve and range of a first or a further assignment.
    // The pointer stays valid until the list changes.
    MIDIControllerInfo* AddController(uint8_t source, uint32_t controllerId);
    void RemoveAllControllers();
    int32_t CountControllers();
    MIDIControllerInfo* ControllerAt(int32_t index) { return &controllers[index]; }

    void AddPassingTimeController(float duration, VirtualControllerRoster* roster);
    // With one reference that the caller releases, or null.
    VirtualControllerInstance* FindPassingTimeController(VirtualControllerRoster* roster);

    // Chunk 'MPar'. Unflatten: 0, or -1 on a wrong tag or version, a truncated chunk or a
    // corrupt curve or controller record; on -1 the parameter is unchanged.
    void Flatten(PBuffer& buffer);
    int32_t Unflatten(PBuffer& buffer);

    // One assignment's step inside GetCurrentValue.
    float ApplyControllerInfo(const MIDIControllerInfo& info, float running,
                              const MIDIInputState& input, VirtualControllerRoster* roster,
                              uint8_t channel, uint8_t note) const;
    // The 0..1 value of a source for a channel and note.
    static float SourceValue(uint8_t source, uint32_t controllerId, const MIDIInputState& input,
                             VirtualControllerRoster* roster, uint8_t channel, uint8_t note);

    PLock& Lock() { return lock; }
    SoundManager* GetSoundManager() const;
    VirtualControllerRoster* GetVirtualControllerRoster() const;

    TArray<MIDIControllerInfo> controllers;
    PLock lock;
    PString name;
    PString format;
    PString unit;
    PString description;
    float min;
    float max;
    std::atomic<float> value;
    float defaultValue;
    float step;
    float coarseStep;
    PartialProcessor* owner;

private:
    float Clamp(float x) const;
};
