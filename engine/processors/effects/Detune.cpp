/*
 * Thickens a sound by adding detuned copies of each incoming set, and in a second, simpler
 * processor scales sets by a gain in decibels. Both edit the incoming list in place and hand the
 * same list on. For the detuner, SetVoiceCount allocates a record per voice, ResetVoice empties
 * it, NoteOn picks the start phases, and Process then fills the copies and appends them to the
 * list. The copies live in the voice's record from block to block, so each keeps its own running
 * phases while following its source's targets.
 */
#include "engine/processors/effects/Detune.h"

#include <algorithm>
#include <iterator>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "synth/dsp/SpectralEffectKernels.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kDetuneDescription =
    "Detune mixes 1 to 8 detuned oscillators in the signal. Here you have\n"
    "MIDI controlled depth, mix and phase control for the detuned oscillators.\n"
    "It is very useful for creating supersaw/hypersaw presets and making 'thin' sounds "
    "'fat'.\n"
    "Any waveforms are usable, not just sawtooth, but sawtooth and square\n"
    "sounds the best of the basic waveforms because of the strong harmonics.\n\n"
    "[b]Warning![/b] Detune multiplies the number of partials used!";
constexpr const char* kVolumeDescription =
    "Amplify or attenuate incoming partials. Use this module for\n"
    "adjusting the partials volumes in a branch of the processing network.\n"
    "For global adjustments, the preset volume is to be used in the top bar.";

// clang-format off
constexpr ParameterDescription kDetuneParameters[] = {
    {.name = "Detune", .format = "%.Af", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 32.0f,
     .help = "Detune amount from 0% to 100%",
     .storedIndex = 0, .mutateId = 1},
    {.name = "Mix", .format = "%.Af", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 100.0f,
     .help = "Detuned oscillator amplitude from 0% to 100%",
     .storedIndex = 1, .mutateId = 2},
};
// clang-format on

// Stored after Mix by the first version only; read past.
constexpr ParameterDescription kRetiredPosition = {.name = "Position",
                                                   .format = "%.Af",
                                                   .unit = "%",
                                                   .max = 100.0f,
                                                   .step = 0.1f,
                                                   .coarseStep = 1.0f};

// clang-format off
constexpr ParameterDescription kVolumeParameters[] = {
    {.name = "Gain", .format = "%.2f", .unit = "dB",
     .min = -60.0f, .max = 36.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplification in decibel", .randomLow = 0.5f, .randomHigh = 1.1f, .mutateId = 1},
};

// The word kept in the chunk.
constexpr SettingDescription kVolumeSettings[] = {
    {.name = "Stored", .value = SettingOf(&Volume::storedValue), .keptOnReset = true},
};
// clang-format on

// Room for this many partials in each prepared copy, so that the copies of a usual
// source are refreshed without allocating.
constexpr int32_t kPreparedPartials = 256;

// Leaves the set empty, which is how Process recognises a copy that must start from its source.
// Room already grown past the minimum is kept.
void PrepareCopy(Partials& set) {
    set.ClearPartialsOnly();
    if (set.records.Capacity() < kPreparedPartials) set.records.Reserve(kPreparedPartials);
}

// Eight oscillators exist; a count outside 0..8 must not reach past them.
bool KnownOscillatorCount(int32_t& stored) {
    // 0 and 8 pass, -1 and 9 are refused; the value itself is not altered.
    return stored >= 0 && stored <= Detune::kMaxOscillators;
}

// One to seven detuned copies.
int32_t RandomOscillatorCount() {
    // The cast truncates, so 1.9 gives 1 and 7.9 gives 7; the clamp catches a draw of exactly 8.0.
    return std::clamp(static_cast<int32_t>(RandomFloatInRange(1.0f, 8.0f)), 1, 7);
}

}  // namespace

