/*
 * Keeps a noise source's editable sets and turns their drawn segments into partials, with or
 * without a timeline. The own partials are the whole source without a timeline and its first
 * breakpoint with one, so code that walks the breakpoints reaches them too. An edit or a mutation
 * changes the segments first, and ReanalyzeBreakpoints must follow it to bring the partials, the
 * gain and the timeline data into line. The chunk methods mirror each other field by field, and
 * reading rebuilds the timeline around the own partials.
 */
#include "engine/processors/sources/NoisePartials.h"

#include <algorithm>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "synth/partials/NoiseSegmentEditing.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kDescription =
    "This is a simple noise editor.\n"
    "Draw noise with the pencil, the partials are automatically generated.\n"
    "Phases and frequencies are randomized to reduce the 'machine gun'\n"
    "effect but to get a convincing noise you should further randomize\n"
    "partials, e.g. by using [b]Jitter&Shimmer[/b].";
constexpr const char* kTimelineName = "Noise Timeline";
// The timeline position; stored last in the chunk, after the timeline it drives.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = kTimelineName, .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = kTimelineName, .randomized = false},
};
// clang-format on
// Fields 3 to 10 of the chunk.
constexpr int32_t kFixedBytes = 4 + 4 + 4 + 1 + 1 + 4 + 4 + 4;

}  // namespace

const ProcessorLayout NoisePartials::kLayout = {.tag = NoisePartials::kTag,
                                                .version = NoisePartials::kVersion,
                                                .parameters = kParameters,
                                                .description = kDescription,
                                                .makesOwnParameters = true};

NoisePartials::NoisePartials() : DrawnSource(kLayout) {
    ownPartials.noiseMode = 1;
    ownPartials.Clear();
}

// Sets the timeline and its parameter as a pair, so a non-null timeline implies a non-null
// parameter; FlattenSpecific relies on this. Any earlier timeline must be gone by now, as both
// pointers are overwritten.
void NoisePartials::InstallTimeline(PartialBreakpointArray* array) {
    timeline = array;
    timelineParameter = AddParameter(kParameters[0]);
    timeline->timelineParameter = timelineParameter;
}

// Each branch tests the present state first, so asking for the state that already holds does
// nothing.
void NoisePartials::SetTimelineEnabled(bool on) {
    if (on && timeline == nullptr) {
        auto* array = new PartialBreakpointArray();
        array->interpolationType = PartialBreakpointArray::kSimple;
        ownPartials.isBreakpoint = true;
        // The list gets the address of a member here, not of a heap object, so nothing may delete
        // this entry.
        array->breakpoints.AddItem(&ownPartials);
        array->AnalyzeBreakpoints(-1);
        currentBreakpoint = 0;
        InstallTimeline(array);
    } else if (!on && timeline != nullptr) {
        currentBreakpoint = 0;
        // The timeline goes first because it holds a pointer to the parameter deleted next.
        delete timeline;  // the own partials survive
        DeleteParameter(timelineParameter);
        timeline = nullptr;
        timelineParameter = nullptr;
        ownPartials.isBreakpoint = false;
    }
}

Partials* NoisePartials::GetEditedPartials() {
    if (timeline == nullptr) return &ownPartials;
    // The index can come straight from a chunk, where ReadChunk does not check it. An index of 5
    // with three breakpoints gives null here.
    if (currentBreakpoint < 0 || currentBreakpoint >= timeline->breakpoints.CountItems()) {
        return nullptr;
    }
    return timeline->breakpoints.ItemAt(currentBreakpoint);
}

void NoisePartials::ReanalyzeBreakpoints(bool all) {
    // The partials are generated here, on the editing side, rather than at each note on the
    // audio thread: the same segments always give the same partials.
    auto generate = [](Partials& set) {
        set.GenerateNoisePartials();
        set.UpdateGain();  // the level follows the generated partials
    };
    if (timeline == nullptr) {
        generate(ownPartials);
        return;
    }
    if (all) {
        // The own partials are one of the breakpoints, so they need no separate call.
        for (Partials* set : timeline->breakpoints) generate(*set);
    } else if (Partials* set = GetEditedPartials()) {
        generate(*set);
    }
    timeline->AnalyzeBreakpoints(all ? -1 : currentBreakpoint);
}

// Takes the largest of the possible sources, so that one voice set can hold whichever plays. With
// 40 own partials, a highest timeline id of 64 and a preview of 50, the result is 64.
int32_t NoisePartials::VoiceSetSize() const {
    int32_t n = ownPartials.GetCount();
    if (timeline != nullptr) n = std::max(n, timeline->GetHighestPartialId());
    if (previewSource != nullptr) n = std::max(n, previewSource->GetCount());
    return n;
}

bool NoisePartials::FollowsGlide(const VoiceContext& context) const {
    return fixedFundamental == 0 && pitchBendEnabled != 0 && context.gliding;
}

// A fixed fundamental overrides the key: every note then gets the same frequency, 1000 by default.
float NoisePartials::NoteFrequency(const VoiceContext& context, uint8_t note) const {
    if (fixedFundamental != 0) return fundamental;
    return DrawnSource::NoteFrequency(context, note);
}

bool NoisePartials::KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const {
    return record.partials->GetCount() == ids && record.partials->phasesInTableUnits;
}

void NoisePartials::ResetToDefaults() {
    ownPartials.Clear();
    SetTimelineEnabled(false);
}

// The ids 1 and 2 are the ones Mutate lets through and ApplyMutation branches on, so the three
// must change together.
void NoisePartials::GetMutateOptions(PList* options) {
    AddMutateOption(options, PString("Noise Amplitudes"), 1);
    AddMutateOption(options, PString("Noise Frequencies"), 2);
}

