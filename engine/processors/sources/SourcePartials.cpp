/*
 * Plays an editable list of partial sets along a timeline. The member ownPartials is normally the
 * first entry of that list, so code that empties, reads or resets the timeline must leave it in
 * place there. The voices play interpolation data derived from the sets, which is why changes made
 * here end with AnalyzeBreakpoints, while the two range edits leave that call to their caller.
 * Writing and reading a chunk mirror each other field by field, and the reader also takes an older
 * layout that holds a single set.
 */
#include "engine/processors/sources/SourcePartials.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"
#include "synth/partials/PartialsEditing.h"

namespace {

constexpr const char* kDescription =
    "This is a full-fledged partial editor.\n"
    "You rarely need to edit partials as you can use the simpler [b]Waveforms[/b]\n"
    "as a signal source.\n"
    "On the other hand you can import a wavetable (whole or single frame)\n"
    "or import partials from CSV files, or just use standard waveforms.\n"
    "You can drop a wavetable file directly on the editor or on the workspace!";
constexpr const char* kTimelineName = "Source Partials Timeline";
// The timeline position; stored last in the chunk, after the timeline it drives.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = kTimelineName, .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = kTimelineName, .randomized = false},
};
// clang-format on

constexpr int32_t kMostOctaves = 4;

// A stored offset beyond four octaves is read as none, as it always was.
bool KnownOffset(int32_t& stored) {
    // Corrects instead of refusing: 5 or -5 becomes 0, 4 and -4 stay, and the result is true
    // either way. ReadChunk calls it for that change to its argument and ignores the result.
    if (stored < -kMostOctaves || stored > kMostOctaves) stored = 0;
    return true;
}

// The class writes its chunk, resets and mutates itself; the table neither randomises nor
// mutates the offset.
constexpr SettingDescription kSettings[] = {
    {.name = "Octave Offset",
     .value = SettingOf(&SourcePartials::octaveOffset),
     .accept = &KnownOffset,
     .displayMin = -kMostOctaves,
     .displayMax = kMostOctaves,
     .format = "%+d",
     .help = "Octave adjustment relative to the note frequency.\n"
             "It is applied when a note is pressed."},
};

}  // namespace

// With makesOwnParameters set, the timeline parameter is created by MakeTimelineParameter from the
// row in kParameters.
const ProcessorLayout SourcePartials::kLayout = {.tag = SourcePartials::kTag,
                                                 .version = SourcePartials::kVersion,
                                                 .parameters = kParameters,
                                                 .settings = kSettings,
                                                 .description = kDescription,
                                                 .makesOwnParameters = true};

// The address of a member goes into the breakpoint list, so the list must never free that entry.
// The analysis comes last, once the list has its first set.
SourcePartials::SourcePartials() : DrawnSource(kLayout) {
    timeline = new PartialBreakpointArray();
    ownPartials.isBreakpoint = true;
    timeline->breakpoints.AddItem(&ownPartials);
    MakeTimelineParameter();
    timeline->AnalyzeBreakpoints(-1);
}

// The parameter is known in two places, here and in the timeline. Both pointers are set together,
// since ReadChunk deletes the old parameter and a timeline still pointing at it would read freed
// memory.
void SourcePartials::MakeTimelineParameter() {
    timelineParameter = AddParameter(kParameters[0]);
    timeline->timelineParameter = timelineParameter;
}

// Two to the power of the offset: -1 gives 0.5, 0 gives 1 and 4 gives 16. The clamp is needed
// because the atomic is public and can be stored to without passing KnownOffset.
float SourcePartials::FrequencyFactor() const {
    return std::ldexp(1.0f, std::clamp(octaveOffset.load(), -kMostOctaves, kMostOctaves));
}

PartialBreakpointArray* SourcePartials::PlayedTimeline() const {
    return previewSource == nullptr ? timeline : nullptr;
}

// The voice's set is reused when its phases are in table units, nothing has marked it for
// rebuilding, and its storage has 64 entries for every block the ids need. Failing one of the
// three is enough to reject it.
bool SourcePartials::KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const {
    const Partials& partials = *record.partials;
    const bool sized = partials.blocks.Count() >= Partials::BlocksFor(ids) * 64;
    return partials.phasesInTableUnits && !record.reinitialise && sized;
}

// Takes the largest of the counts, so one size fits whichever set is played: 40 ids, 64 own
// partials and a preview of 100 give 100, or 64 without the preview.
int32_t SourcePartials::VoiceSetSize() const {
    int32_t n = std::max(timeline->GetIdCount(), ownPartials.GetCount());
    if (previewSource != nullptr) n = std::max(n, previewSource->GetCount());
    return n;
}

// The index is checked on every call because ReadChunk stores it as found in the chunk. Callers
// must handle the null.
Partials* SourcePartials::GetEditedPartials() {
    if (currentBreakpoint < 0 || currentBreakpoint >= timeline->breakpoints.CountItems()) {
        return nullptr;
    }
    return timeline->breakpoints.ItemAt(currentBreakpoint);
}

void SourcePartials::ReanalyzeBreakpoints(bool all) {
    timeline->AnalyzeBreakpoints(all ? -1 : currentBreakpoint);
}

// All partials are scanned for the highest frequency, as the last need not be it. With a highest
// of 3.5 and x = 6 it adds 4, 5 and 6; an empty set starts at 1. An infinite x is turned away
// because the loop would never reach it.
void SourcePartials::ExtendToHighestHarmonic(float x) {
    Partials* set = GetEditedPartials();
    if (set == nullptr || !std::isfinite(x)) return;
    float highest = 0.0f;
    for (int32_t i = 0; i < set->GetCount(); ++i)
        highest = std::max(highest, GetFrequency(*set, i));
    for (float f = std::floor(highest) + 1.0f; f <= x; f += 1.0f) set->AddPartial(f, 0.0f, 0.0f);
}

