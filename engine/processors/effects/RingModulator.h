#pragma once
// Ring modulator: replaces every partial by its sum and difference with a sine modulator,
// given in harmonics of the note (follows the key) or in hertz.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/shared/VoiceCopies.h"

class RingModulator : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("RMod");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kModeHertz = 0;
    static constexpr int32_t kModeHarmonics = 1;

    static const ProcessorLayout kLayout;

    RingModulator() : PartialProcessor(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;

    // Range, steps and format of the Modulator for the current mode.
    void UpdateParameterRange();

    const VoiceCopies& Copies() const { return copies_; }

    MIDIParameter& modulator = *Parameter(0);
    std::atomic<int32_t> mode{kModeHarmonics};

protected:
    // The mode's range for the Modulator.
    void SettingsChanged() override { UpdateParameterRange(); }

private:
    VoiceCopies copies_;
};
