#pragma once
// Jitter and shimmer: every partial gets its own slow oscillator on frequency (jitter, in
// hertz) and amplitude (shimmer, in percent), with depths and rates drawn at random around
// the averages set here. The tables of depths and rates are shared by all voices and
// rebuilt when the parameter values they came from change.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

class Irregulator : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Irre");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kParameterCount = 8;
    static constexpr int32_t kTableSize = 1000;

    // The four values one table set was built from; -1 while not built.
    struct TableKey {
        float values[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        bool Matches(const float (&v)[4]) const;
    };

    // The mutation option of the LFO shape.
    static constexpr int32_t kShapeOption = kParameterCount + 1;

    Irregulator();

    // Its parameters: Jitter, Jitter Deviation, Jitter Rate, Jitter Rate Deviation, then the
    // same four of Shimmer.
    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void ResetToDefaults() override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;
    // The tables are rebuilt in a voice's render when its parameter values differ from
    // the last voice's, and read by every voice.
    bool SharesStateAcrossVoices() const override { return true; }

    // Forces both table sets to be rebuilt at the next Process.
    void InvalidateTables();
    bool TablesBuilt() const;

    MIDIParameter* settings[kParameterCount];
    // An LFOShape: sine or one of the random sines, the setting of the table. The chunk keeps
    // it as a 'Data' record of its own ahead of the parameters' count.
    std::atomic<int32_t> shape;

    TArray<float> jitterDepth;
    TArray<float> jitterRate;
    TableKey jitterKey;
    TArray<float> shimmerDepth;
    TArray<float> shimmerRate;
    TableKey shimmerKey;

private:
    // Builds one depth and one rate table from values {depth, deviation, rate, deviation}
    // when they differ from the key.
    void BuildTables(const float (&v)[4], const MIDIParameter& depthRange,
                     const MIDIParameter& rateRange, TArray<float>& depth, TArray<float>& rate,
                     TableKey& key);

    TArray<uint8_t> voicesCleared_;
};
