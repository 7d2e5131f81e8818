#pragma once
// Decay and RandomDecay: every partial gets its own exponential decay from the note's first
// block. Decay reads each partial's rate from a curve over frequency (several curves along
// a controller-driven timeline); RandomDecay draws it around an average. When one set of a
// voice has decayed below 1e-5 the voice is finished. Levels and factors live in two state
// slots of the partials themselves.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/curves/FreqEnvelopeArray.h"

class Partials;

// The per-sample factor of a decay rate (0 to 1 for 0 to 100 %); the decay per second does
// not depend on the sample rate.
float DecayFactor(float rate, float sampleRate);

struct DecayVoice {
    FreqEnvelope rates;     // the voice's curve, evaluated at its first block
    bool computed = false;  // the voice's curve is evaluated for this note
};

// What both decays share: the slots, the voice flags and the decay itself.
class DecayBase : public PartialProcessor {
public:
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                float velocity, int32_t legato) override;

    int32_t CountVoiceRecords() const { return voiceCount_; }
    DecayVoice* VoiceRecord(int32_t voice);

protected:
    explicit DecayBase(const ProcessorLayout& layout) : PartialProcessor(layout) {}
    ~DecayBase() override;
    // Sets the factor slot of every partial of the set for the voice's note.
    virtual void ComputeFactors(const VoiceContext& context, DecayVoice& record, uint8_t note,
                                int32_t voice, Partials& set, int32_t factorSlot) = 0;
    // Called once per note before the factors of its sets are computed.
    virtual void PrepareVoice(const VoiceContext&, DecayVoice&, uint8_t, int32_t) {}

private:
    DecayVoice* voices_ = nullptr;
    int32_t voiceCount_ = 0;
    int32_t voiceCapacity_ = 0;
};

class Decay : public DecayBase {
public:
    static constexpr uint32_t kTag = FourCC("Decy");
    static constexpr int32_t kVersion = 1;

    Decay();
    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void ResetToDefaults() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    MIDIParameter& timeline = *Parameter(0);  // percent along the rate curves
    FreqEnvelopeArray rateCurves;

protected:
    void PrepareVoice(const VoiceContext& context, DecayVoice& record, uint8_t note,
                      int32_t voice) override;
    void ComputeFactors(const VoiceContext& context, DecayVoice& record, uint8_t note,
                        int32_t voice, Partials& set, int32_t factorSlot) override;
};

class RandomDecay : public DecayBase {
public:
    static constexpr uint32_t kTag = FourCC("RDec");
    static constexpr int32_t kVersion = 1;

    static const ProcessorLayout kLayout;

    RandomDecay() : DecayBase(kLayout) {}

    MIDIParameter& average = *Parameter(0);     // 0 to 1
    MIDIParameter& difference = *Parameter(1);  // 0 to 1

protected:
    void ComputeFactors(const VoiceContext& context, DecayVoice& record, uint8_t note,
                        int32_t voice, Partials& set, int32_t factorSlot) override;
};
