#pragma once
// Noise: a source that imitates band-limited noise with many partials placed inside a band,
// each with a small random offset. The band is given relative to the note (centre and width
// in multiples of its frequency) or in Hz; in Hz the voice plays at base 1.0 and glide and
// pitch bend move the band by their ratio.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/sources/TemplateSource.h"

class Noise : public TemplateSource {
public:
    static constexpr uint32_t kTag = FourCC("Nois");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kParameterCount = 3;
    static constexpr int32_t kModeAbsolute = 0;
    static constexpr int32_t kModeRelative = 3;
    static constexpr int32_t kDefaultHarmonics = 200;
    static constexpr int32_t kMaxHarmonics = 2000;
    // The rows of its settings table, in the order of the chunk.
    static constexpr int32_t kModeSetting = 0;
    static constexpr int32_t kSpectrumSetting = 1;
    static constexpr int32_t kCountSetting = 2;
    static constexpr int32_t kPitchBendSetting = 3;
    static constexpr int32_t kRandomizeSetting = 4;
    // Where centre and bandwidth start when the mode changes: in harmonics, and in Hz.
    static constexpr float kStartCenter = 6.0f;
    static constexpr float kStartBandwidth = 6.0f;
    static constexpr float kStartCenterHz = 100.0f;
    static constexpr float kStartBandwidthHz = 50.0f;

    // The mutation options of the settings of its own.
    static constexpr int32_t kShapeOption = 4;
    static constexpr int32_t kDensityOption = 5;

    static const ProcessorLayout kLayout;

    Noise();

    // ResetToDefaults (the table's), Randomize, Mutate and UnflattenSpecific may change the
    // partial count and so size the voices' sets: like SetHarmonicCount they run under the
    // sound's mutex.
    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    // Ranges, format and unit of centre and bandwidth for the frequency mode.
    void UpdateParameterRanges();
    // Changes the partial count (clamped to 1..2000) and sizes the voices' sets for it;
    // it resizes what rendering reads, so the caller holds the sound's mutex.
    void SetHarmonicCount(int32_t n);
    // Builds the band for the key into target, as a voice would (null context: the
    // editors' reading).
    void GenerateNoise(const VoiceContext* context, Partials& target, uint8_t key);

    // The settings of the table: the spectrum (0 white, 1 pink, 2 brown, 3 sinc), the
    // partial count, the frequency mode (kModeRelative or kModeAbsolute; any other value
    // counts as absolute and leaves the ranges alone) and two switches. A change of any
    // through the table (SetSetting) gives the frequencies the mode's ranges and sizes the
    // voices' sets for the count.
    std::atomic<int32_t> noiseType{0};
    std::atomic<int32_t> harmonicCount{kDefaultHarmonics};
    std::atomic<int32_t> frequencyMode{kModeRelative};
    MIDIParameter& center = *Parameter(0);
    MIDIParameter& bandwidth = *Parameter(1);
    MIDIParameter& amplitude = *Parameter(2);
    std::atomic<int32_t> pitchBendOff{0};
    std::atomic<int32_t> randomize{1};

protected:
    void Generate(const VoiceContext& context, TemplateSourceVoice& record, uint8_t note,
                  bool force) override;
    int32_t MostPartials() const override;
    bool AbsoluteFrequencies() const override;
    bool FollowsPitchBend() const override { return pitchBendOff.load() == 0; }
    void SettingsChanged() override;

private:
    void Build(Partials& target, float c, float b, float a, int32_t type, int32_t n, int32_t mode,
               bool jitter);
};