// The chunk is the class's own (the count and the phases come before the ratios, as they
// always did); the table describes the two settings for the panel, reset and presets.
constexpr SettingChoice kPhaseChoices[] = {
    {kDetunePhasesSame, "Same"},
    {kDetunePhasesRandom, "Random"},
    {kDetunePhasesOffset, "Offset"},
};
constexpr SettingDescription kDetuneSettings[] = {
    {.name = "Oscillators",
     .value = SettingOf(&Detune::oscillatorCount),
     .defaultValue = Detune::kDefaultOscillators,
     .accept = &KnownOscillatorCount,
     .displayMin = 0,
     .displayMax = Detune::kMaxOscillators,
     .help = "Number of detuned oscillators"},
    {.name = "Phases",
     .value = SettingOf(&Detune::phaseMode),
     .defaultValue = kDetunePhasesOffset,
     .choices = kPhaseChoices,
     .help = "Adjust the phase of the detuned oscillators:\n• [b]Same[/b]: the detuned "
             "oscillators will use the same phase as the input\n• [b]Random[/b]: for each key "
             "pressed, random phases are assigned to the oscillators\n• [b]Offset[/b]: the "
             "phases are offset with the same values for each key press."},
};

const ProcessorLayout Detune::kLayout = {.tag = kTag,
                                         .version = kVersion,
                                         .parameters = kDetuneParameters,
                                         .settings = kDetuneSettings,
                                         .description = kDetuneDescription};

// Fills the ratios and levels, which the tables do not describe. Voice records come only with
// SetVoiceCount; until then Process passes its input through.
Detune::Detune() : PartialProcessor(kLayout) {
    ResetToDefaults();
}

Detune::~Detune() {
    DestroyVoices();
}

// Leaves the count and capacity as they are, so a caller that goes on using the object must set
// both, as SetVoiceCount does.
void Detune::DestroyVoices() {
    delete[] voices_;
    voices_ = nullptr;
}

// Out-of-range voices share the nearest record: with 4 voices, 9 gives record 3 and -1 gives
// record 0. Null while there are no voices.
DetuneVoice* Detune::VoiceRecord(int32_t voice) {
    if (voiceCount_ <= 0 || voices_ == nullptr) return nullptr;
    return &voices_[std::clamp(voice, 0, voiceCount_ - 1)];
}

// Clamped at each use because the result bounds loops over arrays of eight.
int32_t Detune::ActiveOscillators() const {
    return std::clamp(oscillatorCount.load(), 0, kMaxOscillators);
}

