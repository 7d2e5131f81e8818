#pragma once
// Detune: adds up to eight detuned copies of every incoming set to the voice's list, each
// with its own frequency ratio, level and start phase (thick "supersaw" sounds). The
// copies persist per voice and are refreshed in place, so their phases run freely.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TObjectList.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

class Partials;

struct DetuneVoice {
    static constexpr int32_t kOscillators = 8;
    // Entry j of list i is oscillator i's copy of the j-th incoming set. An empty copy
    // (no partials) is free for the next note.
    TObjectList<Partials*> copies[kOscillators];
    float startPhases[kOscillators] = {};  // sine-table units, a cycle is 16384
    // A copy made in a voice's priming pass gets its start phase in the first block that
    // renders: the renderer starts every set of a new voice at phase 0 after priming.
    bool phasePending[kOscillators] = {};
};

enum DetunePhaseMode : int32_t {
    kDetunePhasesSame = 0,
    kDetunePhasesRandom = 1,
    kDetunePhasesOffset = 2,
};

class Detune : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Supr");
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kMaxOscillators = DetuneVoice::kOscillators;
    static constexpr int32_t kDefaultOscillators = 6;
    static constexpr float kDefaultRatios[kMaxOscillators] = {
        1.0199122f, 0.98047644f, 1.0621654f, 0.93711561f, 1.1074524f, 0.88997686f, 1.16f, 0.83f};
    static constexpr float kOffsetPhases[kMaxOscillators] = {13107.2f, 3276.8f, 8192.0f,  1638.4f,
                                                             11468.8f, 4915.2f, 14745.6f, 6553.6f};

    // The mutation option of the oscillator count.
    static constexpr int32_t kOscillatorsOption = 3;
    static const ProcessorLayout kLayout;

    Detune();
    ~Detune() override;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                float velocity, int32_t legato) override;
    void ResetToDefaults() override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    DetuneVoice* VoiceRecord(int32_t voice);
    int32_t CountVoiceRecords() const { return voiceCount_; }
    // The oscillator count in use, held to 0..8.
    int32_t ActiveOscillators() const;

    const int32_t maxOscillators = kMaxOscillators;
    std::atomic<int32_t> oscillatorCount{kDefaultOscillators};
    float ratios[kMaxOscillators];
    float levels[kMaxOscillators];
    std::atomic<int32_t> phaseMode{kDetunePhasesOffset};
    MIDIParameter& detune = *Parameter(0);
    MIDIParameter& mix = *Parameter(1);

private:
    void DestroyVoices();

    DetuneVoice* voices_ = nullptr;
    int32_t voiceCount_ = 0;
    int32_t voiceCapacity_ = 0;
};

// Volume ("Gain"): scales the target amplitudes of every incoming set by a gain in dB.
class Volume : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Volu");
    static constexpr int32_t kVersion = 1;

    static const ProcessorLayout kLayout;

    Volume() : PartialProcessor(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;

    std::atomic<int32_t> storedValue{0};  // kept in the chunk; not used
    MIDIParameter& gain = *Parameter(0);
};
