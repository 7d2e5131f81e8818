#pragma once
// MIDIParameter: a processor setting that MIDI and automation can move. It holds a base
// value with its range and display settings, and an ordered list of controller
// assignments. Values are pulled: every processor asks for the value of each voice's note
// while it renders, against the voice's context.
//
// Threads: the assignment list is edited by other threads (MIDI learn, panels, chunk
// reading) under the parameter's own lock. The render path never takes that lock: it reads
// an immutable copy of the list that every edit publishes through an atomic pointer. A
// reader holds a snapshot read scope (base/threads/SnapshotReaders.h) while it uses the
// copy, which a render pass has already taken; the editing thread swaps in the new copy and
// retires the old one, which is freed on an editing thread once no reader can hold it, so
// a reader never waits and an editor never waits for a reader. Code that changes
// an assignment in place (through AddController's or ControllerAt's pointer) calls
// PublishControllers afterwards; until then rendering plays the earlier assignments.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "base/threads/PLock.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/model/ParameterDescription.h"
#include "synth/curves/ParameterSource.h"

class MIDIInputState;
class PBuffer;
class PartialProcessor;
class SoundManager;
class VirtualControllerInstance;
class VirtualControllerRoster;
struct VirtualControllerIdChange;
struct VoiceContext;

class MIDIParameter : public ParameterSource {
public:
    static constexpr uint32_t kTag = FourCC("MPar");
    static constexpr int32_t kVersion = 3;
    static constexpr uint8_t kNoNote = 255;
    static constexpr uint8_t kDefaultNote = 60;

    // The entry's default becomes the base and the default value. The parameter belongs to
    // no processor: the processor that makes it lists it, registers it and sets `owner`.
    explicit MIDIParameter(const ParameterDescription& entry);
    MIDIParameter(const MIDIParameter&) = delete;
    MIDIParameter& operator=(const MIDIParameter&) = delete;
    virtual ~MIDIParameter();

    // Value for a voice playing the note (255: no voice, read as note 60) from the voice's
    // context: its MIDI input state and controller roster; 0 when the context has no MIDI
    // input state. Render path: no lock, no allocation. A null context is the editors'
    // reading below.
    float GetCurrentValue(const VoiceContext* context, uint8_t note) override;
    // The editors' reading, off the render path: against the sound manager the owner
    // belongs to; 0 while it belongs to none.
    float GetCurrentValue(uint8_t note);
    // The same against a manager the caller found before: controls that keep theirs never
    // walk the processor's queue, which graph edits change, while they draw.
    float GetCurrentValue(SoundManager* manager, uint8_t note);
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
    // Removes the assignment with the key and publishes; false (nothing changed) when it
    // is gone already. remaining (may be null) gets the count after, read under the lock.
    bool RemoveController(uint32_t key, int32_t* remaining = nullptr);
    int32_t CountControllers();
    // Hands the render path a copy of the assignments as they are now. The edits here do
    // it themselves; in-place changes through a returned pointer must call it.
    void PublishControllers();
    MIDIControllerInfo* ControllerAt(int32_t index) { return &controllers[index]; }
    // The assignment with the key, or null (-1) when it is gone. The caller holds Lock()
    // for as long as it uses the pointer, and publishes after changing it.
    MIDIControllerInfo* FindController(uint32_t key);
    int32_t IndexOfController(uint32_t key) const;

    // Points the automation assignments at the new ids of controllers that joined a roster
    // under another id; each assignment changes at most once.
    void RenameAutomation(const TArray<VirtualControllerIdChange>& changes);

    void AddPassingTimeController(float duration, VirtualControllerRoster* roster);
    // With one reference that the caller releases, or null.
    VirtualControllerInstance* FindPassingTimeController(VirtualControllerRoster* roster);

    // Chunk 'MPar'. Unflatten: 0, or -1 on a wrong tag or version, a truncated chunk or a
    // corrupt curve or controller record; on -1 the parameter is unchanged and the read
    // position is back at the chunk's start.
    void Flatten(PBuffer& buffer);
    int32_t Unflatten(PBuffer& buffer);

    // One assignment's step inside GetCurrentValue.
    float ApplyControllerInfo(const MIDIControllerInfo& info, float running,
                              const MIDIInputState& input, VirtualControllerRoster* roster,
                              uint8_t channel, uint8_t note) const;
    // The 0..1 value of a source for a channel and note.
    static float SourceValue(uint8_t source, uint32_t controllerId, const MIDIInputState& input,
                             VirtualControllerRoster* roster, uint8_t channel, uint8_t note);

    // Adds what the published assignments read: each enabled one's source, and for a
    // controller of a 14-bit pair its partner too. Render path: no lock, no allocation.
    void AddReadSources(MIDISourceSet& set) const;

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
    // The processor that lists the parameter; null for one of no processor.
    PartialProcessor* owner = nullptr;

private:
    struct ControllerSnapshot;

    float Clamp(float x) const;
    int32_t ReadChunk(PBuffer& buffer);
    // The base value moved by the enabled assignments, clamped.
    float Resolve(const TArray<MIDIControllerInfo>& list, const MIDIInputState& input,
                  VirtualControllerRoster* roster, uint8_t note) const;

    std::atomic<const ControllerSnapshot*> published_{nullptr};
};
