/*
 * Fades each partial at its own speed and ends the voice once all its sets have faded out.
 * DecayBase keeps two slots per partial in the set itself, a level and a factor, and Process
 * applies the factors to the levels block by block. The derived classes only supply the factors:
 * Decay reads them from curves over frequency or harmonics, RandomDecay draws them around an
 * average. PrepareVoice runs once per note and must come before ComputeFactors, which may run
 * again later in the note for a set with new slots.
 */
#include "engine/processors/envelopes/Decay.h"

#include <algorithm>
#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "synth/dsp/SpectralEffectKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsSlots.h"

namespace {

constexpr const char* kDecayDescription =
    "Each partial has its own decay rate when using this module.\n"
    "If the decay is 0%, there is no decay, the partial is sustained.\n"
    "The bigger the decay rate the faster the decay is.\n"
    "Decay is set up as a function of [i]absolute[/i] or [i]partial[/i] frequency.\n"
    "Time cannot be used, only MIDI CC to set up the decay envelopes.";

// clang-format off
constexpr ParameterDescription kDecayParameters[] = {
    {.name = "Decay Rate Timeline", .format = "%.1f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Decay Rate timeline", .randomized = false, .controllersOnly = true},
};
// Both values are fractions from 0 to 1, the unit DecayFactor takes, so they are used without
// scaling.
constexpr ParameterDescription kRandomDecayParameters[] = {
    {.name = "Average Decay Rate", .format = "%.3p", .unit = "%",
     .min = 0.0f, .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 0.2f,
     .help = "Average decay rate used for partials", .storedIndex = 0, .mutateId = 1},
    {.name = "Max. Difference From Average", .format = "%.3p", .unit = "%",
     .min = 0.0f, .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f, .defaultValue = 0.1f,
     .help = "Maximum random difference from the average decay rate", .storedIndex = 1,
     .randomHigh = 0.5f, .mutateId = 2},
};
// clang-format on
constexpr SettingDescription kRandomDecaySettings[] = {
    {.name = "Parameters", .countsParameters = true},
};

// The sample rate at which the step in DecayFactor holds as written.
constexpr float kReferenceRate = 48000.0f;
// The keys tell this processor's two slots in a set apart, so they must differ.
constexpr int32_t kLevelKey = 0;
constexpr int32_t kFactorKey = 1;

// A set may hold fewer records than its count says; loops over slots must stop at the smaller
// number.
int32_t PartialsWithRecords(const Partials& set) {
    return std::min(set.GetCount(), set.records.Count());
}

}  // namespace

// Turns a rate from 0 to 1 into the factor for one sample. Rate 0 gives exactly 1, a partial that
// never fades; rate 1 gives 0.9992 at 48000 Hz, which halves the level in about 866 samples or 18
// ms. At 96000 Hz the root is taken, about 0.9996, so that twice as many samples fade by the same
// amount in the same time. A sample rate of 0 or less gets the unadjusted factor.
float DecayFactor(float rate, float sampleRate) {
    const float base = 1.0f - std::clamp(rate, 0.0f, 1.0f) * 0.0008f;
    if (sampleRate == kReferenceRate || sampleRate <= 0.0f) return base;
    return std::pow(base, kReferenceRate / sampleRate);
}

// DecayBase

DecayBase::~DecayBase() {
    delete[] voices_;
}

// A number out of range is moved to the nearest record: voice 7 of 4 gives record 3. Null comes
// back only while there is no storage, so callers have to test for it.
DecayVoice* DecayBase::VoiceRecord(int32_t voice) {
    if (voices_ == nullptr || voiceCount_ <= 0) return nullptr;
    return &voices_[std::clamp(voice, 0, voiceCount_ - 1)];
}

// At least one record is kept, even for a count of 0. Replacing the storage drops what the old
// records held, while kept storage leaves running voices their rates.
void DecayBase::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    const int32_t n = std::max(count, 1);
    if (NeedsNewVoiceStorage(n, voiceCapacity_)) {
        delete[] voices_;
        voices_ = new DecayVoice[n];
        voiceCapacity_ = n;
    }
    // The count may not pass the storage, because VoiceRecord clamps against it.
    voiceCount_ = std::min(n, voiceCapacity_);
}

