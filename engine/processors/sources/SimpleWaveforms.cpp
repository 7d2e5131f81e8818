/*
 * Mixes eight weighted waveforms into one table of harmonic amplitudes and plays the result as
 * partials. ReadInputs takes a snapshot of the parameters, UpdateTables brings the harmonic tables
 * up to date, and BuildWaveform sums them into a template set, which Process copies into the
 * voice's running partials as targets. Each voice slot has its own Builder with tables, cache and
 * template, and the editing side uses a separate one, so they share no working data. SetVoiceCount
 * must run before Process, as it creates the voice records and sizes the buffers.
 */
#include "engine/processors/sources/SimpleWaveforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "base/attributes/DataItem.h"
#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "base/system/Random.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/PartialSourceVoices.h"
#include "synth/dsp/HarmonicTables.h"
#include "synth/dsp/SpectrumGenerators.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"
#include "synth/partials/PartialsPeriod.h"

namespace {

constexpr const char* kDescription =
    "Use standard waveforms as the source for harmonics.\n"
    "Mix the waveforms or use MIDI CC's or automation to control them.";
constexpr const char* kOctaveOffsetHelp =
    "Octave adjustment relative to the note frequency.\nIt is applied when a note is pressed.";
constexpr const char* kDampingHelp =
    "Partial amplitudes exponential damping\n0: all partials have the same amplitude\n"
    "1: 1/N damping in amplitudes\n2: 1/N^2 damping in amplitudes\n"
    "3: 1/N^3 damping in amplitudes";
// In the order of the members. The dampings and Fifths came later: they are stored after
// the first seven levels, and older chunks leave them out. Mutation leaves Fifths and its
// damping alone; its ids leave room for the flip and wipe flags.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Sine", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of sine wave",
     .storedIndex = 0, .mutateId = 1},
    {.name = "Triangle", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of triangle wave",
     .storedIndex = 1, .mutateId = 2},
    {.name = "Saw", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 100.0f,
     .help = "Amplitude of sawtooth wave",
     .storedIndex = 2, .mutateId = 3},
    {.name = "Square", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of square wave",
     .storedIndex = 3, .mutateId = 4},
    {.name = "Even Harm.", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of even harmonics",
     .storedIndex = 4, .mutateId = 5},
    {.name = "Odd Harm.", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of odd harmonics",
     .storedIndex = 5, .mutateId = 8},
    {.name = "Octaves", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of octaves harmonics (1, 2, 4, 8, etc)",
     .storedIndex = 6, .mutateId = 11},
    {.name = "Fifths", .format = "%.2f", .unit = "%",
     .min = -100.0f, .max = 100.0f, .step = 1.0f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Amplitude of fifths harmonics (3, 6, 12, 24, etc)",
     .storedIndex = 10, .storedFromCount = 12},
    {.name = "Octaves Damping", .format = "%.4f",
     .min = 0.0f, .max = 3.0f, .step = 0.001f, .coarseStep = 0.1f, .defaultValue = 1.0f,
     .help = kDampingHelp,
     .storedIndex = 9, .storedFromCount = 10, .mutateId = 12},
    {.name = "Fifths Damping", .format = "%.4f",
     .min = 0.0f, .max = 3.0f, .step = 0.001f, .coarseStep = 0.1f, .defaultValue = 1.0f,
     .help = kDampingHelp,
     .storedIndex = 11, .storedFromCount = 12},
    {.name = "Even Damping", .format = "%.4f",
     .min = 0.0f, .max = 3.0f, .step = 0.001f, .coarseStep = 0.1f, .defaultValue = 1.0f,
     .help = kDampingHelp,
     .storedIndex = 7, .storedFromCount = 9, .mutateId = 6},
    {.name = "Odd Damping", .format = "%.4f",
     .min = 0.0f, .max = 3.0f, .step = 0.001f, .coarseStep = 0.1f, .defaultValue = 1.0f,
     .help = kDampingHelp,
     .storedIndex = 8, .storedFromCount = 9, .mutateId = 9},
};
// clang-format on

static_assert(std::size(kParameters) == SimpleWaveforms::kParameterCount);

