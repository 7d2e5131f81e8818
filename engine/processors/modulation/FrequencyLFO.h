#pragma once
// Tremolo and Vibrato: one LFO per partial, whose rate, depth and starting phase are curves
// over frequency, so high partials can wobble faster or deeper than low ones. Rate and
// depth curves may each hold several curves along a controller-driven timeline. The LFO
// phases live in a state slot of the partials; the LFO advances once per block.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/curves/FreqEnvelopeArray.h"

class Partials;

struct FrequencyLFOVoice {
    FreqEnvelope rate;
    FreqEnvelope depth;
    bool phasesStarted = false;
};

class FrequencyLFO : public PartialProcessor {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kDefaultStoredA = 200;
    static constexpr int32_t kDefaultStoredB = 1;

    ~FrequencyLFO() override;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                float velocity, int32_t legato) override;
    void ResetToDefaults() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    FrequencyLFOVoice* VoiceRecord(int32_t voice);

    MIDIParameter& depthTimeline = *Parameter(0);  // percent
    MIDIParameter& rateTimeline = *Parameter(1);   // percent
    FreqEnvelopeArray rateCurves;                  // Hz
    FreqEnvelopeArray depthCurves;                 // fraction of the modulated value
    FreqEnvelope initialPhase;                     // cycles
    // The setting of the table; the class's own chunk keeps it.
    std::atomic<int32_t> shape{0};
    // Kept and written as read; the engine does not use them.
    int32_t storedA = kDefaultStoredA;
    int32_t storedB = kDefaultStoredB;

protected:
    FrequencyLFO(const ProcessorLayout& layout, float defaultDepth, bool resetsStoredA);
    virtual void Apply(Partials& set, const FrequencyLFOVoice& record, int32_t slot, float frames,
                       float sampleRate) = 0;

private:
    // Reads the chunk after its header; with apply false into scratch objects only.
    bool ReadBody(PBuffer& buffer, bool apply);

    float defaultDepth_;
    bool resetsStoredA_;
    FrequencyLFOVoice* voices_ = nullptr;
    int32_t voiceCount_ = 0;
    int32_t voiceCapacity_ = 0;
};

class Tremolo : public FrequencyLFO {
public:
    static constexpr uint32_t kTag = FourCC("Trem");
    static const ProcessorLayout kLayout;
    Tremolo();

protected:
    void Apply(Partials& set, const FrequencyLFOVoice& record, int32_t slot, float frames,
               float sampleRate) override;
};

class Vibrato : public FrequencyLFO {
public:
    static constexpr uint32_t kTag = FourCC("Vibr");
    static const ProcessorLayout kLayout;
    Vibrato();

protected:
    void Apply(Partials& set, const FrequencyLFOVoice& record, int32_t slot, float frames,
               float sampleRate) override;
};
