#pragma once
// SimpleWaveforms: the source that builds each voice's partials from a mix of standard
// waveforms: harmonics 1 to N whose amplitudes are the weighted sum of amplitude tables
// (sine, triangle, saw, square, even, odd, octaves, fifths). Every weight is a MIDI
// parameter, so controllers and automation can morph the waveform per voice.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "synth/partials/Partials.h"

class PartialList;

struct SimpleWaveformsVoice {
    uint8_t noteState = 255;          // the note the partials were built for; 255 none
    int32_t randomPhaseSetting = -1;  // the setting the partials were built with; -1 none
    Partials* partials = nullptr;     // the voice's own set
    PartialList* list = nullptr;      // hands the set on; does not own it
    uint8_t flag = 0;
    // Random phases taken in a voice's priming pass, to be given again in its first
    // rendered block (the renderer starts a new voice's sets at phase 0 after priming).
    bool phasesPending = false;
};

// The amplitude tables, entry i for harmonic i + 1.
struct WaveformTables {
    TArray<float> triangle;
    TArray<float> saw;
    TArray<float> square;
    TArray<float> even;
    TArray<float> odd;
    TArray<float> octaves;
    TArray<float> fifths;
    TArray<float> mixed;
};

class SimpleWaveforms : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Wave");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kParameterCount = 12;
    static constexpr int32_t kDefaultHarmonics = 100;
    static constexpr int32_t kMinTableSize = 1000;

    // The mutation options of the flags.
    static constexpr int32_t kEvenFlipOption = 7;
    static constexpr int32_t kOddFlipOption = 10;
    static constexpr int32_t kWipeOption = 13;
    static const ProcessorLayout kLayout;

    SimpleWaveforms();
    ~SimpleWaveforms() override;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t time,
                     float bend) override;
    // The bend too, while the source follows it.
    void AddReadSources(MIDISourceSet& set) const override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    int32_t MostPartials() const override;

    // Fills target with the current waveform for the key, read against the voice's context
    // (null: the editors' reading). Unless forced, nothing is done while every input equals
    // the last one used.
    void GenerateWaveform(const VoiceContext* context, Partials& target, uint8_t key, bool force);
    // Scales the levels so that the waveform's positive peak is 1; the levels are read
    // against the context (null: the editors' reading).
    void AutoAdjustLevels(const VoiceContext* context = nullptr);

    SimpleWaveformsVoice* VoiceRecord(int32_t voice);
    int32_t CountVoiceRecords() const { return voiceCount_; }
    // The editors' tables and template.
    int32_t TableSize() const { return editor_.tableSize; }
    const WaveformTables& Tables() const { return editor_.tables; }
    Partials& Template() { return editor_.templateSet; }

    // The settings of the table. The chunk keeps its own layout of them: the count, the
    // wipe switch as a 'Data' record, the flips and the random phases as bits of one word,
    // then the octave offset.
    std::atomic<int32_t> harmonicCount{kDefaultHarmonics};
    std::atomic<int32_t> wipeNegatives{0};
    std::atomic<int32_t> randomPhases{0};
    std::atomic<int32_t> evenFlip{0};
    std::atomic<int32_t> oddFlip{0};
    // -4..4 octaves from the note, applied when a note is pressed.
    std::atomic<int32_t> octaveOffset{0};
    MIDIParameter& sine = *Parameter(0);
    MIDIParameter& triangle = *Parameter(1);
    MIDIParameter& saw = *Parameter(2);
    MIDIParameter& square = *Parameter(3);
    MIDIParameter& evenHarmonics = *Parameter(4);
    MIDIParameter& oddHarmonics = *Parameter(5);
    MIDIParameter& octaves = *Parameter(6);
    MIDIParameter& fifths = *Parameter(7);
    MIDIParameter& octavesDamping = *Parameter(8);
    MIDIParameter& fifthsDamping = *Parameter(9);
    MIDIParameter& evenDamping = *Parameter(10);
    MIDIParameter& oddDamping = *Parameter(11);

private:
    struct Inputs {
        float levels[8];  // sine, triangle, saw, square, even, odd, octaves, fifths (/100)
        float octavesDamping;
        float fifthsDamping;
        float evenDamping;
        float oddDamping;
        int32_t evenFlip;
        int32_t oddFlip;
        int32_t harmonics;
        int32_t wipe;
        int32_t random;
        bool operator==(const Inputs& other) const;
    };
    // What a damped table was last built with; NaN forces the first build.
    struct DampedInputs {
        float damping;
        int32_t flip;
    };

    // What building a waveform needs besides the settings: the tables and what they were
    // built with, and the template the voice's set is copied from. Every voice has its own,
    // so that voices write nothing another voice reads; the editors use one more.
    struct Builder {
        Builder();
        Inputs cache{};
        DampedInputs builtOctaves;
        DampedInputs builtFifths;
        DampedInputs builtEven;
        DampedInputs builtOdd;
        int32_t tableSize = 0;
        WaveformTables tables;
        Partials templateSet;
    };

    Inputs ReadInputs(const VoiceContext* context, uint8_t key);
    // Rebuilds the damped tables whose inputs changed and grows every table to cover n
    // harmonics.
    void UpdateTables(Builder& builder, const Inputs& inputs, int32_t n);
    void BuildWaveform(const VoiceContext* context, Builder& builder, Partials& target, uint8_t key,
                       bool force);
    // Sizes a builder for n harmonics with the base settings, off the render path.
    void PrepareBuilder(Builder& builder, int32_t n);
    float OctaveFactor() const;
    void DestroyVoices();

    Builder editor_;
    Builder* builders_ = nullptr;  // one per voice record
    SimpleWaveformsVoice* voices_ = nullptr;
    int32_t voiceCount_ = 0;
    int32_t voiceCapacity_ = 0;
};