// A stored harmonic count beyond this is taken for corruption: the tables would not fit.
constexpr int32_t kMaxHarmonics = 16384;
// The panel offers up to this many; a stored larger count stays as it is.
constexpr int32_t kMostOfferedHarmonics = 1000;

constexpr SettingChoice kNoYes[] = {{0, "No"}, {1, "Yes"}};

// Only tests the value and leaves it unchanged: 0 to 16384 passes, both ends included.
bool AcceptHarmonics(int32_t& stored) {
    return stored >= 0 && stored <= kMaxHarmonics;
}

// UnflattenSpecific uses the same test and replaces a refused offset with 0.
bool AcceptOctaveOffset(int32_t& stored) {
    return stored >= -4 && stored <= 4;
}

// In the panel's order; the class writes the chunk (see the members). The flips and the
// wipe are drawn by Randomize and by a strong mutation, at even odds; the random phases
// are not (Randomize turns them off).
// clang-format off
constexpr SettingDescription kSettings[] = {
    {.name = "Harmonics", .value = SettingOf(&SimpleWaveforms::harmonicCount),
     .defaultValue = SimpleWaveforms::kDefaultHarmonics, .accept = AcceptHarmonics,
     .displayMin = 1, .displayMax = kMostOfferedHarmonics,
     .help = "Set the number of harmonics"},
    {.name = "Even Flip Sign", .value = SettingOf(&SimpleWaveforms::evenFlip),
     .randomized = true, .randomHigh = 1, .mutateId = SimpleWaveforms::kEvenFlipOption,
     .choices = kNoYes, .help = "Flip the sign of every 2nd even harmonic."},
    {.name = "Odd Flip Sign", .value = SettingOf(&SimpleWaveforms::oddFlip),
     .randomized = true, .randomHigh = 1, .mutateId = SimpleWaveforms::kOddFlipOption,
     .choices = kNoYes, .help = "Flip the sign of every 2nd odd harmonic."},
    // The help its switch has always shown.
    {.name = "Randomize Phases", .value = SettingOf(&SimpleWaveforms::randomPhases),
     .choices = kNoYes, .help = "Very useful when using lots of even or odd harmonics"},
    {.name = "Wipe Negative Amplitudes", .value = SettingOf(&SimpleWaveforms::wipeNegatives),
     .randomized = true, .randomHigh = 1, .mutateId = SimpleWaveforms::kWipeOption,
     .choices = kNoYes, .help = "Ignore negative amplitudes (displayed as purple)."},
    {.name = "Octave Offset", .value = SettingOf(&SimpleWaveforms::octaveOffset),
     .accept = AcceptOctaveOffset, .displayMin = -4, .displayMax = 4, .format = "%+d",
     .help = kOctaveOffsetHelp},
};
// clang-format on
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// n zeroed entries, keeping the storage once it is large enough.
void ZeroTable(TArray<float>& table, int32_t n) {
    table.SetCount(n);
    if (n > 0) std::memset(table.Data(), 0, sizeof(float) * static_cast<size_t>(n));
}

// Treats two NaNs as equal. With plain comparison a NaN would differ from itself, and a NaN
// damping would have its table refilled on every pass.
bool SameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

// Covers everything that shapes the waveform, because equality lets BuildWaveform skip its work. A
// new input that changes the amplitudes must be compared here too. The octave offset is absent
// since it only changes the frequency.
bool SimpleWaveforms::Inputs::operator==(const Inputs& o) const {
    for (int32_t i = 0; i < 8; ++i) {
        if (!SameFloat(levels[i], o.levels[i])) return false;
    }
    return SameFloat(octavesDamping, o.octavesDamping) &&
           SameFloat(fifthsDamping, o.fifthsDamping) && SameFloat(evenDamping, o.evenDamping) &&
           SameFloat(oddDamping, o.oddDamping) && evenFlip == o.evenFlip && oddFlip == o.oddFlip &&
           harmonics == o.harmonics && wipe == o.wipe && random == o.random;
}

const ProcessorLayout SimpleWaveforms::kLayout = {.tag = kTag,
                                                  .version = kVersion,
                                                  .parameters = kParameters,
                                                  .settings = kSettings,
                                                  .description = kDescription};

