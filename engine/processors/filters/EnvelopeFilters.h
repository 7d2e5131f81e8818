#pragma once
// Effects that multiply the partials' amplitudes by a gain curve drawn over frequency:
// Filter (the curve over harmonic number or Hz) and OctaveFilter (one octave's curve, every
// partial folded into it). Several curves lie along a timeline driven by a MIDI parameter;
// each voice gets the curve interpolated at its own position once per block.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/curves/FreqEnvelopeArray.h"

class Partials;

class EnvelopeFilterBase : public PartialProcessor {
public:
    static constexpr int32_t kVersion = 1;

    ~EnvelopeFilterBase() override;

    void FlattenSpecific(PBuffer& buffer) override;
    // -1 for another tag or version, or a timeline parameter or curve set that does not
    // read; the processor is then unchanged. A stored set without curves reads as the
    // default curve.
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetToDefaults() override;
    void GetMutateOptions(PList* options) override;
    void Mutate(ProcessorMutateOption* option, float amount) override;

    // The curve each voice was given last (its storage is reused from block to block).
    const FreqEnvelope* VoiceEnvelope(int32_t voice) const;

    FreqEnvelopeArray envelopes;
    MIDIParameter& timeline = *Parameter(0);

protected:
    explicit EnvelopeFilterBase(const ProcessorLayout& layout);
    // The single curve a new or reset processor holds.
    virtual void MakeDefaultCurve(FreqEnvelope& envelope) const = 0;
    virtual void ApplyCurve(Partials& set, const FreqEnvelope& envelope) const = 0;
    // Field 3 of the chunk, and what is made of it when read.
    virtual int32_t StoredRange() const { return 0; }
    virtual void TakeStoredRange(int32_t) {}

private:
    void AddDefaultCurve();

    FreqEnvelope* voiceEnvelopes_ = nullptr;
    int32_t voiceCount_ = 0;
};

class Filter : public EnvelopeFilterBase {
public:
    static constexpr uint32_t kTag = FourCC("Filt");
    static constexpr int32_t kDefaultHarmonicRange = 200;

    static const ProcessorLayout kLayout;

    Filter();

    // Highest harmonic the curve editor shows; stored, not used by the processing.
    int32_t editorHarmonicRange = kDefaultHarmonicRange;

protected:
    void MakeDefaultCurve(FreqEnvelope& envelope) const override;
    void ApplyCurve(Partials& set, const FreqEnvelope& envelope) const override;
    int32_t StoredRange() const override { return editorHarmonicRange; }
    void TakeStoredRange(int32_t range) override;
};

class OctaveFilter : public EnvelopeFilterBase {
public:
    static constexpr uint32_t kTag = FourCC("OFlt");

    static const ProcessorLayout kLayout;

    OctaveFilter();

protected:
    void MakeDefaultCurve(FreqEnvelope& envelope) const override;
    void ApplyCurve(Partials& set, const FreqEnvelope& envelope) const override;
};