// Clearing the flag is enough: the next Process then treats the voice as a new note and sets
// levels and factors again.
void DecayBase::ResetVoice(int32_t voice) {
    if (DecayVoice* record = VoiceRecord(voice)) record->computed = false;
    PartialProcessor::ResetVoice(voice);
}

// The legato flag makes no difference here; each note-on brings the levels back to full.
void DecayBase::NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                       float velocity, int32_t legato) {
    PartialProcessor::NoteOn(context, voice, time, note, velocity, legato);
    if (DecayVoice* record = VoiceRecord(voice)) record->computed = false;
}

void DecayBase::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                        PartialList* in, PartialList** out) {
    // Set before the early returns, so that the list is passed on even when nothing is faded.
    if (out != nullptr) *out = in;
    DecayVoice* record = VoiceRecord(voice);
    if (in == nullptr || record == nullptr || voiceStates.Count() <= 0) return;
    ProcessorVoiceState& state = voiceStates[std::clamp(voice, 0, voiceStates.Count() - 1)];
    const uint8_t note = state.noteOnNote == ProcessorVoiceState::kNoNote ? 0 : state.noteOnNote;
    // Kept in a local, since the flag in the record is already set again when the loop over the
    // sets asks for it.
    const bool newNote = !record->computed;
    if (newNote) {
        PrepareVoice(context, *record, note, voice);
        record->computed = true;
    }
    // The voice has ended when every set has: a set that decays fast (a copy at its own
    // random rates, an empty one) must not cut the others short.
    bool decayed = true;
    // A list without sets would otherwise leave decayed true and end a voice that has faded
    // nothing.
    bool any = false;
    for (Partials* set : in->sets) {
        if (set == nullptr) continue;
        any = true;
        // A set starts from full level at the note's start, and so does one whose slots
        // are new to it (a copy rebuilt by an effect before this one, a set that came
        // later): a fresh slot holds 0, which would read as decayed.
        bool freshLevel = false;
        bool freshFactor = false;
        const int32_t level = GetProcessorSlot(*set, this, kLevelKey, &freshLevel);
        const int32_t factor = GetProcessorSlot(*set, this, kFactorKey, &freshFactor);
        // Level and factor are renewed together, even if only one slot is fresh, so a set never
        // runs on a new factor with an old level.
        if (newNote || freshLevel || freshFactor) {
            SetSlotForAll(*set, level, 1.0f);
            ComputeFactors(context, *record, note, voice, *set, factor);
        }
        // Called for each set, whatever the earlier ones returned, because the call also does the
        // fading.
        if (!ApplyDecay(*set, level, factor, static_cast<int32_t>(frames))) decayed = false;
    }
    if (any && decayed) {
        // The voice ends by itself here, without waiting for a note-off.
        state.noteOffNote = ProcessorVoiceState::kNoNote;
        state.finished = 1;
    }
}

// Decay

const ProcessorLayout Decay::kLayout = {.tag = kTag,
                                        .version = kVersion,
                                        .parameters = kDecayParameters,
                                        .description = kDecayDescription};

// Gives a new object its one flat curve and ties the curves to the timeline.
Decay::Decay() : DecayBase(kLayout) {
    ResetToDefaults();
}

// The curves are evaluated once per note and kept in the record, so a set that comes later in the
// note gets its factors from the same rates.
void Decay::PrepareVoice(const VoiceContext& context, DecayVoice& record, uint8_t note,
                         int32_t voice) {
    rateCurves.Process(&context, record.rates, note, voice);
}

// In a mode other than the two below the slots keep what they hold.
void Decay::ComputeFactors(const VoiceContext& context, DecayVoice& record, uint8_t, int32_t,
                           Partials& set, int32_t factorSlot) {
    const int32_t mode = record.rates.GetMode();
    if (mode != FreqEnvelope::kModeFrequency && mode != FreqEnvelope::kModeHarmonics) return;
    if (factorSlot < 0) return;
    // The slot first receives the rate and is then overwritten with its factor, for example 0.5
    // becoming 0.9996 at 48000 Hz. The two steps belong together: converting a slot twice would
    // take a factor for a rate.
    SetSlotFromEnvelope(set, factorSlot, record.rates);
    const int32_t n = PartialsWithRecords(set);
    for (int32_t i = 0; i < n; ++i) {
        float& slot = set.records[i].slots[factorSlot];
        slot = DecayFactor(slot, context.Rate());
    }
}

