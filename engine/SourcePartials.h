#pragma once
// SourcePartials: the partial editor's source. It plays a drawn set of partials, or a
// timeline of such sets (breakpoints) that each voice interpolates at the position of its
// timeline parameter, following the note with an octave offset.

#include <cstdint>

#include "base/FourCC.h"
#include "engine/MIDIParameter.h"
#include "engine/PartialProcessor.h"
#include "engine/PartialSourceVoices.h"
#include "engine/TData.h"
#include "synth/PartialBreakpointArray.h"
#include "synth/Partials.h"

struct SourcePartialsVoice {
    uint8_t note = 255;             // the note the set was built for; 255 none
    Partials* partials = nullptr;   // the voice's own set
    PartialList* output = nullptr;  // hands the set on; does not own it
    bool reinitialise = true;       // the next note rebuilds the set from the timeline
};

class SourcePartials : public PartialProcessor {
public:
    static constexpr uint32_t kTag = FourCC("SrcP");
    static constexpr int32_t kVersion = 2;

    SourcePartials();
    ~SourcePartials() override;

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

    // The set the editors change: the breakpoint at the current index, or null outside
    // the timeline.
    Partials* GetEditedPartials();
    // After an edit: the interpolation data of every breakpoint, or around the current one.
    void ReanalyzeBreakpoints(bool all);
    // Adds silent partials at every whole-number frequency above the highest one up to x.
    void ExtendToHighestHarmonic(float x);
    // Removes partials from the top while their frequency is above x.
    void TrimAboveFrequency(float x);

    SourcePartialsVoice* VoiceRecord(int32_t voice) { return voices_.Record(voice); }
    int32_t CountVoiceRecords() const { return voices_.Count(); }
    PartialBreakpointArray& Timeline() { return *timeline; }
    MIDIParameter* TimelineParameter() { return timelineParameter; }

    Partials ownPartials;
    Partials* previewSource = nullptr;  // not owned
    int32_t currentBreakpoint = 0;
    uint8_t editingMode = 1;
    TData<int32_t> octaveOffset;

private:
    void MakeTimelineParameter();
    // Partials a voice's set must hold: the timeline's ids and the played set.
    int32_t VoiceSetSize() const;
    float OctaveFactor() const;

    PartialBreakpointArray* timeline = nullptr;
    MIDIParameter* timelineParameter = nullptr;
    PartialSourceVoices<SourcePartialsVoice> voices_;
};
