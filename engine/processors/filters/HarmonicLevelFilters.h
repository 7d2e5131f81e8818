#pragma once
// Effects that set the level of partials by the harmonic class of their frequency (a
// harmonic number): by position inside the octave, by listed harmonic, or by parity. Every
// level is a MIDI parameter, so controllers change the tone per voice. Each is its layout
// and its render.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

// Chunk: tag, version 1, the number of levels, the levels.
class OctaveFilterCC : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("OFlC");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kLevelCount = 5;
    static const ProcessorLayout kLayout;

    OctaveFilterCC() : PartialProcessor(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
};

// The modes of the harmonic setters: multiply the levels into the amplitudes, or set the
// amplitudes to the levels and renormalise the set.
enum HarmonicLevelMode : int32_t { kHarmonicLevelsChange = 0, kHarmonicLevelsReplace = 1 };

// The level setters with a mode: chunk = tag, version 1, mode, the number of levels, the
// levels.
class ModalLevelSetter : public PartialProcessor {
public:
    static constexpr int32_t kVersion = 1;

    explicit ModalLevelSetter(const ProcessorLayout& layout) : PartialProcessor(layout) {}

    std::atomic<int32_t> mode{kHarmonicLevelsChange};
};

class HarmonicsSetterCC : public ModalLevelSetter {
public:
    static constexpr uint32_t kTag = FourCC("HarS");
    static constexpr int32_t kLevelCount = 13;
    static const ProcessorLayout kLayout;

    HarmonicsSetterCC() : ModalLevelSetter(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
};

class EvenOddHarmonicsCC : public ModalLevelSetter {
public:
    static constexpr uint32_t kTag = FourCC("EvOd");
    static constexpr int32_t kLevelCount = 3;
    static const ProcessorLayout kLayout;

    EvenOddHarmonicsCC() : ModalLevelSetter(kLayout) {}

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
};