SimpleWaveforms::SimpleWaveforms() : PartialProcessor(kLayout) {}

// NaN marks the four damped tables as not built yet: it differs from every ordinary damping, so
// the first UpdateTables fills them. The triangle, saw and square tables have no such record, as
// they depend on the size alone.
SimpleWaveforms::Builder::Builder()
    : builtOctaves{kNaN, 0}, builtFifths{kNaN, 0}, builtEven{kNaN, 0}, builtOdd{kNaN, 0} {
    for (TArray<float>* table : {&tables.triangle, &tables.saw, &tables.square, &tables.even,
                                 &tables.odd, &tables.octaves, &tables.fifths, &tables.mixed}) {
        table->SetGrowStep(128);
    }
}

SimpleWaveforms::~SimpleWaveforms() {
    DestroyVoices();
}

// Walks the capacity, not the voice count, since there can be more slots than voices in use. The
// capacity itself is left as it was, so a caller that goes on using the object must set it
// together with new arrays, as SetVoiceCount does.
void SimpleWaveforms::DestroyVoices() {
    for (int32_t i = 0; i < voiceCapacity_; ++i) {
        delete voices_[i].list;
        delete voices_[i].partials;
    }
    delete[] voices_;
    voices_ = nullptr;
    delete[] builders_;
    builders_ = nullptr;
}

// An index out of range is pulled to the nearest voice: with four voices, 7 gives record 3 and -1
// gives record 0. Without voices the result is null, which callers must test for.
SimpleWaveformsVoice* SimpleWaveforms::VoiceRecord(int32_t voice) {
    if (voiceCount_ <= 0 || voices_ == nullptr) return nullptr;
    return &voices_[std::clamp(voice, 0, voiceCount_ - 1)];
}

// Two to the power of the offset: -2 gives 0.25, 0 gives 1 and 3 gives 8. The clamp keeps the
// factor between 1/16 and 16.
float SimpleWaveforms::OctaveFactor() const {
    int32_t offset = std::clamp(octaveOffset.load(), -4, 4);
    return std::ldexp(1.0f, offset);
}

SimpleWaveforms::Inputs SimpleWaveforms::ReadInputs(const VoiceContext* context, uint8_t key) {
    Inputs in{};
    // The order is fixed by BuildWaveform: entry 0, the sine, goes into the first harmonic, and
    // entry i + 1 is the weight of its source table i.
    MIDIParameter* levels[8] = {&sine,          &triangle,     &saw,     &square,
                                &evenHarmonics, &oddHarmonics, &octaves, &fifths};
    for (int32_t i = 0; i < 8; ++i) {
        // Percent becomes a factor, so 50 gives 0.5 and -100 gives -1.
        in.levels[i] = levels[i]->GetCurrentValue(context, key) / 100.0f;
    }
    in.octavesDamping = octavesDamping.GetCurrentValue(context, key);
    in.fifthsDamping = fifthsDamping.GetCurrentValue(context, key);
    in.evenDamping = evenDamping.GetCurrentValue(context, key);
    in.oddDamping = oddDamping.GetCurrentValue(context, key);
    // The flags are reduced to 0 or 1, so two snapshots compare equal whatever non-zero value was
    // stored.
    in.evenFlip = evenFlip.load() != 0 ? 1 : 0;
    in.oddFlip = oddFlip.load() != 0 ? 1 : 0;
    in.harmonics = std::clamp(harmonicCount.load(), 0, kMaxHarmonics);
    in.wipe = wipeNegatives.load();
    in.random = randomPhases.load() != 0 ? 1 : 0;
    return in;
}

