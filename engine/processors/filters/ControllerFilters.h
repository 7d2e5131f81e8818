#pragma once
// Parametric filters whose settings follow MIDI controllers per voice: FilterCC (low-pass,
// high-pass, band-pass, band-reject) and ResonanceCC (a peak or notch around a centre).
// Both work on harmonic numbers, following the note, or on absolute frequencies in Hz.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/processors/shared/ParameterEffect.h"

enum FilterFrequencyMode : int32_t {
    kFilterModeHertz = 0,
    kFilterModeHarmonics = 3,
};

class FilterCC : public ParameterEffect {
public:
    static constexpr uint32_t kTag = FourCC("FilC");
    static constexpr int32_t kVersion = 1;
    // Parameter indices.
    static constexpr int32_t kFrequency = 0;
    static constexpr int32_t kBandwidth = 1;
    static constexpr int32_t kCurve = 2;

    static const ProcessorLayout kLayout;

    FilterCC();

    void FlattenSpecific(PBuffer& buffer) override;
    // -1 for another tag or version, a type, mode or shape out of range, or a parameter
    // that does not read; the processor is then unchanged.
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void ResetToDefaults() override;
    bool Randomize() override;
    void GetMutateOptions(PList* options) override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    // Ranges, format and unit of frequency and bandwidth for the frequency mode.
    void UpdateParameterRanges();

    std::atomic<int32_t> filterType{0};
    std::atomic<int32_t> frequencyMode{kFilterModeHarmonics};
    std::atomic<int32_t> shape{0};
};

class ResonanceCC : public ParameterEffect {
public:
    static constexpr uint32_t kTag = FourCC("ResC");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kCenter = 0;
    static constexpr int32_t kBandwidth = 1;
    static constexpr int32_t kGain = 2;
    static constexpr int32_t kCurve = 3;

    static const ProcessorLayout kLayout;

    ResonanceCC();

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void ResetToDefaults() override;
    bool Randomize() override;
    void UpdateParameterRanges();

    std::atomic<int32_t> frequencyMode{kFilterModeHarmonics};
    std::atomic<int32_t> shape{2};
};
