#pragma once
// InstrumentEnvelope ("Natural Envelope"): an amplitude envelope sampled from a recording
// of a real instrument, played from note-on by linear interpolation, with an optional
// sustain point and an exponential release. One gain per voice and block, taken at the
// block's start; the voice is finished when the release has ended.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/dsp/ADSRGenerator.h"

struct InstrumentEnvelopeVoice {
    bool active = false;
    bool releasing = false;
    bool holding = false;            // frozen at the sustain point
    bool releasedInSustain = false;  // the note-off came in "continue with envelope" mode
    uint64_t startTime = 0;          // note-on, moved later by the time spent holding
    uint64_t holdStart = 0;          // 0: not holding
    float level = 0.0f;
    int32_t sustainIndex = 0;
    bool needsSetup = true;  // the release generator is not set up for this note
    uint64_t generatorTime = 0;
    double generatorValue = 0.0;
    uint8_t note = 0;
    ADSRGenerator generator;
};

enum InstrumentSustainMode : int32_t {
    kNoSustain = 0,
    kSustainContinueEnvelope = 1,
    kSustainContinueRelease = 2,
};

class InstrumentEnvelope : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("InsE");
    static constexpr int32_t kVersion = 2;
    static constexpr float kDefaultSampleLength = 10.0f;  // ms

    InstrumentEnvelope();
    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void ResetToDefaults() override;

    // Brings the voice up to the block time and returns the envelope's value there.
    float GetEnvelopeLevel(const VoiceContext& context, int32_t voice, uint64_t time);

    int32_t CountVoiceRecords() const { return voiceRecords.Count(); }
    InstrumentEnvelopeVoice& VoiceRecord(int32_t voice);

    TArray<float> samples;  // linear gains, one per sample length
    // ms; a row of the table, kept by the chunk as a 'Data' record after the positions.
    std::atomic<float> sampleLength{kDefaultSampleLength};
    MIDIParameter& releaseTime = *Parameter(0);
    MIDIParameter& releaseShape = *Parameter(1);
    MIDIParameter& attackLevel = *Parameter(2);
    // A row of the table; the chunk keeps it as a 'Data' record after the parameters.
    std::atomic<int32_t> sustainMode{0};
    float sustainPosition = -1.0f;  // ms; negative: not set
    float endPosition = -1.0f;      // ms; kept for the editor
    float envelopeRate = 100.0f;    // envelope samples per second

private:
    void StartNote(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state);
    void NoteReleased(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state,
                      const VoiceContext& context, uint64_t time);
    void StartRelease(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state,
                      const VoiceContext& context, uint64_t time);
    float Release(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state, uint64_t time);
    void EndVoice(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state);
    float SampleAt(float position) const;
    void InstallDefaultAttackLevelController();
    // Reads the chunk after its header into the given members; false when it does not hold.
    bool ReadBody(PBuffer& buffer, int32_t version, bool apply);

    TArray<InstrumentEnvelopeVoice> voiceRecords;
};
