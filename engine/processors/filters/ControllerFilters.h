#pragma once
// Parametric filters whose settings follow MIDI controllers per voice: FilterCC (low-pass,
// high-pass, band-pass, band-reject) and ResonanceCC (a peak or notch around a centre).
// Both work on harmonic numbers, following the note, or on absolute frequencies in Hz.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"

enum FilterFrequencyMode : int32_t {
    kFilterModeHertz = 0,
    kFilterModeHarmonics = 3,
};

class FilterCC : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("FilC");
    static constexpr int32_t kVersion = 1;
    // Parameter indices.
    static constexpr int32_t kFrequency = 0;
    static constexpr int32_t kBandwidth = 1;
    static constexpr int32_t kCurve = 2;
    static const ProcessorLayout kLayout;

    FilterCC() : PartialProcessor(kLayout) { UpdateParameterRanges(); }

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    // A random type and mode, and frequencies in ranges the mode suits.
    bool Randomize() override;
    // Ranges, format and unit of frequency and bandwidth for the frequency mode.
    void UpdateParameterRanges();

    std::atomic<int32_t> filterType{0};
    std::atomic<int32_t> frequencyMode{kFilterModeHarmonics};
    std::atomic<int32_t> shape{0};

protected:
    void SettingsChanged() override { UpdateParameterRanges(); }
};

class ResonanceCC : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("ResC");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kCenter = 0;
    static constexpr int32_t kBandwidth = 1;
    static constexpr int32_t kGain = 2;
    static constexpr int32_t kCurve = 3;
    static const ProcessorLayout kLayout;

    ResonanceCC() : PartialProcessor(kLayout) { UpdateParameterRanges(); }

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    // A random mode, and a centre and bandwidth in ranges the mode suits.
    bool Randomize() override;
    void UpdateParameterRanges();

    std::atomic<int32_t> frequencyMode{kFilterModeHarmonics};
    std::atomic<int32_t> shape{2};

protected:
    void SettingsChanged() override { UpdateParameterRanges(); }
};
