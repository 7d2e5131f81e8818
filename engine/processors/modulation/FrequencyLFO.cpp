/*
 * Modulates the partials of a voice in place with an LFO whose rate and depth are curves over
 * frequency. For each block, Process evaluates the rate and depth curves into the voice's record,
 * then walks the partial sets, starts or continues the phases kept in each set's slot, and hands
 * the set to Apply, where tremolo and vibrato differ. Voice records exist only once SetVoiceCount
 * has run; before that, blocks pass through unchanged. NoteOn and ResetVoice merely clear a flag,
 * and the next rendered block does the actual phase restart. Writing and reading the stored chunk
 * depend on one fixed field order shared by FlattenSpecific and ReadBody.
 */
#include "engine/processors/modulation/FrequencyLFO.h"

#include <algorithm>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/LFOShapeChoices.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/ModulationKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"
#include "synth/partials/PartialsSlots.h"

namespace {

constexpr const char* kTremoloText =
    "The tremolo effect applies oscillation on the partial amplitudes.\n"
    "LFO depth and rate is set up as a function of\n"
    "[i]absolute[/i] or [i]partial[/i] frequency and can change in time or\n"
    "by one or more MIDI CC's.";
constexpr const char* kVibratoText =
    "The vibrato effect applies oscillation on the partial frequencies.\n"
    "LFO depth and rate is set up as a function of\n"
    "[i]absolute[/i] or [i]partial[/i] frequency and can change in time or\n"
    "by one or more MIDI CC's.";

// clang-format off
constexpr ParameterDescription kTimelines[] = {
    {.name = "LFO Depth Timeline", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "LFO Depth timeline", .storedIndex = 1, .randomized = false},
    {.name = "LFO Rate Timeline", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "LFO Rate timeline", .storedIndex = 0, .randomized = false},
};
// clang-format on

// The class writes the shape in its own chunk; its reset leaves it, and neither random
// presets nor preset mutation change it.
constexpr SettingDescription kSettings[] = {
    {.name = "LFO Shape",
     .value = SettingOf(&FrequencyLFO::shape),
     .defaultValue = kLFOSine,
     .choices = kLFOShapeChoices,
     .label = "LFO Waveform",
     .help = "Select LFO waveform"},
};

// In Hz, the same for tremolo and vibrato; only the default depth differs between them.
constexpr float kDefaultRate = 4.0f;
// Names the phase slot within a set, together with the effect's own address.
constexpr int32_t kPhaseKey = 0;

// Drops whatever curves the array held and leaves a single one with the same value at all
// frequencies, so a reset also undoes curves added along the timeline.
void ResetToOneCurve(FreqEnvelopeArray& curves, float value) {
    curves.envelopes.FreeAll();
    FreqEnvelope flat;
    flat.ResetToConstant(value);
    curves.InsertEnvelope(flat, -1);
}

}  // namespace

// The reset at the end needs defaultDepth_ and resetsStoredA_, so both are set in the initializer
// list. The curves, their timelines and the starting phase are therefore usable before a voice
// count is known.
FrequencyLFO::FrequencyLFO(const ProcessorLayout& layout, float defaultDepth, bool resetsStoredA)
    : PartialProcessor(layout), defaultDepth_(defaultDepth), resetsStoredA_(resetsStoredA) {
    storedA = kDefaultStoredA;
    ResetToDefaults();
}

FrequencyLFO::~FrequencyLFO() {
    delete[] voices_;
}

// Out-of-range voices share the nearest record instead of failing: with 4 voices, voice 7 gets
// record 3 and voice -2 gets record 0. The result is null only while there is no storage, and
// callers must check for that. The pointer dies when SetVoiceCount reallocates.
FrequencyLFOVoice* FrequencyLFO::VoiceRecord(int32_t voice) {
    if (voices_ == nullptr || voiceCount_ <= 0) return nullptr;
    return &voices_[std::clamp(voice, 0, voiceCount_ - 1)];
}

// A count of 0 or less still gives one record. Reallocation discards the old records, so each
// voice then restarts its phases at its next block; without reallocation the records and their
// flags survive.
void FrequencyLFO::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    const int32_t n = std::max(count, 1);
    if (NeedsNewVoiceStorage(n, voiceCapacity_)) {
        delete[] voices_;
        voices_ = new FrequencyLFOVoice[n];
        voiceCapacity_ = n;
        // Room for the curves up front, so that evaluating them while rendering reuses it.
        for (int32_t v = 0; v < n; ++v) {
            rateCurves.GetEnvelopeAt(0.0f, voices_[v].rate);
            depthCurves.GetEnvelopeAt(0.0f, voices_[v].depth);
        }
    }
    // The count never exceeds the allocated records, which keeps the clamp in VoiceRecord inside
    // the array.
    voiceCount_ = std::min(n, voiceCapacity_);
}

