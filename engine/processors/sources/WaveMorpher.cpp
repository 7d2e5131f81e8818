/*
 * Morphs between keyframes, each made of a settings record in options_ and a snapshot of partials
 * in the timeline, paired by index. The settings are the source: a WaveformSnapshotBuilder loads
 * them into a private SimpleWaveforms, generates the spectrum and copies it into the snapshot,
 * after which the timeline is analysed for playback. Adding, removing or reordering has to touch
 * both lists alike. Chunks therefore store the settings and the timeline's options but no
 * partials, and reading one regenerates every snapshot.
 */
#include "engine/processors/sources/WaveMorpher.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "synth/partials/PartialBreakpointArray.h"

namespace {

constexpr const char* kDescription =
    "Use standard waveforms as the source for harmonics.\nMix the waveforms and morph between "
    "them like a wavetable synthesizer.\nThis is like [b]Waveforms[/b] with a timeline but "
    "without the possibility of assigning\nMIDI CC's to waveforms.";

// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Wave Morpher Timeline", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Wave Morpher timeline", .randomized = false},
};
// clang-format on

constexpr int32_t kFirstDamping = WaveformOptions::kOctavesDamping;

// Refuses a bad count instead of correcting it, and ReadChunk then rejects the chunk. Zero is
// accepted here although the displayed range starts at 1.
bool AcceptHarmonics(int32_t& stored) {
    return stored >= 0 && stored <= WaveformsWithTimeline::kMaxHarmonics;
}

// Refuses as well: an offset of 5 fails the whole chunk and is not pulled back to 4.
bool AcceptOctaveOffset(int32_t& stored) {
    return stored >= -4 && stored <= 4;
}

// The morpher's own settings, for every keyframe at once; each keyframe's levels and
// switches are its WaveformOptions, shown with the mixer's rows. The class writes the
// chunk (the count, then the offset) and resets them itself; neither is drawn.
// clang-format off
constexpr SettingDescription kSettings[] = {
    {.name = "Harmonics", .value = SettingOf(&WaveformsWithTimeline::harmonicCount),
     .defaultValue = WaveformsWithTimeline::kDefaultHarmonics, .accept = AcceptHarmonics,
     .displayMin = 1, .displayMax = WaveformsWithTimeline::kMostOfferedHarmonics,
     .help = "Set the number of harmonics"},
    {.name = "Octave Offset", .value = SettingOf(&WaveformsWithTimeline::octaveOffset),
     .accept = AcceptOctaveOffset, .displayMin = -4, .displayMax = 4, .format = "%+d",
     .help = "Octave adjustment relative to the note frequency.\n"
             "It is applied when a note is pressed."},
};
// clang-format on

// Mutation entries: a value of the settings, or (value -1) a flag.
struct MutateEntry {
    const char* name;
    // Links an option made by GetMutateOptions to its row when Mutate looks it up, so it must be
    // unique in the table.
    int32_t id;
    int32_t value;
    // Index into the flags, read when value is -1.
    int32_t flag;
};
// Fifths and their damping have no row, so Mutate leaves these two values alone.
constexpr MutateEntry kMutations[] = {
    {"Sine Level", 1, WaveformOptions::kSine, -1},
    {"Triangle Level", 2, WaveformOptions::kTriangle, -1},
    {"Saw Level", 3, WaveformOptions::kSaw, -1},
    {"Square Level", 4, WaveformOptions::kSquare, -1},
    {"Even Harmonics Level", 5, WaveformOptions::kEven, -1},
    {"Even Damping", 6, WaveformOptions::kEvenDamping, -1},
    {"Even Flip Sign", 7, -1, WaveformOptions::kEvenFlip},
    {"Odd Harmonics Level", 8, WaveformOptions::kOdd, -1},
    {"Odd Damping", 9, WaveformOptions::kOddDamping, -1},
    {"Odd Flip Sign", 10, -1, WaveformOptions::kOddFlip},
    {"Octaves", 11, WaveformOptions::kOctaves, -1},
    {"Octave Damping", 12, WaveformOptions::kOctavesDamping, -1},
    {"Wipe Negative Amplitudes", 13, -1, WaveformOptions::kWipeNegatives},
};