void Detune::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                     PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    DetuneVoice* record = VoiceRecord(voice);
    if (in == nullptr || record == nullptr) return;
    uint8_t note = voiceStates.Count() > 0 ? voiceStates[voice].noteOnNote : 0;
    if (note == ProcessorVoiceState::kNoNote) note = 0;
    float depth = detune.GetCurrentValue(&context, note);
    // Squaring the percentage gives finer control at small depths: 100 gives 1, 50 gives 0.25 and
    // the default 32 gives about 0.1.
    const float g = depth * depth * 0.0001f;
    const float h = mix.GetCurrentValue(&context, note) / 100.0f;
    const int32_t k = ActiveOscillators();
    // Nothing to mix in, so the input stays at full level. Pending phase marks survive this
    // return.
    if (h == 0.0f || k == 0) return;

    // Normalises the mix so that the weights of the source and its copies add up to 1. With four
    // copies at level 1 and a mix of 100%, v is 1/5 and each copy also gets 1/5; at 50%, v is 1/3
    // and each copy gets 1/6.
    float sum = 0.0f;
    for (int32_t i = 0; i < k; ++i) sum += levels[i];
    const float v = 1.0f / (1.0f + h * sum);
    const float rate = context.Rate();
    const int32_t mode = phaseMode.load();

    // Decided once before the loop, so that with several incoming sets each of them restarts its
    // copies, not just the first.
    bool applyPending[kMaxOscillators];
    for (int32_t i = 0; i < kMaxOscillators; ++i) {
        applyPending[i] = record->phasePending[i] && !context.IsPriming(frames);
    }
    // Counted before the loop, which appends copies to this same list; a live count would detune
    // the copies in turn and never end.
    const int32_t incoming = in->sets.CountItems();
    for (int32_t j = 0; j < incoming; ++j) {
        Partials* source = in->sets.ItemAt(j);
        if (source == nullptr) continue;
        for (int32_t i = 0; i < k; ++i) {
            TObjectList<Partials*>& copies = record->copies[i];
            Partials* copy = copies.ItemAt(j);
            if (copy != nullptr && copy->GetCount() > 0 && !applyPending[i]) {
                // Keeps its own phases, amplitudes and frequencies; its increments follow
                // from its targets below.
                source->CopyTargetsTo(*copy);
            } else {
                // Made on first need and kept in the record, so later blocks find it again.
                if (copy == nullptr) {
                    copy = new Partials();
                    copies.AddItem(copy);
                }
                // A fresh copy, or the first rendered block after priming: the incoming
                // set's phases, delayed by the oscillator's start phase.
                source->CopyTo(*copy, 0, 0.0f, false);
                // A priming pass only leaves a mark: the first rendered block copies the source
                // again, which would overwrite a start phase applied now. In the Same mode the
                // copied phases stay as they are.
                if (context.IsPriming(frames)) {
                    record->phasePending[i] = true;
                } else if (mode != kDetunePhasesSame) {
                    AdvancePhasesByFrequency(*copy, record->startPhases[i]);
                }
            }
            // Moves the ratio from 1 at no depth to its full value at 100%: a ratio of 1.1 at 50%
            // gives 0.1 * 0.25 + 1 = 1.025. This must precede UpdateIncrements, which works from
            // the scaled targets.
            ScaleTargetFrequencies(*copy, (ratios[i] - 1.0f) * g + 1.0f);
            UpdateIncrements(*copy, rate);
            ScaleAmplitudes(*copy, h * levels[i] * v);
            // The list only borrows the copy. The record uses it again next block, so whoever
            // consumes the list must not delete it.
            in->sets.AddItem(copy);
        }
        // Scaled last, since the copies are taken from the source at its incoming level; scaling
        // it earlier would apply v to them twice.
        ScaleAmplitudes(*source, v);
    }
    // Cleared only once every set is done. In a priming pass applyPending is false throughout, so
    // marks made there remain.
    for (int32_t i = 0; i < kMaxOscillators; ++i) {
        if (applyPending[i]) record->phasePending[i] = false;
    }
}

// Only chooses the phases; Process applies them when it starts a copy. All eight are set, whatever
// the current count, so an oscillator switched on during the note has one ready.
void Detune::NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                    float velocity, int32_t legato) {
    PartialProcessor::NoteOn(context, voice, time, note, velocity, legato);
    DetuneVoice* record = VoiceRecord(voice);
    if (record == nullptr) return;
    bool random = phaseMode.load() == kDetunePhasesRandom;
    for (int32_t i = 0; i < kMaxOscillators; ++i) {
        record->startPhases[i] =
            random ? RandomUnitFloat(nullptr) * Partials::kTableLength : kOffsetPhases[i];
    }
}

// Belongs before the note's NoteOn, because it zeroes the start phases chosen there. Emptying the
// copies makes the next Process call start them afresh from the source.
void Detune::ResetVoice(int32_t voice) {
    if (DetuneVoice* record = VoiceRecord(voice)) {
        for (int32_t i = 0; i < kMaxOscillators; ++i) {
            record->startPhases[i] = 0.0f;
            record->phasePending[i] = false;
            // Emptied rather than deleted: the next note refills them without allocating.
            for (Partials* copy : record->copies[i]) PrepareCopy(*copy);
        }
    }
    PartialProcessor::ResetVoice(voice);
}

// New storage discards the phases and copies of all voices, and pointers obtained from VoiceRecord
// before it are dead. A count of 0 still allocates one slot when storage is needed, but
// voiceCount_ stays 0 and VoiceRecord returns null.
void Detune::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    if (NeedsNewVoiceStorage(count, voiceCapacity_)) {
        DestroyVoices();
        int32_t slots = std::max(count, 1);
        voices_ = new DetuneVoice[slots];
        // One copy per oscillator, for the usual single incoming set.
        for (int32_t v = 0; v < slots; ++v) {
            for (TObjectList<Partials*>& copies : voices_[v].copies) {
                auto* copy = new Partials();
                PrepareCopy(*copy);
                copies.AddItem(copy);
            }
        }
        voiceCapacity_ = slots;
    }
    voiceCount_ = std::max(count, 0);
}