// Looks at the last partial alone and stops at the first one not above x, so a higher partial
// further down stays: frequencies 1, 9, 3 with x = 4 lose nothing.
void SourcePartials::TrimAboveFrequency(float x) {
    Partials* set = GetEditedPartials();
    if (set == nullptr) return;
    while (set->GetCount() > 0 && GetFrequency(*set, set->GetCount() - 1) > x) {
        RemovePartial(*set, set->GetCount() - 1);
    }
}

// Emptying the timeline keeps the own partials, so index 0 is valid again afterwards. They are
// refilled before the analysis, which has to see the new content.
void SourcePartials::ResetToDefaults() {
    octaveOffset.store(0);
    ownPartials.Clear();
    ownPartials.MakeSine(1);
    timeline->MakeEmpty();
    currentBreakpoint = 0;
    timeline->AnalyzeBreakpoints(-1);
}

// The id 1 given here is the one Mutate compares with; the two must change together.
void SourcePartials::GetMutateOptions(PList* options) {
    AddMutateOption(options, PString("Partial Amplitudes"), 1);
}

// Every breakpoint is randomised, not just the edited one. The analysis waits until the loop is
// done, so several matching entries cost one run.
void SourcePartials::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    bool changed = false;
    for (ProcessorParameterMutateOption* entry : option->parameters) {
        if (entry == nullptr || !entry->Applies() || entry->id != 1) continue;
        for (Partials* set : timeline->breakpoints) RandomizeAmplitudes(*set, amount);
        changed = true;
    }
    // The voices play the interpolation data, which holds the amplitudes.
    if (changed) timeline->AnalyzeBreakpoints(-1);
}

// The order and widths here are what ReadChunk expects. The clamp keeps the offset inside a signed
// byte, and the word 1 tells the reader that an index, a timeline and the parameter follow instead
// of a single set.
void SourcePartials::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt8(static_cast<int8_t>(editingMode));
    buffer.WriteInt8(
        static_cast<int8_t>(std::clamp(octaveOffset.load(), -kMostOctaves, kMostOctaves)));
    buffer.WriteInt8(0);
    buffer.WriteInt32(1);
    buffer.WriteInt32(currentBreakpoint);
    timeline->Flatten(buffer);
    timelineParameter->Flatten(buffer);
}

int32_t SourcePartials::UnflattenSpecific(PBuffer& buffer) {
    SourcePartials trial;
    return UnflattenWhole(buffer, trial);
}

int32_t SourcePartials::ReadChunk(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || (version != 1 && version != 2)) return -1;
    if (buffer.Remaining() < 3) return -1;
    // From here on a failure no longer leaves this object as it was.
    timeline->MakeEmpty();
    int8_t mode = 0;
    int8_t offset = 0;
    int8_t ignored = 0;
    buffer.ReadInt8(mode).ReadInt8(offset).ReadInt8(ignored);
    editingMode = static_cast<uint8_t>(mode);
    int32_t stored = offset;
    KnownOffset(stored);
    octaveOffset.store(stored);

    // Version 1 has no such word, so it stays 0 and the chunk is read as a single set.
    int32_t present = 0;
    if (version == 2) {
        if (buffer.Remaining() < 4) return -1;
        buffer.ReadInt32(present);
    }
    // A chunk of this layout holds neither an index nor a parameter, so the constructor's timeline
    // parameter stays in use.
    if (present != 1) {
        int32_t result = ownPartials.Unflatten(buffer);
        ownPartials.isBreakpoint = true;
        // One analysis rebuilds every breakpoint; the one around index 0 would be a second
        // run over the same sets with the same result.
        if (!readToCheck) timeline->AnalyzeBreakpoints(-1);
        return result;
    }
    if (buffer.Remaining() < 4) return -1;
    buffer.ReadInt32(currentBreakpoint);
    // A failed read leaves the list as it was: the own partials alone.
    int32_t result = timeline->Unflatten(buffer, !readToCheck);
    if (result == 0) {
        TList<Partials*>& list = timeline->breakpoints;
        if (list.CountItems() == 0) {
            // An empty timeline keeps the own partials as its only breakpoint.
            list.AddItem(&ownPartials);
        } else {
            // The set read from the chunk is swapped for the member: its content is copied first,
            // then the pointer in the list is replaced, and the original is deleted once nothing
            // refers to it.
            Partials* first = list.ItemAt(0);
            first->CopyTo(ownPartials, 0, 0.0f, false);
            ownPartials.timelinePosition = first->timelinePosition;
            ownPartials.creationFlag = first->creationFlag;
            ownPartials.isBreakpoint = true;
            list.RemoveItemAt(0);
            list.AddItemAt(&ownPartials, 0);
            delete first;
        }
        // The own partials stand in for the first breakpoint read: one analysis of every
        // breakpoint (the analysis always covers them all) rebuilds the data around them.
        if (!readToCheck) timeline->AnalyzeBreakpoints(-1);
    }
    // Leaves before the parameter is replaced, so a failed timeline still has a live parameter.
    if (result != 0) return result;

    // Exactly one timeline parameter: the one read replaces the constructor's.
    DeleteParameter(timelineParameter);
    // Also points the timeline at the new parameter, in place of the one just deleted.
    MakeTimelineParameter();
    return timelineParameter->Unflatten(buffer);
}
