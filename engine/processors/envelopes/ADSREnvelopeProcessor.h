#pragma once
// ADSREnvelopeProcessor: a classic attack-decay-sustain-release envelope per voice. Once
// per block it evaluates one gain per voice and scales the target amplitudes of every set
// that reaches it; when a voice's release has ended it marks the voice finished.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/dsp/ADSRGenerator.h"

struct ADSREnvelopeVoice {
    bool needsSetup = true;
    uint64_t lastTime = 0;  // samples the generator has run up to
    double level = 0.0;     // generator output at lastTime
    uint64_t startedNoteOnTime = 0;
    uint8_t startedNote = 255;
    // The highest level among the other unfinished voices on the same note when the note
    // came; taken at the note event, so that rendering reads no other voice.
    double othersLevel = 0.0;
    ADSRGenerator generator;
};

class ADSREnvelopeProcessor : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("ADSR");
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kParameterCount = 9;
    // The attack level's row (the editor's own attack level slider is made from it).
    static constexpr int32_t kAttackLevelIndex = 7;
    // The most samples one evaluation simulates; a longer gap leaves the envelope behind.
    static constexpr uint64_t kMaxStepsPerEvaluation = 10000;

    ADSREnvelopeProcessor();

    static const ProcessorLayout kLayout;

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

    // Brings the voice's generator up to the sample time and returns its gain.
    float EvaluateEnvelope(const VoiceContext& context, int32_t voice, uint64_t time);

    // The envelope's shape for the editor, drawn with a local generator: the attack and
    // decay, sustainSamples copies of the sustain level, then the release. indices gets
    // the attack end, the sustain start and the release start. The first form uses the
    // base values unscaled, the second the values for a note scaled by its attack level.
    // A stage shorter than minimumStageMs is drawn that long, so that stages too short to
    // see still take room.
    void RenderCurve(TArray<float>& curve, int32_t sustainSamples, int32_t indices[3],
                     float sampleRate, float minimumStageMs = 0);
    void RenderCurveForNote(TArray<float>& curve, int32_t sustainSamples, uint8_t note,
                            int32_t indices[3], float sampleRate, float minimumStageMs = 0);

    // Base values stored as given, unclamped (a preview processor's settings).
    float SetAttackTime(float ms);
    float SetDecayTime(float ms);
    float SetReleaseTime(float ms);
    float SetSustainLevel(float level);
    float SetAttackShape(float shape);

    int32_t CountVoiceRecords() const { return voiceRecords.Count(); }
    ADSREnvelopeVoice& VoiceRecord(int32_t voice) { return voiceRecords[voice]; }

    MIDIParameter& attackTime = *Parameter(0);
    MIDIParameter& attackShape = *Parameter(1);
    MIDIParameter& decayTime = *Parameter(2);
    MIDIParameter& decayShape = *Parameter(3);
    MIDIParameter& sustainLevel = *Parameter(4);
    MIDIParameter& releaseTime = *Parameter(5);
    MIDIParameter& releaseShape = *Parameter(6);
    MIDIParameter& attackLevel = *Parameter(kAttackLevelIndex);
    // Every attack starts from zero (1) or from the level the envelope is at (0): the setting
    // of the table, which the chunk keeps as a 'Data' record ahead of three reserved words.
    std::atomic<int32_t> startFromZero{0};
    MIDIParameter& holdTime = *Parameter(8);  // stored and restored; the envelope does not use it

private:
    // Ratios, times and sustain of a generator for a note at a sample rate; base values
    // instead of the note's values when useBase is set. The note's values come from the
    // voice's context, or from the editors' reading without one.
    void SetUpGenerator(ADSRGenerator& generator, uint8_t note, float sampleRate, bool useBase,
                        const VoiceContext* context);
    // The largest output among the unfinished voices other than v playing the note, at
    // least 0.
    double OthersLevel(int32_t voice, uint8_t note) const;
    // The level a starting note begins from: its own output or the others' level at its
    // note event, at least 0.
    double TakeOverLevel(int32_t voice, double own) const;
    void InstallDefaultAttackLevelController();
    void FillCurve(TArray<float>& curve, int32_t sustainSamples, int32_t indices[3],
                   float sampleRate, bool useBase, uint8_t note, float minimumStageMs);

    TArray<ADSREnvelopeVoice> voiceRecords;
};
