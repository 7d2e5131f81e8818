#pragma once
// TemplateSource: what the generated-spectrum sources (noise band, FM pair) share. Each
// voice builds its template from the parameters read for its note, rebuilding only when an
// input changed; the template is copied into the voice's own set at a new note and handed
// to it as glide targets every block, so parameter moves are heard at once. Templates and
// their caches live with the voices, so voices whose notes read different values do not
// rebuild each other's.

#include <cstdint>

#include "engine/graph/PartialProcessor.h"
#include "engine/processors/shared/PartialSourceVoices.h"
#include "synth/partials/Partials.h"

struct VoiceContext;

struct TemplateSourceVoice {
    uint8_t note = 255;             // the note the set was started for; 255 none
    Partials* partials = nullptr;   // the voice's own set
    PartialList* output = nullptr;  // hands the set on; does not own it
    Partials templateSet;           // the spectrum the voice's set follows
    bool generated = false;         // the cache below holds what built the template
    float cache[4] = {};            // inputs of the last generation, as the class reads them
    int32_t cacheWords[4] = {};
};

class TemplateSource : public PartialProcessor {
public:
    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t time,
                     float bend) override;
    // The bend too, while the source follows it.
    void AddReadSources(MIDISourceSet& set) const override;

    // Partials a template or voice set can hold with the current settings.
    int32_t MostPartials() const override = 0;

    TemplateSourceVoice* VoiceRecord(int32_t voice) { return voices_.Record(voice); }
    int32_t CountVoiceRecords() const { return voices_.Count(); }

protected:
    explicit TemplateSource(const ProcessorLayout& layout) : PartialProcessor(layout) {}

    // Rebuilds the record's template for the note unless forced is false and every input
    // equals the record's cache.
    virtual void Generate(const VoiceContext& context, TemplateSourceVoice& record, uint8_t note,
                          bool force) = 0;
    // Whether the template's frequencies are in Hz: the voice then plays at base 1.0 and
    // glide and bend act as a ratio around it.
    virtual bool AbsoluteFrequencies() const { return false; }
    virtual bool FollowsPitchBend() const { return true; }
    // Sizes every voice's sets for MostPartials, off the render path.
    void ReserveVoiceSets();

private:
    // The voice's base frequency for a played frequency f of its note.
    float BaseFrequency(const VoiceContext& context, uint8_t note, float f) const;

    PartialSourceVoices<TemplateSourceVoice> voices_;
};