// The phases themselves sit in the partial sets, out of reach here, so only the flag is cleared
// and Process overwrites the slots later.
void FrequencyLFO::ResetVoice(int32_t voice) {
    if (FrequencyLFOVoice* record = VoiceRecord(voice)) record->phasesStarted = false;
    PartialProcessor::ResetVoice(voice);
}

// The restart ignores the legato argument: a legato note begins from the initial phases too.
void FrequencyLFO::NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                          float velocity, int32_t legato) {
    PartialProcessor::NoteOn(context, voice, time, note, velocity, legato);
    if (FrequencyLFOVoice* record = VoiceRecord(voice)) record->phasesStarted = false;
}

// The input list is also the output, since the sets are modified in place. It is forwarded before
// the early return, so a voice without a record still passes its sound on.
void FrequencyLFO::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                           PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    FrequencyLFOVoice* record = VoiceRecord(voice);
    if (in == nullptr || record == nullptr) return;
    const uint8_t key = VoiceKey(context);
    // Evaluated once per block and voice, ahead of the loop, so all sets of the voice see the same
    // rate and depth.
    rateCurves.Process(&context, record->rate, key, voice);
    depthCurves.Process(&context, record->depth, key, voice);
    for (Partials* set : in->sets) {
        if (set == nullptr) continue;
        bool fresh = false;
        const int32_t slot = GetProcessorSlot(*set, this, kPhaseKey, &fresh);
        // Without a slot there is nowhere to keep phases, so this set stays unmodulated for the
        // block.
        if (slot < 0) continue;
        // The note's first block starts every set from the initial phases, and so does a
        // set whose slot is new to it (a copy rebuilt by an effect before this one); the
        // others keep the phases their slot holds.
        if (!record->phasesStarted || fresh) SetSlotFromEnvelope(*set, slot, initialPhase);
        Apply(*set, *record, slot, static_cast<float>(frames), context.Rate());
    }
    // Set only after the loop: set inside it, the first set would start from the initial phases
    // while later ones kept those of the previous note. A block without input returns earlier and
    // leaves the restart pending.
    record->phasesStarted = true;
}

// Depth returns to the value given by the subclass, 0.2 for tremolo and 0.01 for vibrato, and rate
// to 4 Hz. The stored A value survives in a vibrato, which passes false for resetsStoredA.
void FrequencyLFO::ResetToDefaults() {
    initialPhase.ResetToConstant(0.0f);
    if (resetsStoredA_) storedA = kDefaultStoredA;
    ResetToOneCurve(depthCurves, defaultDepth_);
    ResetToOneCurve(rateCurves, kDefaultRate);
    storedB = kDefaultStoredB;
    depthTimeline.RemoveAllControllers();
    rateTimeline.RemoveAllControllers();
    // The curve arrays find their position through these pointers, so each must point to its own
    // timeline; ReadBody sets them again after loading.
    depthCurves.controllingParameter = &depthTimeline;
    rateCurves.controllingParameter = &rateTimeline;
}

// The ids are a contract with Mutate: 1 to 3 address the depth curves, 4 to 6 the rate curves, in
// the same order of aspects.
void FrequencyLFO::GetMutateOptions(PList* options) {
    AddMutateOption(options, PString("LFO Depth Envelope Depth"), 1);
    AddMutateOption(options, PString("LFO Depth Envelope Frequency"), 2);
    AddMutateOption(options, PString("LFO Depth Envelope Curves"), 3);
    AddMutateOption(options, PString("LFO Rate Envelope Rate"), 4);
    AddMutateOption(options, PString("LFO Rate Envelope Frequency"), 5);
    AddMutateOption(options, PString("LFO Rate Envelope Curves"), 6);
}

// The id picks both the array and the aspect. Id 5, for example, is above 3 and so means the rate
// curves, and (5 - 1) % 3 = 1 selects flag 2, the frequency aspect.
void FrequencyLFO::Mutate(ProcessorMutateOption* option, float amount) {
    constexpr int32_t kFlags[] = {1, 2, 4};
    for (int32_t id = 1; id <= 6; ++id) {
        if (!MutateOptionApplies(option, id)) continue;
        FreqEnvelopeArray& curves = id <= 3 ? depthCurves : rateCurves;
        curves.RandomizeCurves(amount, kFlags[(id - 1) % 3], true);
    }
}