// Makes the tables hold at least n harmonics and refills a damped table only when its damping or
// flip has changed. The four helpers refill one table each and note the values it was built from,
// so table and note cannot drift apart.
void SimpleWaveforms::UpdateTables(Builder& builder, const Inputs& in, int32_t n) {
    WaveformTables& tables = builder.tables;
    int32_t& size = builder.tableSize;
    auto rebuildOctaves = [&] {
        FillOctaveHarmonics(tables.octaves, size, in.octavesDamping, 2.0f);
        // Octaves and fifths have no flip, so 0 stands in its place.
        builder.builtOctaves = {in.octavesDamping, 0};
    };
    auto rebuildFifths = [&] {
        FillFifthHarmonics(tables.fifths, size, in.fifthsDamping, 2.0f);
        builder.builtFifths = {in.fifthsDamping, 0};
    };
    auto rebuildEven = [&] {
        FillEvenDampedHarmonics(tables.even, size, in.evenDamping, in.evenFlip != 0, 10.0f);
        builder.builtEven = {in.evenDamping, in.evenFlip};
    };
    auto rebuildOdd = [&] {
        FillOddDampedHarmonics(tables.odd, size, in.oddDamping, in.oddFlip != 0, 10.0f);
        builder.builtOdd = {in.oddDamping, in.oddFlip};
    };
    if (!SameFloat(builder.builtOctaves.damping, in.octavesDamping)) rebuildOctaves();
    if (!SameFloat(builder.builtFifths.damping, in.fifthsDamping)) rebuildFifths();
    if (!SameFloat(builder.builtEven.damping, in.evenDamping) ||
        builder.builtEven.flip != in.evenFlip) {
        rebuildEven();
    }
    if (!SameFloat(builder.builtOdd.damping, in.oddDamping) ||
        builder.builtOdd.flip != in.oddFlip) {
        rebuildOdd();
    }
    if (size < n) {
        // Rounds up to a multiple of 8 above n: 100 gives 104 and 64 gives 72, unless the minimum
        // size is larger. The size never shrinks, so going back to fewer harmonics costs nothing.
        size = std::max((n + 8) & ~7, kMinTableSize);
        FillTriangleHarmonics(tables.triangle, size, 1.0f);
        FillSawHarmonics(tables.saw, size, -4.0f);
        FillSquareHarmonics(tables.square, size, 4.0f);
        // A new size makes all the damped tables too short, even those whose damping has not
        // changed. The helpers hold the size by reference and so fill to the new one.
        rebuildOctaves();
        rebuildFifths();
        rebuildEven();
        rebuildOdd();
    }
}

// Builds with the editing side's own builder, so a call here leaves the voices' tables and caches
// alone.
void SimpleWaveforms::GenerateWaveform(const VoiceContext* context, Partials& target, uint8_t key,
                                       bool force) {
    BuildWaveform(context, editor_, target, key, force);
}

// Fills the target from the current parameter values for this key. Without force, unchanged inputs
// return at once and leave the target as it stands, so it must be a set this builder has filled
// before. With force the cache is neither consulted nor updated.
void SimpleWaveforms::BuildWaveform(const VoiceContext* context, Builder& builder, Partials& target,
                                    uint8_t key, bool force) {
    Inputs in = ReadInputs(context, key);
    if (!force) {
        if (in == builder.cache) return;
        builder.cache = in;
    }
    const int32_t n = in.harmonics;
    UpdateTables(builder, in, n);

    const WaveformTables& tables = builder.tables;
    TArray<float>& mixed = builder.tables.mixed;
    // The eight spare entries leave room for the rounded-up span below and make entry 0 valid even
    // with no harmonics.
    ZeroTable(mixed, n + 8);
    // A sine has no overtones, so its level goes into the first harmonic alone.
    mixed[0] = in.levels[0];
    const TArray<float>* sources[7] = {&tables.triangle, &tables.saw, &tables.square,
                                       &tables.even,     &tables.odd, &tables.octaves,
                                       &tables.fifths};
    // The sum runs over whole groups of eight: 100 harmonics give a span of 104, inside the 108
    // entries of the mixing table. Entries past n are summed too, but only n is passed on.
    const int32_t span = (n + 7) & ~7;
    float* out = mixed.Data();
    for (int32_t s = 0; s < 7; ++s) {
        float weight = in.levels[s + 1];
        if (weight == 0.0f) continue;
        const float* table = sources[s]->Data();
        // A table can be shorter than the span, so the loop stops at whichever ends first.
        int32_t m = std::min(span, sources[s]->Count());
        for (int32_t i = 0; i < m; ++i) out[i] += weight * table[i];
    }
    SetFromHarmonicAmplitudes(target, out, n, in.random != 0);
    // The wipe acts on the finished sum, not on single waveforms: a harmonic with 0.3 from one
    // table and -0.5 from another stands at -0.2 and is removed.
    if (in.wipe != 0) target.RemoveNegativePartials();
    // The table sums, not a normalisation, set the level.
    target.outputGain = 1.0f;
}

