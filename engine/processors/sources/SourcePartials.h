#pragma once
// SourcePartials: the partial editor's source. It plays a drawn set of partials, or a
// timeline of such sets (breakpoints) that each voice interpolates at the position of its
// timeline parameter, following the note with an octave offset.

#include <atomic>
#include <cstdint>

#include "base/chunks/FourCC.h"
#include "engine/processors/sources/DrawnSource.h"

using SourcePartialsVoice = DrawnSourceVoice;

class SourcePartials : public DrawnSource {
public:
    static constexpr uint32_t kTag = FourCC("SrcP");
    static constexpr int32_t kVersion = 2;
    // The row of its settings table.
    static constexpr int32_t kOctaveOffsetSetting = 0;

    SourcePartials();

    // Its table holds the timeline parameter, which the class makes itself, and the octave
    // offset.

    static const ProcessorLayout kLayout;

    void FlattenSpecific(PBuffer& buffer) override;
    // A chunk that does not read whole is refused with -1 and changes nothing.
    int32_t UnflattenSpecific(PBuffer& buffer) override;
    void ResetToDefaults() override;
    void Mutate(ProcessorMutateOption* option, float amount) override;
    void GetMutateOptions(PList* options) override;

    // The set the editors change: the breakpoint at the current index, or null outside
    // the timeline.
    Partials* GetEditedPartials();
    // After an edit: the interpolation data of every breakpoint, or around the current one.
    void ReanalyzeBreakpoints(bool all);
    // Adds silent partials at every whole-number frequency above the highest one up to x.
    void ExtendToHighestHarmonic(float x);
    // Removes partials from the top while their frequency is above x.
    void TrimAboveFrequency(float x);

    PartialBreakpointArray& Timeline() { return *timeline; }

    uint8_t editingMode = 1;
    // Octaves up (1 to 4) or down (-1 to -4) from the note, taken when a note starts: the
    // setting of the table, which the chunk keeps as a byte of its own.
    std::atomic<int32_t> octaveOffset{0};

protected:
    // The timeline, except while a preview plays.
    PartialBreakpointArray* PlayedTimeline() const override;
    int32_t TimelineIds() const override { return timeline->GetIdCount(); }
    // A set sized for the ids, not marked for rebuilding.
    bool KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const override;
    // The timeline's ids and the played set.
    int32_t VoiceSetSize() const override;
    // The octave offset.
    float FrequencyFactor() const override;

private:
    int32_t ReadChunk(PBuffer& buffer) override;
    void MakeTimelineParameter();
};