// The field order and widths must match ReadBody exactly. Rate comes before depth here, the
// reverse of the parameter table.
void FrequencyLFO::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(Layout()->tag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(storedA);
    // These three zeros hold places that ReadBody reads and discards; dropping one would shift all
    // that follows.
    buffer.WriteInt64(0);
    buffer.WriteInt32(0);
    buffer.WriteInt64(0);
    buffer.WriteInt32(storedB);
    buffer.WriteInt32(shape.load());
    // A presence mark: the reader expects a timeline next only if this is above 0.
    buffer.WriteInt32(1);
    rateTimeline.Flatten(buffer);
    buffer.WriteInt32(1);
    depthTimeline.Flatten(buffer);
    rateCurves.Flatten(buffer);
    depthCurves.Flatten(buffer);
    initialPhase.Flatten(buffer);
}

bool FrequencyLFO::ReadBody(PBuffer& buffer, bool apply) {
    int32_t a = 0;
    int32_t skipped = 0;
    int64_t skippedWide = 0;
    int32_t b = 0;
    int32_t form = 0;
    int32_t hasRate = 0;
    int32_t hasDepth = 0;
    buffer.ReadInt32(a);
    buffer.ReadInt64(skippedWide);
    buffer.ReadInt32(skipped);
    buffer.ReadInt64(skippedWide);
    buffer.ReadInt32(b);
    buffer.ReadInt32(form);
    // Scratch objects take the data in the dry run, so the buffer advances just as in the real
    // one. The table lists depth first, hence index 1 for rate.
    MIDIParameter scratchRate(kTimelines[1]);
    MIDIParameter scratchDepth(kTimelines[0]);
    FreqEnvelopeArray scratchRates;
    FreqEnvelopeArray scratchDepths;
    FreqEnvelope scratchPhase;
    buffer.ReadInt32(hasRate);
    // With a mark of 0 no bytes are consumed and the timeline keeps its current content.
    if (hasRate > 0 && (apply ? rateTimeline : scratchRate).Unflatten(buffer) != 0) return false;
    buffer.ReadInt32(hasDepth);
    if (hasDepth > 0 && (apply ? depthTimeline : scratchDepth).Unflatten(buffer) != 0) return false;
    if ((apply ? rateCurves : scratchRates).Unflatten(buffer) != 0) return false;
    if ((apply ? depthCurves : scratchDepths).Unflatten(buffer) != 0) return false;
    if ((apply ? initialPhase : scratchPhase).Unflatten(buffer) != 0) return false;
    if (apply) {
        // A stored value of 0 or less becomes 200; storedB is taken as it is.
        storedA = a <= 0 ? kDefaultStoredA : a;
        storedB = b;
        shape.store(form);
        rateCurves.controllingParameter = &rateTimeline;
        depthCurves.controllingParameter = &depthTimeline;
    }
    return true;
}

int32_t FrequencyLFO::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, Layout()->tag, kVersion)) return -1;
    // A dry run first, so that a chunk that does not hold leaves everything as it was.
    const int32_t start = buffer.position;
    if (!ReadBody(buffer, false)) return -1;
    // Back to just after the header, so the second pass parses the same bytes that the first one
    // accepted.
    buffer.position = start;
    ReadBody(buffer, true);
    return 0;
}

const ProcessorLayout Tremolo::kLayout = {.tag = Tremolo::kTag,
                                          .version = FrequencyLFO::kVersion,
                                          .parameters = kTimelines,
                                          .settings = kSettings,
                                          .description = kTremoloText};

// A default depth of 0.2 means 20 % of the amplitude.
Tremolo::Tremolo() : FrequencyLFO(kLayout, 0.2f, true) {}

void Tremolo::Apply(Partials& set, const FrequencyLFOVoice& record, int32_t slot, float frames,
                    float) {
    ApplyTremolo(set, record.depth, record.rate, slot, frames, static_cast<LFOShape>(shape.load()));
}

const ProcessorLayout Vibrato::kLayout = {.tag = Vibrato::kTag,
                                          .version = FrequencyLFO::kVersion,
                                          .parameters = kTimelines,
                                          .settings = kSettings,
                                          .description = kVibratoText};

// A default depth of 0.01 is 1 % of the frequency, about 17 cents.
Vibrato::Vibrato() : FrequencyLFO(kLayout, 0.01f, false) {}

void Vibrato::Apply(Partials& set, const FrequencyLFOVoice& record, int32_t slot, float frames,
                    float sampleRate) {
    // The frequencies must change first, because the increments are then recomputed from them; in
    // the other order the block would sound with increments that lack the vibrato. Tremolo needs
    // no such step and ignores the sample rate.
    ApplyVibrato(set, record.depth, record.rate, slot, frames, static_cast<LFOShape>(shape.load()));
    UpdateIncrements(set, sampleRate);
}