// Applies each fitting entry to the segments and regenerates once at the end, however many entries
// there were.
void NoisePartials::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    bool changed = false;
    for (ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry == nullptr || !entry->Applies() || (entry->id != 1 && entry->id != 2)) continue;
        ApplyMutation(entry->id, amount);
        changed = true;
    }
    // The voices play the partials the segments generate.
    if (changed) ReanalyzeBreakpoints(true);
}

// Changes the segments alone and leaves the partials as they were, so the caller must run
// ReanalyzeBreakpoints afterwards.
void NoisePartials::ApplyMutation(int32_t id, float amount) {
    auto mutateSet = [id, amount](Partials& set) {
        for (int32_t s = 0; s < set.noiseSegments.CountItems(); ++s) {
            if (id == 1) {
                float p = GetNoiseSegmentPeak(set, s);
                // The peak moves by at most half the amount, relative to itself: a peak of 0.8
                // with amount 0.5 gives d = 0.2 and a draw from 0.6 to 1.0. The floor of 0.01
                // keeps it above zero.
                float d = amount * p / 2.0f;
                SetNoiseSegmentPeak(set, s, std::max(0.01f, RandomFloatInRange(p - d, p + d)));
            } else if (id == 2) {
                float a = GetNoiseSegmentStart(set, s);
                float b = GetNoiseSegmentEnd(set, s);
                // Both ends move in proportion to their own value. With amount 0.2, a segment from
                // 100 to 200 gets a start between 90 and 110 and an end between 180 and 220.
                float da = amount * a / 2.0f;
                float db = amount * b / 2.0f;
                float start = std::max(0.01f, RandomFloatInRange(a - da, a + da));
                float end = RandomFloatInRange(b - db, b + db);
                SetNoiseSegmentStart(set, s, start);
                // The two draws are independent and could cross, so the end is held at least 0.1
                // above the new start.
                SetNoiseSegmentEnd(set, s, std::max(end, start + 0.1f));
            }
        }
    };
    if (timeline == nullptr) {
        mutateSet(ownPartials);
        return;
    }
    for (Partials* set : timeline->breakpoints) mutateSet(*set);
}

// Writes the fields in the order ReadChunk takes them; a change here needs the same change there.
void NoisePartials::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(pitchBendEnabled);
    buffer.WriteInt32(fixedFundamental);
    buffer.WriteFloat(fundamental);
    // Four zero fields hold their place in the layout; ReadChunk reads them and drops the values.
    buffer.WriteInt8(0);
    buffer.WriteInt8(0);
    buffer.WriteInt32(0);
    buffer.WriteFloat(0.0f);
    buffer.WriteInt32(timeline != nullptr ? 1 : 0);
    if (timeline == nullptr) {
        ownPartials.Flatten(buffer);
        return;
    }
    buffer.WriteInt32(currentBreakpoint);
    timeline->Flatten(buffer);
    timelineParameter->Flatten(buffer);
}

// ReadChunk overwrites settings before it knows whether the rest will read, so it cannot keep the
// no-change promise by itself. The trial object gives UnflattenWhole a second instance to work
// with.
int32_t NoisePartials::UnflattenSpecific(PBuffer& buffer) {
    NoisePartials trial;
    return UnflattenWhole(buffer, trial);
}

int32_t NoisePartials::ReadChunk(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    // Covers the 26 bytes from the pitch bend field to the timeline flag, so the reads down to
    // that flag need no further checks.
    if (buffer.Remaining() < kFixedBytes) return -1;
    int8_t byte = 0;
    int32_t word = 0;
    float value = 0.0f;
    int32_t present = 0;
    buffer.ReadInt32(pitchBendEnabled).ReadInt32(fixedFundamental).ReadFloat(fundamental);
    buffer.ReadInt8(byte).ReadInt8(byte).ReadInt32(word).ReadFloat(value);
    buffer.ReadInt32(present);
    // Removes the present timeline and its parameter before a new pair can be installed over them.
    SetTimelineEnabled(false);
    // Any flag other than 1 means that a single set follows.
    if (present != 1) return ownPartials.Unflatten(buffer);

    if (buffer.Remaining() < 4) return -1;
    int32_t current = 0;
    buffer.ReadInt32(current);
    auto* array = new PartialBreakpointArray();
    int32_t result = array->Unflatten(buffer);
    if (result != 0) {
        // Nothing of the timeline is kept: the own partials play on their own.
        delete array;
        return result;
    }
    // The stored interpolation flag is not kept.
    array->interpolationType = PartialBreakpointArray::kSimple;
    TList<Partials*>& list = array->breakpoints;
    if (list.CountItems() == 0) {
        // An empty timeline keeps the own partials as its only breakpoint.
        list.AddItem(&ownPartials);
    } else {
        // The own partials must be the first breakpoint, so they take over the content of the set
        // just read, then its place in the list. That set is deleted only once the list no longer
        // points to it.
        Partials* first = list.ItemAt(0);
        first->CopyTo(ownPartials, 0, 0.0f, false);
        first->CopyNoiseSegmentsTo(ownPartials);
        ownPartials.timelinePosition = first->timelinePosition;
        ownPartials.creationFlag = first->creationFlag;
        list.RemoveItemAt(0);
        list.AddItemAt(&ownPartials, 0);
        delete first;
    }
    ownPartials.isBreakpoint = true;
    // Runs after the swap, so the analysis sees the list as it will play.
    array->AnalyzeBreakpoints(0);
    currentBreakpoint = current;
    // The parameter has to exist before its stored state, the last item in the chunk, can be read
    // into it.
    InstallTimeline(array);
    return timelineParameter->Unflatten(buffer);
}