// Runs one pass for a voice. A new note sets the frequency and forces a fresh template; a held
// note follows the glide and rebuilds only when an input has changed. Both paths end by handing
// the template to the running partials as targets and returning the voice's own list.
void SimpleWaveforms::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t frames,
                              PartialList*, PartialList** out) {
    SimpleWaveformsVoice* record = VoiceRecord(voice);
    if (record == nullptr || voiceStates.Count() == 0) {
        if (out != nullptr) *out = nullptr;
        return;
    }
    const float rate = context.Rate();
    const uint8_t note = voiceStates[voice].noteOnNote;
    Partials& partials = *record->partials;
    // Records and builders are parallel arrays. Taking the index from the record keeps the pair
    // together even when VoiceRecord has clamped the voice number.
    Builder& builder = builders_[record - voices_];
    Partials& waveform = builder.templateSet;  // the voice's own template

    // A note counts as new when it differs from the one recorded. ResetVoice clears the record, so
    // the same key starts afresh after a reset.
    if (note != ProcessorVoiceState::kNoNote && note != record->noteState) {
        record->noteState = note;
        float f = StartFrequency(context, note) * OctaveFactor();
        BuildWaveform(&context, builder, waveform, note, true);
        int32_t random = randomPhases.load();
        // The running phases can stay only if the random phase setting is the same as at the last
        // full copy and the set already holds partials in table units. ResetVoice stores -1, which
        // matches neither 0 nor 1, so a reset voice takes the full copy.
        if (random == record->randomPhaseSetting && partials.GetCount() > 0 &&
            partials.phasesInTableUnits) {
            // A retriggered voice keeps its running phases.
            waveform.CopyDataExceptPhasesTo(partials);
        } else {
            // Passes half the sample rate, 24000 at a rate of 48000, which is the highest
            // frequency such a rate can represent.
            waveform.CopyTo(partials, static_cast<int32_t>(rate * 0.5f), f, true);
            record->randomPhaseSetting = random;
            // Only a new voice's priming pass leaves them for its first block; a re-target
            // pass takes them now, as a pass that moves time does.
            record->phasesPending = random != 0 && context.IsPriming(frames);
        }
        partials.SetBaseFrequency(f, rate, true);
    } else {
        // The glide frequency needs the octave factor as well, or the voice would leave its octave
        // while gliding.
        if (context.gliding) {
            partials.SetBaseFrequency(context.glideFrequency * OctaveFactor(), rate, true);
        }
        BuildWaveform(&context, builder, waveform, note, false);
        // Random phases held back by a priming pass are taken once, on the first pass that is not
        // priming, and the flag is then cleared.
        if (record->phasesPending && !context.IsPriming(frames)) {
            // The template's phases do not depend on the key: the same random series.
            int32_t n = std::min(partials.GetCount(), waveform.GetCount());
            // Phases not yet in table units are multiplied by the table length, so 0.25 becomes a
            // quarter of the table.
            float scale = waveform.phasesInTableUnits ? 1.0f : Partials::kTableLength;
            for (int32_t i = 0; i < n; ++i) {
                partials.FieldOf(i, Partials::kPhase) =
                    waveform.FieldOf(i, Partials::kPhase) * scale;
            }
            record->phasesPending = false;
        }
    }
    // Done on every pass, even when the template was not rebuilt.
    waveform.CopyAsTargetsTo(partials);
    // The list is reused from pass to pass, so it is emptied before the one set goes in.
    // DestroyVoices deletes that set separately from the list.
    record->list->sets.MakeEmpty();
    record->list->sets.AddItem(&partials);
    record->flag = 0;
    // Must follow the copy of the targets, which would otherwise bring the amplitudes back. The
    // rest of the pass runs as usual, so a muted voice keeps its note and phase state up to date.
    if (muted.load() != 0) ClearTargetAmplitudes(partials);
    if (out != nullptr) *out = record->list;
}