// Rate 0 over all frequencies gives factor 1, so with the defaults the processor leaves partials
// sustained. The old curves go first, which makes the flat one the only curve.
void Decay::ResetToDefaults() {
    rateCurves.envelopes.FreeAll();
    FreqEnvelope flat;
    flat.ResetToConstant(0.0f);
    flat.SetMode(FreqEnvelope::kModeFrequency);
    rateCurves.InsertEnvelope(flat, -1);
    timeline.RemoveAllControllers();
    rateCurves.controllingParameter = &timeline;
}

// The ids 1 to 3 have to match the loop in Mutate.
void Decay::GetMutateOptions(PList* options) {
    AddMutateOption(options, PString("Decay Envelope Rate"), 1);
    AddMutateOption(options, PString("Decay Envelope Frequency"), 2);
    AddMutateOption(options, PString("Decay Envelope Curves"), 3);
}

void Decay::Mutate(ProcessorMutateOption* option, float amount) {
    // One bit for each option, in the order of the ids: option 3 passes flag 4.
    constexpr int32_t kFlags[] = {1, 2, 4};
    for (int32_t id = 1; id <= 3; ++id) {
        if (MutateOptionApplies(option, id))
            rateCurves.RandomizeCurves(amount, kFlags[id - 1], false);
    }
}

// Order of the chunk: tag, version, two zero fields of 4 and 8 bytes, a flag saying that the
// timeline follows, the timeline, the curves.
void Decay::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(0);
    buffer.WriteInt64(0);
    buffer.WriteInt32(1);
    timeline.Flatten(buffer);
    rateCurves.Flatten(buffer);
}

int32_t Decay::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    // A dry run into scratch objects first, so that a chunk that does not hold leaves
    // everything as it was.
    const int32_t start = buffer.position;
    // The first pass reads into the scratch objects and returns on an error; only the second
    // writes to the members, starting again from the same position.
    for (bool apply : {false, true}) {
        buffer.position = start;
        int32_t reserved = 0;
        int64_t reservedWide = 0;
        int32_t hasTimeline = 0;
        buffer.ReadInt32(reserved);
        buffer.ReadInt64(reservedWide);
        buffer.ReadInt32(hasTimeline);
        MIDIParameter scratchTimeline(kDecayParameters[0]);
        FreqEnvelopeArray scratchCurves;
        // With the flag at 0 the timeline keeps its present state, and the curves follow directly.
        if (hasTimeline != 0 && (apply ? timeline : scratchTimeline).Unflatten(buffer) != 0) {
            return -1;
        }
        if ((apply ? rateCurves : scratchCurves).Unflatten(buffer) != 0) return -1;
    }
    // Ties the curves to this object's own timeline again, as ResetToDefaults does, after their
    // contents were replaced.
    rateCurves.controllingParameter = &timeline;
    return 0;
}

// RandomDecay

const ProcessorLayout RandomDecay::kLayout = {
    .tag = kTag,
    .version = kVersion,
    .parameters = kRandomDecayParameters,
    .settings = kRandomDecaySettings,
    .description = "Each partial has its own decay rate which is set up randomly.\n"};

// Draws new rates at each call, so a set whose slots are renewed during a note gets other rates
// than it had.
void RandomDecay::ComputeFactors(const VoiceContext& context, DecayVoice&, uint8_t note, int32_t,
                                 Partials& set, int32_t factorSlot) {
    if (factorSlot < 0) return;
    const float a = average.GetCurrentValue(&context, note);
    const float m = difference.GetCurrentValue(&context, note);
    const int32_t n = PartialsWithRecords(set);
    for (int32_t i = 0; i < n; ++i) {
        // Spreads the draw evenly from a - m to a + m: with 0.2 and 0.1 a draw of 0.75 gives 0.1 +
        // 0.15 = 0.25. With an average of 0.05 the lower end would be -0.05; such rates become 0,
        // and those partials do not fade.
        const float rate = std::clamp(a - m + 2.0f * m * RandomUnitFloat(), 0.0f, 1.0f);
        set.records[i].slots[factorSlot] = DecayFactor(rate, context.Rate());
    }
}
