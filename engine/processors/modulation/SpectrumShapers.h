#pragma once
// Three effects that reshape every set of a voice by one formula per partial: pulse-width
// weighting of harmonics (PWM), stiff-string stretching (Inharmonicity) and a controller
// pitch bend (PitchBendCC). None keeps per-voice state; each is its layout and its render.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

class PWM : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("PWM_");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kDefaultType = 1;
    static const ProcessorLayout kLayout;

    PWM() : PartialProcessor(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;

    const int32_t defaultType = kDefaultType;
    std::atomic<int32_t> type{kDefaultType};  // 0 normal, 1 strong, 2 aggressive
    MIDIParameter& duty = *Parameter(0);      // percent, limits stored as 50 then 1
};

class Inharmonicity : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("InHa");
    static constexpr int32_t kVersion = 1;
    static const ProcessorLayout kLayout;

    Inharmonicity() : PartialProcessor(kLayout) {}

    // The stretch coefficient B for an amount, and the piano's for a note.
    static float CoefficientOfAmount(float amount);
    static float PianoCoefficient(int32_t note);

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;

    std::atomic<int32_t> pianoMode{0};
    MIDIParameter& amount = *Parameter(0);
};

class PitchBendCC : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("PBnd");
    static constexpr int32_t kVersion = 1;
    static const ProcessorLayout kLayout;

    PitchBendCC() : PartialProcessor(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;

    MIDIParameter& range = *Parameter(0);  // semitones
    MIDIParameter& bend = *Parameter(1);   // percent
};