// UpdatePitch uses the bend although no parameter here names it as a source, so it is added by
// hand to those of the base class.
void SimpleWaveforms::AddReadSources(MIDISourceSet& set) const {
    PartialProcessor::AddReadSources(set);
    set.Add(kSourcePitchBend);
}

// Moves only the base frequency; amplitudes wait for the next Process. The octave factor is
// applied here too, so a bend stays in the octave the note started in.
void SimpleWaveforms::UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t,
                                  float bend) {
    SimpleWaveformsVoice* record = VoiceRecord(voice);
    if (record == nullptr) return;
    float frequency = BentVoiceFrequency(context, context.note, bend) * OctaveFactor();
    record->partials->SetBaseFrequency(frequency, context.Rate(), false);
}

// Replaces the voice storage only when the present slots do not suit the count, then sizes every
// builder for the current harmonic count. A larger harmonic count needs another call before
// rendering if the buffers are to fit in advance.
void SimpleWaveforms::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    const int32_t harmonics = std::clamp(harmonicCount.load(), 0, kMaxHarmonics);
    if (NeedsNewVoiceStorage(count, voiceCapacity_)) {
        DestroyVoices();
        // At least one slot is made even for a count of zero, while voiceCount_ stays 0 and
        // VoiceRecord still returns null.
        int32_t slots = std::max(count, 1);
        voices_ = new SimpleWaveformsVoice[slots];
        builders_ = new Builder[slots];
        for (int32_t i = 0; i < slots; ++i) {
            voices_[i].partials = new Partials();
            voices_[i].list = new PartialList(false);
            voices_[i].partials->ReserveFor(harmonics);
        }
        voiceCapacity_ = slots;
    }
    voiceCount_ = std::max(count, 0);
    PrepareBuilder(editor_, harmonics);
    // Slots beyond the current count are prepared as well, so a later rise within the capacity
    // finds them sized.
    for (int32_t i = 0; i < voiceCapacity_; ++i) PrepareBuilder(builders_[i], harmonics);
}

// Uses the same clamp as ReadInputs, so it matches the harmonic count BuildWaveform works with.
int32_t SimpleWaveforms::MostPartials() const {
    return std::clamp(harmonicCount.load(), 0, kMaxHarmonics);
}

void SimpleWaveforms::PrepareBuilder(Builder& builder, int32_t harmonics) {
    // Sized now so that rendering does not allocate: the tables for the harmonic count, the
    // mixing table and the template.
    Inputs base{};
    // Takes the plain parameter values, as there is no voice or key yet. The levels stay zero
    // because UpdateTables does not read them. If no controller moves a damping, the first pass
    // finds its tables ready.
    base.octavesDamping = octavesDamping.GetValue();
    base.fifthsDamping = fifthsDamping.GetValue();
    base.evenDamping = evenDamping.GetValue();
    base.oddDamping = oddDamping.GetValue();
    base.evenFlip = evenFlip.load() != 0 ? 1 : 0;
    base.oddFlip = oddFlip.load() != 0 ? 1 : 0;
    UpdateTables(builder, base, harmonics);
    TArray<float>& mixed = builder.tables.mixed;
    // Matches the n + 8 entries BuildWaveform asks for.
    if (mixed.Capacity() < harmonics + 8) mixed.Reserve(harmonics + 8);
    builder.templateSet.ReserveFor(harmonics);
}

// Forgets the note and the phase setting, so the next note takes the new-note path in Process with
// a full copy, phases included.
void SimpleWaveforms::ResetVoice(int32_t voice) {
    if (SimpleWaveformsVoice* record = VoiceRecord(voice)) {
        record->noteState = ProcessorVoiceState::kNoNote;
        record->randomPhaseSetting = -1;
        record->phasesPending = false;
    }
    PartialProcessor::ResetVoice(voice);
}

bool SimpleWaveforms::Randomize() {
    // The table draws the levels, the dampings, the flips and the wipe.
    PartialProcessor::Randomize();
    randomPhases.store(0);
    // Comes last because it measures the waveform that the drawn values produce.
    AutoAdjustLevels();
    return true;
}

