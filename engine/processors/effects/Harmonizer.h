#pragma once
// Harmonizer: pulls every partial toward the nearest whole, half or quarter harmonic of
// the note.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

class Harmonizer : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Hrmn");
    static constexpr int32_t kVersion = 2;

    static const ProcessorLayout kLayout;

    Harmonizer();

    // Version 2 stores the grid after Amount; version 1 has none.
    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;

    MIDIParameter& amount = *Parameter(0);
    // 1 whole, 2 half, 4 quarter harmonics: the setting of the table, which the chunk keeps
    // as a 'Data' record after Amount.
    std::atomic<int32_t> grid{1};
};
