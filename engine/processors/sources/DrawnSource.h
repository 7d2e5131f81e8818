#pragma once
// DrawnSource: what the two editor sources (the partial editor's and the noise editor's)
// share: their own drawn set, an optional preview set, an optional timeline of such sets
// with its parameter, and the per-voice sets they play. Each voice builds its set when
// its note changes and then follows the timeline, the glide and the pitch bend; the
// subclasses say how the note maps to a frequency and when a set may be kept.

#include <cstdint>
#include <memory>

#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/PartialSourceVoices.h"
#include "engine/processors/sources/PreviewLink.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"

struct DrawnSourceVoice {
    uint8_t note = 255;             // the note the set was built for; 255 none
    Partials* partials = nullptr;   // the voice's own set
    PartialList* output = nullptr;  // hands the set on; does not own it
    bool reinitialise = true;       // the next note rebuilds the set from the timeline
};

class DrawnSource : public PartialProcessor {
public:
    explicit DrawnSource(const ProcessorLayout& layout) : PartialProcessor(layout) {}
    ~DrawnSource() override;

    void Process(const VoiceContext& context, int32_t voice, uint64_t time, uint64_t frames,
                 PartialList* in, PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t time,
                     float bend) override;
    // The bend too, while the source follows it.
    void AddReadSources(MIDISourceSet& set) const override;
    int32_t MostPartials() const override { return VoiceSetSize(); }

    DrawnSourceVoice* VoiceRecord(int32_t voice) { return voices_.Record(voice); }
    int32_t CountVoiceRecords() const { return voices_.Count(); }
    MIDIParameter* TimelineParameter() { return timelineParameter; }

    Partials ownPartials;
    // When set, the voices play this set instead of the timeline. A quick preview's copy
    // points it at its own set (PreviewLink.h); never at another module's data.
    Partials* previewSource = nullptr;  // not owned
    // A quick preview's copy: the panel's way to it, cut when the copy goes.
    std::shared_ptr<PreviewLink> previewLink;
    int32_t currentBreakpoint = 0;

protected:
    // The timeline the voices play now; null when they play a set of their own.
    virtual PartialBreakpointArray* PlayedTimeline() const = 0;
    // Partials of the played timeline a voice's set holds.
    virtual int32_t TimelineIds() const = 0;
    // Whether a voice's set, already built from the timeline, may go on with its phases.
    virtual bool KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const = 0;
    // Partials a voice's set must hold.
    virtual int32_t VoiceSetSize() const = 0;
    // Whether the voices follow the glide and the pitch bend, and the factor they play at.
    virtual bool FollowsGlide(const VoiceContext& context) const { return context.gliding; }
    virtual bool FollowsPitchBend() const { return true; }
    virtual float FrequencyFactor() const { return 1.0f; }
    // The frequency a note starts at.
    virtual float NoteFrequency(const VoiceContext& context, uint8_t note) const;

    // The class's own chunk, read straight into this processor.
    virtual int32_t ReadChunk(PBuffer& buffer) = 0;
    // Reads the chunk first into `trial`, a processor of no sound, so that a chunk refused
    // halfway leaves this one as it was and registers nothing; then into this one, with
    // the edited breakpoint held inside the timeline.
    int32_t UnflattenWhole(PBuffer& buffer, DrawnSource& trial);
    // Set on the trial of UnflattenWhole: its reading only checks the chunk, and the work
    // only a kept state needs (analysing the timeline) may be left out.
    bool readToCheck = false;

    PartialBreakpointArray* timeline = nullptr;
    MIDIParameter* timelineParameter = nullptr;

private:
    PartialSourceVoices<DrawnSourceVoice> voices_;
};