// Renders one period at key 60 and divides seven levels by its highest sample, which brings that
// peak to about 1 when Fifths, left out of the scaling, is silent. A peak of 2 turns a saw level
// of 100 into 50; a peak of 0.5 doubles the levels. The forced build into a scratch set leaves the
// editing cache unchanged.
void SimpleWaveforms::AutoAdjustLevels(const VoiceContext* context) {
    Partials scratch;
    GenerateWaveform(context, scratch, 60, true);
    TArray<float> buffer;
    RenderOnePeriod(scratch, buffer);
    float peak = *std::max_element(buffer.begin(), buffer.end());
    // Written as a negation so that a NaN peak returns too. Silence also leaves the levels alone,
    // which avoids a division by zero.
    if (!(peak > 0.0f)) return;
    for (MIDIParameter* level :
         {&sine, &triangle, &saw, &square, &evenHarmonics, &oddHarmonics, &octaves}) {
        level->SetValue(level->GetValue() / peak);
    }
}

void SimpleWaveforms::Mutate(ProcessorMutateOption* option, float amount) {
    if (option == nullptr) return;
    // The table moves the levels and dampings and, for a strong mutation, draws the flips
    // and the wipe.
    PartialProcessor::Mutate(option, amount);
    // New levels and dampings change the peak, so the levels are scaled again after every
    // mutation.
    AutoAdjustLevels();
}

// UnflattenSpecific reads the same fields in the same order. The parameter count goes before the
// values so that a reader can tell how many follow.
void SimpleWaveforms::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(harmonicCount.load());
    DataItem(wipeNegatives.load()).Flatten(buffer);
    // Packs three switches into one word: 1 for the even flip, 2 for the odd flip and 4 for random
    // phases. Even flip with random phases gives 5.
    int32_t flags = (evenFlip.load() != 0 ? 1 : 0) | (oddFlip.load() != 0 ? 2 : 0) |
                    (randomPhases.load() != 0 ? 4 : 0);
    buffer.WriteInt32(flags);
    buffer.WriteInt32(octaveOffset.load());
    buffer.WriteInt32(kParameterCount);
    WriteParameters(buffer);
}

// The harmonic count is held back until the wipe field has been read, so a refusal up to that
// point changes no member.
int32_t SimpleWaveforms::UnflattenSpecific(PBuffer& buffer) {
    if (!FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    // Eight bytes cover the harmonic count and the word examined next.
    if (buffer.Remaining() < 8) return -1;
    int32_t n = 0;
    buffer.ReadInt32(n);
    int32_t peek = 0;
    // Looks at the next word and steps back. A DataItem record starts with its own tag; anything
    // else is the wipe value as a bare integer.
    int32_t at = buffer.position;
    buffer.ReadInt32(peek);
    buffer.position = at;
    if (static_cast<uint32_t>(peek) == DataItem::kTag) {
        DataItem record(wipeNegatives.load());
        const int32_t read = record.Unflatten(buffer);
        // A record in the older layout is accepted as well; any other non-zero result refuses the
        // chunk.
        if (read != 0 && read != DataItem::kOlderLayout) return -1;
        wipeNegatives.store(record.AsInt32());
    } else {
        int32_t wipe = 0;
        buffer.ReadInt32(wipe);
        wipeNegatives.store(wipe);
    }
    // A count out of range is pulled to the nearest limit: 20000 becomes 16384 and -5 becomes 0.
    harmonicCount.store(std::clamp(n, 0, kMaxHarmonics));
    int32_t flags = 0;
    int32_t offset = 0;
    int32_t count = 0;
    buffer.ReadInt32(flags);
    buffer.ReadInt32(offset);
    buffer.ReadInt32(count);
    evenFlip.store((flags & 1) != 0 ? 1 : 0);
    oddFlip.store((flags & 2) != 0 ? 1 : 0);
    randomPhases.store((flags & 4) != 0 ? 1 : 0);
    // An offset out of range falls back to 0, not to the nearest limit: 7 gives 0, not 4.
    octaveOffset.store(AcceptOctaveOffset(offset) ? offset : 0);
    // The stored count tells which parameters the chunk holds. One with 9 has the first seven
    // levels and the even and odd dampings, but not the octaves damping or the two Fifths values.
    return ReadParameters(buffer, count);
}
