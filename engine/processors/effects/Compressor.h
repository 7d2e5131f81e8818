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
    static const ProcessorLayout kLayout;

    Compressor() : PartialProcessor(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;

    MIDIParameter& compression = *Parameter(0);
};