// The builder's parameters in the order of the settings' values.
MIDIParameter* BuilderValue(SimpleWaveforms& b, int32_t value) {
    // Position is the sole link between a settings value and its parameter; an entry out of place
    // would, for instance, send the saw level to the square. The index is used unchecked, so it
    // must be below kValueCount.
    MIDIParameter* const order[WaveformOptions::kValueCount] = {
        &b.sine,           &b.triangle,      &b.saw,         &b.square,
        &b.evenHarmonics,  &b.oddHarmonics,  &b.octaves,     &b.fifths,
        &b.octavesDamping, &b.fifthsDamping, &b.evenDamping, &b.oddDamping};
    return order[value];
}

}  // namespace

// The default is a plain saw: saw at 100, the other levels at 0, each damping at 1 and the flags
// off.
WaveformOptions::WaveformOptions() {
    for (int32_t i = 0; i < kValueCount; ++i) values[i] = i < kFirstDamping ? 0.0f : 1.0f;
    values[kSaw] = 100.0f;
    for (int32_t& flag : flags) flag = 0;
}

// The values before kFirstDamping are levels and may be negative, which subtracts that waveform
// from the mix; the dampings start at 0.
float WaveformOptions::Min(int32_t value) {
    return value < kFirstDamping ? -100.0f : 0.0f;
}

// Together with Min this gives a span of 200 for a level and 3 for a damping, which Mutate scales
// its changes by.
float WaveformOptions::Max(int32_t value) {
    return value < kFirstDamping ? 100.0f : 3.0f;
}

// Draws each value over its full range and turns each flag on about half the time. The position is
// left alone, so a keyframe keeps its place on the timeline.
void WaveformOptions::Randomize() {
    for (int32_t i = 0; i < kValueCount; ++i) values[i] = RandomFloatInRange(Min(i), Max(i));
    for (int32_t& flag : flags) flag = RandomUnitFloat() >= 0.5f ? 1 : 0;
}

// The record has a fixed size. A field added here also has to be read in Unflatten and counted in
// kRecordBytes, which ReadChunk uses to bound the number of records.
void WaveformOptions::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(kVersion);
    buffer.WriteFloat(position);
    for (float v : values) buffer.WriteFloat(v);
    for (int32_t flag : flags) buffer.WriteInt32(flag);
}

// The size test comes first, so none of the reads below can run short. Values are taken as stored,
// even outside Min and Max, since Mutate can leave them there.
int32_t WaveformOptions::Unflatten(PBuffer& buffer) {
    if (buffer.Remaining() < kRecordBytes) return -1;
    int32_t version = 0;
    buffer.ReadInt32(version);
    if (version != kVersion) return -1;
    buffer.ReadFloat(position);
    for (float& v : values) buffer.ReadFloat(v);
    for (int32_t& flag : flags) buffer.ReadInt32(flag);
    return 0;
}

const ProcessorLayout WaveformsWithTimeline::kLayout = {.tag = WaveformsWithTimeline::kTag,
                                                        .version = WaveformsWithTimeline::kVersion,
                                                        .parameters = kParameters,
                                                        .settings = kSettings,
                                                        .description = kDescription,
                                                        .makesOwnParameters = true};

// The own partials enter the list first because they are the snapshot of keyframe 0, which
// MakeDefaultBreakpoints expects to find. The interpolation type and match distance are set before
// the regeneration, whose analysis works on this timeline.
WaveformsWithTimeline::WaveformsWithTimeline() : DrawnSource(kLayout) {
    timeline = new PartialBreakpointArray();
    timeline->interpolationType = PartialBreakpointArray::kSimple;
    timeline->matchDistance = 0.05f;
    ownPartials.isBreakpoint = true;
    timeline->breakpoints.AddItem(&ownPartials);
    timelineParameter = AddParameter(kParameters[0]);
    timeline->timelineParameter = timelineParameter;
    MakeDefaultBreakpoints();
    RegenerateBreakpoints(true);
}

