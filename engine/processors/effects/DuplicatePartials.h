#pragma once
// Duplicate: adds a copy of every incoming set at a chosen frequency ratio (optionally
// detuned) and mixes it with the originals.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/shared/VoiceCopies.h"

class DuplicatePartials : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("Dupl");
    static constexpr int32_t kVersion = 2;

    // The mutation option of the multiplier.
    static constexpr int32_t kMultiplierOption = 2;
    static constexpr float kDefaultMultiplier = 0.5f;
    static const ProcessorLayout kLayout;

    DuplicatePartials();

    // The multiplier and Mix, then Detune from version 2 on.
    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;

    const VoiceCopies& Copies() const { return copies_; }

    MIDIParameter& mix = *Parameter(0);
    // The row of the table; the chunk keeps it as a float ahead of the parameters.
    std::atomic<float> multiplier{kDefaultMultiplier};
    MIDIParameter& detune = *Parameter(1);

private:
    VoiceCopies copies_;
};
