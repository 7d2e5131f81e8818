#pragma once
// NoisePartials: the noise editor's source. It plays the partials generated from drawn
// noise segments (bands with an amplitude curve), optionally along a timeline of such
// sets, at the note's frequency or at a fixed fundamental.

#include <cstdint>

#include "base/FourCC.h"
#include "engine/MIDIParameter.h"
#include "engine/PartialProcessor.h"
#include "engine/PartialSourceVoices.h"
#include "synth/PartialBreakpointArray.h"
#include "synth/Partials.h"

struct NoisePartialsVoice {
    uint8_t note = 255;             // the note the set was built for; 255 none
    Partials* partials = nullptr;   // the voice's own set
    PartialList* output = nullptr;  // hands the set on; does not own it
};

class NoisePartials : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("NseP");
    static constexpr int32_t kVersion = 1;

    NoisePartials();
    ~NoisePartials() override;

    // The timeline parameter.
    static ParameterTable Descriptions();

    void FlattenSpecific(PBuffer& buffer) override;
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void Process(int32_t voice, uint64_t time, uint64_t frames, PartialList* in,
                 PartialList** out) override;
    void SetVoiceCount(int32_t count) override;
    void ResetVoice(int32_t voice) override;
    void UpdatePitch(int32_t voice, uint64_t time, float bend) override;
    void ResetToDefaults() override;
    bool Randomize() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    // The set the editors change: the own partials without a timeline, else the breakpoint
    // at the current index (null outside the timeline).
    Partials* GetEditedPartials();
    // After an edit: regenerates the noise partials of the edited sets (the own partials
    // without a timeline) and rebuilds the timeline's interpolation data.
    void ReanalyzeBreakpoints(bool all);
    void SetTimelineEnabled(bool on);
    // Random changes of every noise segment's peak (id 1) or ends (id 2).
    void ApplyMutation(int32_t id, float amount);

    NoisePartialsVoice* VoiceRecord(int32_t voice) { return voices_.Record(voice); }
    PartialBreakpointArray* Timeline() { return timeline; }
    MIDIParameter* TimelineParameter() { return timelineParameter; }

    Partials ownPartials;
    Partials* previewSource = nullptr;  // not owned
    int32_t currentBreakpoint = 0;
    int32_t pitchBendEnabled = 0;
    int32_t fixedFundamental = 0;
    float fundamental = 1000.0f;

private:
    // Installs a timeline and its new parameter, registered with the manager's roster.
    void InstallTimeline(PartialBreakpointArray* array);
    int32_t VoiceSetSize() const;
    float NoteFrequency(uint8_t note, uint64_t time) const;
    bool GlideFollowed() const;

    PartialBreakpointArray* timeline = nullptr;
    MIDIParameter* timelineParameter = nullptr;
    PartialSourceVoices<NoisePartialsVoice> voices_;
};