WaveformsWithTimeline::~WaveformsWithTimeline() = default;

// Two to the power of the offset, so -2 gives 0.25 and 1 gives 2.
float WaveformsWithTimeline::FrequencyFactor() const {
    return std::ldexp(1.0f, std::clamp(octaveOffset.load(), -4, 4));
}

// Storage is counted in entries, 64 to a block. A set that is too small for the ids, marked for
// rebuilding or holding phases in other units is not kept.
bool WaveformsWithTimeline::KeepsVoiceSet(const DrawnSourceVoice& record, int32_t ids) const {
    const Partials& partials = *record.partials;
    const bool sized = partials.blocks.Count() >= Partials::BlocksFor(ids) * 64;
    return partials.phasesInTableUnits && !record.reinitialise && sized;
}

// Leaves the lists uneven: the first snapshot remains but has no settings. The caller must add
// settings for it before anything pairs the lists by index.
void WaveformsWithTimeline::RemoveBreakpointsButFirst() {
    timeline->MakeEmpty();
    options_.MakeEmpty();
}

// Makes a sweep from a pure sine at position 0 to the default saw at position 1. The snapshots are
// not computed here, so RegenerateBreakpoints has to follow.
void WaveformsWithTimeline::MakeDefaultBreakpoints() {
    RemoveBreakpointsButFirst();
    auto* start = new WaveformOptions();
    start->values[WaveformOptions::kSine] = 100.0f;
    start->values[WaveformOptions::kSaw] = 0.0f;
    auto* end = new WaveformOptions();
    end->position = 1.0f;
    end->values[WaveformOptions::kSine] = 0.0f;
    // The list takes this record itself, as its snapshot is already in the timeline.
    options_.AddItem(start);
    ownPartials.timelinePosition = 0.0f;
    AddBreakpoint(*end);
    // AddBreakpoint stored a copy, so the original is still ours to free.
    delete end;
}

// Appends to both lists in one go, which keeps index k the same keyframe in each. The new snapshot
// holds no partials until it is regenerated.
void WaveformsWithTimeline::AddBreakpoint(const WaveformOptions& options) {
    auto* copy = new WaveformOptions(options);
    auto* set = new Partials();
    set->isBreakpoint = true;
    set->timelinePosition = copy->position;
    timeline->breakpoints.AddItem(set);
    options_.AddItem(copy);
}

WaveformSnapshotBuilder::WaveformSnapshotBuilder() : generator_(new SimpleWaveforms()) {}

WaveformSnapshotBuilder::~WaveformSnapshotBuilder() {
    generator_->Release();
}

// Overwrites the generator's settings with the given ones and leaves them there; AutoAdjust relies
// on that.
void WaveformSnapshotBuilder::Build(Partials& target, const WaveformOptions& options,
                                    int32_t harmonics, bool zeroPhases) {
    SimpleWaveforms& b = *generator_;
    b.harmonicCount.store(std::clamp(harmonics, 0, WaveformsWithTimeline::kMaxHarmonics));
    for (int32_t i = 0; i < WaveformOptions::kValueCount; ++i) {
        BuilderValue(b, i)->SetValue(options.values[i]);
    }
    // Any nonzero flag counts as on, since a chunk may hold other numbers than 0 and 1.
    b.evenFlip.store(options.flags[WaveformOptions::kEvenFlip] != 0 ? 1 : 0);
    b.oddFlip.store(options.flags[WaveformOptions::kOddFlip] != 0 ? 1 : 0);
    b.wipeNegatives.store(options.flags[WaveformOptions::kWipeNegatives] != 0 ? 1 : 0);
    b.randomPhases.store(zeroPhases ? 0 : 1);
    // The generator belongs to no sound: a context with an idle MIDI state makes it read
    // the values just set.
    VoiceContext settings;
    settings.input = &input_;
    // The key is fixed because a snapshot belongs to no played note. Forcing makes the generator
    // work even when its inputs equal the last ones, as it must if new random phases are wanted.
    b.GenerateWaveform(&settings, b.Template(), 60, true);
    // The copy takes the spectrum; the set stays the breakpoint it was.
    const float position = target.timelinePosition;
    const bool isBreakpoint = target.isBreakpoint;
    const int32_t creationFlag = target.creationFlag;
    b.Template().CopyTo(target, 0, 0.0f, false);
    target.timelinePosition = position;
    target.isBreakpoint = isBreakpoint;
    target.creationFlag = creationFlag;
    target.outputGain = 1.0f;
}