void Detune::ResetToDefaults() {
    oscillatorCount.store(kDefaultOscillators);
    for (int32_t i = 0; i < kMaxOscillators; ++i) {
        ratios[i] = kDefaultRatios[i];
        levels[i] = 1.0f;
    }
    PartialProcessor::ResetToDefaults();
    phaseMode.store(kDetunePhasesOffset);
}

// Draws ratios and levels only for the oscillators in use; the rest keep their values. The ratios
// apply in full at 100% depth: 1.15 at 50% detunes by 3.75%. The phase mode is stored after the
// base call so that it ends as Offset whatever happened there.
bool Detune::Randomize() {
    oscillatorCount.store(RandomOscillatorCount());
    for (int32_t i = 0; i < oscillatorCount.load(); ++i) {
        ratios[i] = RandomFloatInRange(0.85f, 1.15f);
        levels[i] = RandomFloatInRange(0.5f, 1.0f);
    }
    PartialProcessor::Randomize();
    phaseMode.store(kDetunePhasesOffset);
    return true;
}

void Detune::GetMutateOptions(PList* options) {
    AppendMutateOptions(options, {{"Oscillators", kOscillatorsOption}});
}

// The count is redrawn rather than nudged, and only from an amount of 0.5 up. Ratios and levels
// stay, so an added oscillator sounds with those already stored for it.
void Detune::Mutate(ProcessorMutateOption* option, float amount) {
    PartialProcessor::Mutate(option, amount);
    if (amount >= 0.5f && MutateOptionApplies(option, kOscillatorsOption)) {
        oscillatorCount.store(RandomOscillatorCount());
    }
}

// Writes all the ratios and levels whatever the count, so the layout has a fixed order and
// UnflattenSpecific can read it without consulting the count.
void Detune::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(oscillatorCount.load());
    buffer.WriteInt32(phaseMode.load());
    for (float r : ratios) buffer.WriteFloat(r);
    for (float l : levels) buffer.WriteFloat(l);
    WriteParameters(buffer);
}

// Accepts versions 1 to 3. Only version 3 carries levels, so older chunks get 1 for each, and only
// version 1 has a further parameter at its end. The reads must keep the order of FlattenSpecific.
int32_t Detune::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > 3) return -1;
    int32_t k = 0;
    int32_t mode = 0;
    float newRatios[kMaxOscillators];
    float newLevels[kMaxOscillators];
    buffer.ReadInt32(k);
    buffer.ReadInt32(mode);
    for (float& r : newRatios) buffer.ReadFloat(r);
    for (float& l : newLevels) l = 1.0f;
    if (version == 3) {
        for (float& l : newLevels) buffer.ReadFloat(l);
    }
    // Eight oscillators exist; a stored count outside 0..8 must not reach past them.
    oscillatorCount.store(std::clamp(k, 0, kMaxOscillators));
    phaseMode.store(mode);
    std::copy(std::begin(newRatios), std::end(newRatios), ratios);
    std::copy(std::begin(newLevels), std::end(newLevels), levels);
    if (ReadParameters(buffer, static_cast<int32_t>(kLayout.parameters.size())) != 0) return -1;
    if (version == 1) {
        // Read into a temporary just to move the buffer past it; otherwise the next reader would
        // start inside this chunk.
        MIDIParameter position(kRetiredPosition);
        if (position.Unflatten(buffer) != 0) return -1;
    }
    return 0;
}

const ProcessorLayout Volume::kLayout = {.tag = kTag,
                                         .version = kVersion,
                                         .parameters = kVolumeParameters,
                                         .settings = kVolumeSettings,
                                         .description = kVolumeDescription};

void Volume::Process(const VoiceContext& context, int32_t, uint64_t, uint64_t, PartialList* in,
                     PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    // One value for every voice.
    float db = gain.GetCurrentValue(&context, ProcessorVoiceState::kNoNote);
    // 0 dB, the default, is a factor of 1, so the sets need no pass.
    if (db == 0.0f) return;
    float factor = DBToAmplitude(db, -100.0f);
    for (Partials* set : in->sets) {
        if (set != nullptr) ScaleAmplitudes(*set, factor);
    }
}
