#pragma once
// Compressor: changes the proportions between quiet and loud partials of each set while
// keeping the sum of the amplitudes.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

class Compressor : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Cmpr");
    static constexpr int32_t kVersion = 1;

    Compressor();
    ~Compressor() override;

    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void ResetVoice(int32_t voice) override;
    void ResetToDefaults() override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    MIDIParameter& compression = *Parameter(0);
};