// Works on the settings, not on a snapshot: a waveform with a positive peak of 2 has its levels
// halved, so 100 becomes 50. The options change in place, and the caller must regenerate the
// keyframe to hear it.
void WaveformSnapshotBuilder::AutoAdjust(WaveformOptions& options, int32_t harmonics) {
    Partials scratch;
    Build(scratch, options, harmonics, true);
    // The generator holds these settings now; let it find the peak and scale its levels.
    VoiceContext settings;
    settings.input = &input_;
    generator_->AutoAdjustLevels(&settings);
    // Copies back the levels from kSine to kOctaves; the values outside that run keep what the
    // options held.
    for (int32_t i = WaveformOptions::kSine; i <= WaveformOptions::kOctaves; ++i) {
        options.values[i] = BuilderValue(*generator_, i)->GetValue();
    }
}

void WaveformsWithTimeline::GenerateBreakpoint(Partials& target, const WaveformOptions& options,
                                               bool zeroPhases) {
    builder_.Build(target, options, harmonicCount, zeroPhases);
}

void WaveformsWithTimeline::AutoAdjustBreakpointLevels(WaveformOptions& options) {
    builder_.AutoAdjust(options, harmonicCount);
}

WaveformOptions* WaveformsWithTimeline::GetCurrentWaveformOptions() {
    return options_.ItemAt(currentBreakpoint);
}

// Positions flow from settings to snapshot here, the reverse of FlattenSpecific. Phases are zeroed
// in every snapshot. Taking the smaller count keeps the loop inside both lists.
void WaveformsWithTimeline::RegenerateBreakpoints(bool all) {
    const int32_t n = std::min(timeline->breakpoints.CountItems(), options_.CountItems());
    for (int32_t k = 0; k < n; ++k) {
        if (!all && k != currentBreakpoint) continue;
        Partials* set = timeline->breakpoints.ItemAt(k);
        const WaveformOptions* options = options_.ItemAt(k);
        set->timelinePosition = options->position;
        GenerateBreakpoint(*set, *options, true);
    }
    FinishRegeneration(all);
}

// Swaps in a set built elsewhere, so no partials are computed here; the old data ends up in made.
// The swap may bring along made's own marks, so the keyframe's are saved and put back, and the
// position is taken from the settings.
void WaveformsWithTimeline::InstallBreakpoint(int32_t k, Partials& made) {
    const int32_t n = std::min(timeline->breakpoints.CountItems(), options_.CountItems());
    if (k < 0 || k >= n) return;
    Partials& set = *timeline->breakpoints.ItemAt(k);
    const bool isBreakpoint = set.isBreakpoint;
    const int32_t creationFlag = set.creationFlag;
    set.ExchangeDataWith(made);
    set.timelinePosition = options_.ItemAt(k)->position;
    set.isBreakpoint = isBreakpoint;
    set.creationFlag = creationFlag;
    set.outputGain = 1.0f;
}

// Uses the timeline's own interpolation type and match distance, so that the result fits this
// timeline. The returned id count is meant for InstallAnalysed, together with the same sets.
int32_t WaveformsWithTimeline::AnalyzeStaged(const std::vector<Partials*>& made) const {
    return PartialBreakpointArray::AnalyzeSets(made, timeline->interpolationType,
                                               timeline->matchDistance);
}

