#pragma once
// FrequencyModulator: a source that plays a two-operator FM tone as a spectrum: the carrier
// at the note frequency and sidebands at carrier +- k x modulator with the Bessel function
// J_k of the modulation index as amplitude. Sidebands below 0 Hz fold back.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/control/MIDIParameter.h"
#include "engine/processors/sources/TemplateSource.h"

class FrequencyModulator : public TemplateSource {
public:
    // The same tag as the waveform source's; the queue reader knows the type from the id
    // stored ahead of the chunk.
    static constexpr uint32_t kTag = FourCC("Wave");
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kParameterCount = 2;
    static constexpr int32_t kDefaultSidebands = 200;
    // Orders 0 to 149: a carrier and two sidebands per order.
    static constexpr int32_t kSpectrumLimit = 300;

    static const ProcessorLayout kLayout;

    FrequencyModulator() : TemplateSource(kLayout) {}

    // Builds the spectrum for the key into target (null context: the editors' reading).
    void GenerateSpectrum(const VoiceContext* context, Partials& target, uint8_t key);

    // Stored and part of the generation's inputs; the spectrum itself is limited by order.
    std::atomic<int32_t> sidebandCount{kDefaultSidebands};
    MIDIParameter& ratio = *Parameter(0);
    MIDIParameter& index = *Parameter(1);

protected:
    void Generate(const VoiceContext& context, TemplateSourceVoice& record, uint8_t note,
                  bool force) override;
    int32_t MostPartials() const override { return kSpectrumLimit; }
};
