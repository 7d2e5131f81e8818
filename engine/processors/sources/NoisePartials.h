#pragma once
// NoisePartials: the noise editor's source. It plays the partials generated from drawn
// noise segments (bands with an amplitude curve), optionally along a timeline of such
// sets, at the note's frequency or at a fixed fundamental.

#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/processors/sources/DrawnSource.h"

using NoisePartialsVoice = DrawnSourceVoice;

class NoisePartials : public DrawnSource {
public:
    static constexpr uint32_t kTag = FourCC("NseP");
    static constexpr int32_t kVersion = 1;

    NoisePartials();

    // Its table holds the timeline parameter, which the class makes itself.

    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    // A chunk that does not read whole is refused with -1 and changes nothing.
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void ResetToDefaults() override;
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

    PartialBreakpointArray* Timeline() { return timeline; }

    int32_t pitchBendEnabled = 0;
    int32_t fixedFundamental = 0;
    float fundamental = 1000.0f;

protected:
    PartialBreakpointArray* PlayedTimeline() const override { return timeline; }
    int32_t TimelineIds() const override { return timeline->GetHighestPartialId(); }
    // A set of exactly the ids, already in table units.
    bool KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const override;
    int32_t VoiceSetSize() const override;
    // Only with pitch bend enabled, and never at a fixed fundamental.
    bool FollowsGlide(const VoiceContext& context) const override;
    bool FollowsPitchBend() const override { return pitchBendEnabled != 0; }
    float NoteFrequency(const VoiceContext& context, uint8_t note) const override;

private:
    int32_t ReadChunk(PBuffer& buffer) override;
    // Installs a timeline and its new parameter, registered with the manager's roster.
    void InstallTimeline(PartialBreakpointArray* array);
};