// Installs sets together with their analysis, which spares a run of AnalyzeBreakpoints. A count
// that differs from the keyframes changes nothing and returns false. The id count must come from
// analysing these very sets, because it is stored in the timeline unchecked.
bool WaveformsWithTimeline::InstallAnalysed(const std::vector<Partials*>& made, int32_t idCount) {
    const int32_t n = std::min(timeline->breakpoints.CountItems(), options_.CountItems());
    if (static_cast<int32_t>(made.size()) != n) return false;
    for (int32_t k = 0; k < n; ++k) {
        InstallBreakpoint(k, *made[static_cast<size_t>(k)]);
        // The keyframe's old partials and analysis go to the staged set, to be freed with it.
        made[static_cast<size_t>(k)]->ExchangeAnalysisWith(*timeline->breakpoints.ItemAt(k));
    }
    UpdateLargestAmplitude();
    timeline->idCount = idCount;
    return true;
}

// Starts from zero so that the maximum can also fall. Absolute values are compared because
// negative levels and flipped harmonics give negative amplitudes.
void WaveformsWithTimeline::UpdateLargestAmplitude() {
    largestAmplitude = 0.0f;
    for (const Partials* set : timeline->breakpoints) {
        for (int32_t i = 0; i < set->GetCount(); ++i) {
            largestAmplitude =
                std::max(largestAmplitude, std::fabs(set->FieldOf(i, Partials::kAmplitude)));
        }
    }
}

void WaveformsWithTimeline::FinishRegeneration(bool all) {
    UpdateLargestAmplitude();
    timeline->AnalyzeBreakpoints(all ? -1 : currentBreakpoint);
}

// Inserts after the last keyframe that lies strictly before the new position: with keyframes at 0,
// 0.5 and 1, position 0.7 goes to index 2, and 0.5 goes to index 1, ahead of its equal. Position 0
// finds none before it and returns -1, leaving both objects with the caller. The analysis is not
// run here.
int32_t WaveformsWithTimeline::InsertKeyframe(Partials* snapshot, WaveformOptions* options) {
    const int32_t n = std::min(timeline->breakpoints.CountItems(), options_.CountItems());
    int32_t before = -1;
    for (int32_t k = 0; k < n; ++k) {
        if (timeline->breakpoints.ItemAt(k)->timelinePosition < options->position) before = k;
    }
    if (before < 0) return -1;
    snapshot->timelinePosition = options->position;
    snapshot->isBreakpoint = true;
    snapshot->creationFlag = 1;
    timeline->breakpoints.AddItemAt(snapshot, before + 1);
    options_.AddItemAt(options, before + 1);
    return before + 1;
}

// Index 0 is refused because its snapshot is a member of this object and cannot be handed away. On
// success the caller owns both objects.
bool WaveformsWithTimeline::TakeKeyframe(int32_t k, Partials** snapshot,
                                         WaveformOptions** options) {
    const int32_t n = std::min(timeline->breakpoints.CountItems(), options_.CountItems());
    if (k <= 0 || k >= n) return false;
    *snapshot = timeline->breakpoints.RemoveItemAt(k);
    // While the list owns its items, removing one deletes it; switching that off lets the record
    // out alive.
    options_.SetOwning(false);
    *options = options_.RemoveItemAt(k);
    options_.SetOwning(true);
    // An index at or past the removed keyframe moves to the one before it: removing 2 turns 2 or 3
    // into 1, while 1 stays.
    if (currentBreakpoint >= k) currentBreakpoint = k - 1;
    return true;
}

// Lets the timeline sort and thin its snapshots, then brings the settings into the same order by
// matching pointers with the earlier list. If before was A, B, C and the timeline now holds C, A,
// the settings become those of C and A, and those of B go to dropped. Before must hold the
// snapshots in the order options_ still has, or the wrong settings would be paired.
void WaveformsWithTimeline::FollowSortedBreakpoints(const std::vector<const Partials*>& before,
                                                    std::vector<WaveformOptions*>* dropped) {
    const int32_t n = options_.CountItems();
    if (static_cast<int32_t>(before.size()) != n || timeline->breakpoints.CountItems() != n) return;
    timeline->CheckConsistency();
    // Only compared: the snapshots the check dropped are freed already.
    const int32_t kept = timeline->breakpoints.CountItems();
    // The new order is worked out on the side, so options_ is untouched until every snapshot has
    // found its settings.
    std::vector<WaveformOptions*> sorted(static_cast<size_t>(kept), nullptr);
    std::vector<bool> taken(static_cast<size_t>(n), false);
    for (int32_t k = 0; k < kept; ++k) {
        const Partials* set = timeline->breakpoints.ItemAt(k);
        for (int32_t i = 0; i < n; ++i) {
            if (before[static_cast<size_t>(i)] != set) continue;
            sorted[static_cast<size_t>(k)] = options_.ItemAt(i);
            taken[static_cast<size_t>(i)] = true;
        }
        // A snapshot the list did not have: the order cannot be followed.
        if (sorted[static_cast<size_t>(k)] == nullptr) return;
    }
    // Dropped entries remain in options_ until the loops below overwrite or cut them off, so
    // nothing may read them through the list in between.
    for (int32_t i = 0; i < n; ++i) {
        if (taken[static_cast<size_t>(i)]) continue;
        // A caller without a list has them freed here.
        if (dropped != nullptr)
            dropped->push_back(options_.ItemAt(i));
        else
            delete options_.ItemAt(i);
    }
    // Here the snapshot decides the position, since it is what was moved.
    for (int32_t k = 0; k < kept; ++k) {
        WaveformOptions* options = sorted[static_cast<size_t>(k)];
        options->position = timeline->breakpoints.ItemAt(k)->timelinePosition;
        options_.ReplaceItem(k, options);
    }
    // The list's own removal would delete them: the dropped ones are the caller's now.
    while (options_.CountItems() > kept) options_.PList::RemoveItemAt(options_.CountItems() - 1);
}

// Without a roster nothing changes, and a pending flag stays set for AddedToQueue to try again.
// Existing controllers are removed first, so the sweep replaces them instead of adding to them.
void WaveformsWithTimeline::AttachDefaultController() {
    VirtualControllerRoster* roster = GetVirtualControllerRoster();
    if (roster == nullptr) return;
    defaultControllerPending = false;
    timelineParameter->RemoveAllControllers();
    timelineParameter->AddPassingTimeController(kDefaultSweepSeconds, roster);
}

// Controllers are removed here as well because AttachDefaultController returns early without a
// roster, and the old ones would survive. The regeneration comes last, as it reads the harmonic
// count and the keyframes set above.
void WaveformsWithTimeline::ResetToDefaults() {
    harmonicCount.store(kDefaultHarmonics);
    MakeDefaultBreakpoints();
    currentBreakpoint = 0;
    octaveOffset.store(0);
    defaultControllerPending = false;
    timelineParameter->RemoveAllControllers();
    AttachDefaultController();
    RegenerateBreakpoints(true);
}

// Attaching clears the flag, so a later call does not replace controllers set since.
void WaveformsWithTimeline::AddedToQueue() {
    // A roster is reachable only once the processor sits in a sound.
    if (defaultControllerPending) AttachDefaultController();
}

// Levels are adjusted before the snapshots are made, because those are built from the settings.
// Keyframe positions do not change.
bool WaveformsWithTimeline::Randomize() {
    for (WaveformOptions* options : options_) {
        options->Randomize();
        AutoAdjustBreakpointLevels(*options);
    }
    RegenerateBreakpoints(true);
    return true;
}

void WaveformsWithTimeline::GetMutateOptions(PList* options) {
    if (options == nullptr) return;
    for (const MutateEntry& m : kMutations) {
        auto* option = new ProcessorParameterMutateOption();
        option->name = m.name;
        option->id = m.id;
        options->AddItem(option);
    }
}

// Applies each chosen entry to every keyframe, with a separate draw for each of them.
void WaveformsWithTimeline::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    for (const MutateEntry& m : kMutations) {
        const ProcessorParameterMutateOption* entry = option->Find(m.id);
        if (entry == nullptr || !entry->Applies()) continue;
        for (WaveformOptions* options : options_) {
            // The value moves by at most half the span times the amount: for a level at 100 and an
            // amount of 0.5 that is 50 either way, so the draw lies between 50 and 150.
            if (m.value >= 0) {
                // Stored as drawn, not held to the range.
                float d =
                    (WaveformOptions::Max(m.value) - WaveformOptions::Min(m.value)) * amount / 2.0f;
                float v = options->values[m.value];
                options->values[m.value] = RandomFloatInRange(v - d, v + d);
            } else if (amount >= 0.5f) {
                // The flag is drawn afresh and not toggled, so it may well stay as it was; amounts
                // below 0.5 leave flags alone.
                options->flags[m.flag] = RandomUnitFloat() > 0.5f ? 1 : 0;
            }
        }
    }
    // Runs once after all entries, so that the levels are scaled for the final mix and not for a
    // half-changed one.
    for (WaveformOptions* options : options_) AutoAdjustBreakpointLevels(*options);
    RegenerateBreakpoints(true);
}

// The field order must match ReadChunk. Partials are not written, since the settings are enough to
// rebuild them.
void WaveformsWithTimeline::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(harmonicCount.load());
    buffer.WriteInt32(octaveOffset.load());
    timelineParameter->Flatten(buffer);
    const int32_t n = std::min(timeline->breakpoints.CountItems(), options_.CountItems());
    buffer.WriteInt32(n);
    for (int32_t k = 0; k < n; ++k) {
        WaveformOptions* options = options_.ItemAt(k);
        // The snapshot's position is the current one if the timeline was edited, so it is copied
        // into the settings before they are written.
        options->position = timeline->breakpoints.ItemAt(k)->timelinePosition;
        options->Flatten(buffer);
    }
    timeline->FlattenOptions(buffer);
}

int32_t WaveformsWithTimeline::UnflattenSpecific(PBuffer& buffer) {
    WaveformsWithTimeline trial;
    return UnflattenWhole(buffer, trial);
}

// The harmonic count, the octave offset and the keyframes are held in locals until the whole chunk
// has been read, so a failure leaves those of this object alone. The parameter and the timeline
// options are read in place.
int32_t WaveformsWithTimeline::ReadChunk(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < 8) return -1;
    int32_t n = 0;
    int32_t offset = 0;
    buffer.ReadInt32(n).ReadInt32(offset);
    if (!AcceptHarmonics(n) || !AcceptOctaveOffset(offset)) return -1;
    if (timelineParameter->Unflatten(buffer) != 0) return -1;

    // Older chunks end after the parameter: no records and no timeline options.
    TObjectList<WaveformOptions*> read;
    const bool hasRecords = buffer.Remaining() > 0;
    if (hasRecords) {
        if (buffer.Remaining() < 4) return -1;
        int32_t count = 0;
        buffer.ReadInt32(count);
        // Dividing the remaining bytes avoids the overflow that multiplying a huge count could
        // cause, and stops such a count before a record is allocated: with room for 3 records, 4
        // is refused.
        if (count < 0 || count > buffer.Remaining() / WaveformOptions::kRecordBytes) return -1;
        for (int32_t k = 0; k < count; ++k) {
            auto* options = new WaveformOptions();
            // The list takes the record before it is read, so the early return below needs no
            // delete of its own.
            read.AddItem(options);
            if (options->Unflatten(buffer) != 0) return -1;
        }
        if (timeline->UnflattenOptions(buffer) != 0) return -1;
    }
    // Every breakpoint is made from its settings: the kept first one needs some.
    if (read.CountItems() == 0) read.AddItem(new WaveformOptions());

    // Nothing below can refuse the chunk. The count has to be stored before the regeneration,
    // which reads it.
    harmonicCount.store(n);
    octaveOffset.store(offset);
    // Otherwise AddedToQueue could replace the controllers of the parameter just read with the
    // default sweep.
    defaultControllerPending = false;
    RemoveBreakpointsButFirst();
    // The first record pairs with the own partials, which stayed in the timeline, and so gets no
    // new snapshot. It is copied because the local list keeps its own items.
    options_.AddItem(new WaveformOptions(*read.ItemAt(0)));
    for (int32_t k = 1; k < read.CountItems(); ++k) AddBreakpoint(*read.ItemAt(k));
    currentBreakpoint = 0;
    RegenerateBreakpoints(true);
    return 0;
}
