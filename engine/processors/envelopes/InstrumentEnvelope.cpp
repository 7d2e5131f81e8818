/*
 * Scales the partials of a voice by a gain taken from a table of envelope points. Process asks
 * GetEnvelopeLevel for the value at the block's start, which first consumes the pending note
 * events in the voice state and then follows the voice through playing, holding at the sustain
 * point and releasing. StartNote begins that path, NoteReleased and StartRelease leave it, and
 * EndVoice marks the voice finished once the release generator is idle. The rest stores and loads
 * the settings and points, checking a chunk completely before any member changes.
 */
#include "engine/processors/envelopes/InstrumentEnvelope.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/attributes/DataItem.h"
#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/envelopes/VelocityAttackLevel.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

// A sampled envelope has no random presets.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Release Time", .format = "%.AMf", .unit = "ms",
     .min = 0.0f, .max = 10000.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 100.0f,
     .help = "Envelope release time", .storedIndex = 0,
     .randomized = false, .mutateId = 1},
    {.name = "Release Shape", .format = "%.0f", .unit = "",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 80.0f,
     .help = "Envelope release shape", .storedIndex = 1,
     .randomized = false, .mutateId = 2},
    {.name = "Attack Level", .format = "%.3p", .unit = "%",
     .min = 0.0f, .max = 1.0f, .step = 0.001f, .coarseStep = 0.01f, .defaultValue = 1.0f,
     .help = "Envelope attack level\nThis should usually depend on Note On velocity",
     .storedIndex = 2,
     .randomized = false, .mutateId = 3},
};
// clang-format on

constexpr int32_t kParameterCount = 3;
constexpr double kAttackRatio = 0.3162277638912201;
constexpr double kDecayRatio = 0.00015848941984586418;
constexpr uint8_t kNoNote = ProcessorVoiceState::kNoNote;

// Truncation toward zero that stays defined for values no int32 holds (a position read
// from a file, a time before the note's start): NaN gives -1, the rest saturate.
int32_t Truncate(float x) {
    if (std::isnan(x)) return -1;
    // The limits lie inside the int32 range (2147483647 at most), so the cast below is always
    // defined.
    if (x >= 2.0e9f) return 2000000000;
    if (x <= -2.0e9f) return -2000000000;
    return static_cast<int32_t>(x);
}

// A note of kNoNote marks an event slot as empty or already consumed. An event stamped later than
// the block's time stays pending for a later block.
bool Due(uint8_t note, uint64_t eventTime, uint64_t time) {
    return note != kNoNote && eventTime <= time;
}

}  // namespace

// The chunk stores these numbers through sustainMode, so a changed value would give saved
// envelopes another mode.
constexpr SettingChoice kSustainModes[] = {
    {kNoSustain, "No Sustain"},
    {kSustainContinueEnvelope, "Sustain+Continue With Envelope"},
    {kSustainContinueRelease, "Sustain+Continue With Release"}};

// An import or a downscale of the panel's editor sets the length of a point.
constexpr DecimalRange kSampleLengths[] = {
    {.min = 4.0f,
     .max = 100.0f,
     .step = 1.0f,
     .coarseStep = 1.0f,
     .format = "%.0f",
     .unit = "msec"},
};

// The menu's control is the panel's own, as wide as its longest choice beside the editor.
// The chunk keeps both as 'Data' records after the parameters.
constexpr SettingDescription kSettings[] = {
    {.name = "Sustain",
     .value = SettingOf(&InstrumentEnvelope::sustainMode),
     .defaultValue = kNoSustain,
     .choices = kSustainModes,
     .help = "Hold the envelope at its sustain point while the key is down, then go on with\n"
             "the envelope or with the release; or play it through without a sustain."},
    // A reset empties the envelope and leaves the length its points had.
    {.name = "Sample Length",
     .keptOnReset = true,
     .storedOnly = true,
     .help = "Envelope sample length in milliseconds.\n"
             "10 msec means 100 envelope samples per second\n"
             "which is sufficient in most of the time.",
     .decimal = DecimalOf(&InstrumentEnvelope::sampleLength),
     .decimalDefault = InstrumentEnvelope::kDefaultSampleLength,
     .ranges = kSampleLengths},
};

const ProcessorLayout InstrumentEnvelope::kLayout = {
    .tag = InstrumentEnvelope::kTag,
    .version = InstrumentEnvelope::kVersion,
    .parameters = kParameters,
    .settings = kSettings,
    .description = "Use an envelope sampled from real physical instruments."};

InstrumentEnvelope::InstrumentEnvelope() : PartialProcessor(kLayout) {
    // Also installs the velocity controller, so a new envelope and a reset one start alike.
    ResetToDefaults();
}

void InstrumentEnvelope::InstallDefaultAttackLevelController() {
    InstallVelocityAttackLevel(attackLevel, attackLevel.max);
}

void InstrumentEnvelope::ResetToDefaults() {
    // The table gives the sustain its default.
    PartialProcessor::ResetToDefaults();
    // Without points GetEnvelopeLevel finds no sample to play and, with no sustain, goes directly
    // into the release from level 0.
    samples.SetCount(0);
    InstallDefaultAttackLevelController();
}

void InstrumentEnvelope::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    // At least one record is kept even for a count of 0, because VoiceRecord clamps into the array
    // and needs something to return.
    const int32_t n = std::max(count, 1);
    voiceRecords.AllocateInitialized(n);
    voiceRecords.SetCount(n);
}

// An index out of range gets the nearest record: with 4 records, voice 7 gives record 3. The array
// must not be empty, which Process and GetEnvelopeLevel check before they call this.
InstrumentEnvelopeVoice& InstrumentEnvelope::VoiceRecord(int32_t voice) {
    return voiceRecords[std::clamp(voice, 0, voiceRecords.Count() - 1)];
}

void InstrumentEnvelope::ResetVoice(int32_t voice) {
    // Unlike VoiceRecord, this ignores an index out of range, so that a wrong index does not reset
    // another voice's record.
    if (voice >= 0 && voice < voiceRecords.Count()) {
        InstrumentEnvelopeVoice& record = voiceRecords[voice];
        record.active = false;
        record.releasing = false;
        record.holding = false;
        record.releasedInSustain = false;
        // The next StartRelease then sets the generator up again instead of continuing with the
        // last note's release.
        record.needsSetup = true;
        record.generatorTime = 0;
        record.generatorValue = 0.0;
        record.sustainIndex = 0;
    }
    PartialProcessor::ResetVoice(voice);
}

void InstrumentEnvelope::Process(const VoiceContext& context, int32_t voice, uint64_t time,
                                 uint64_t, PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (voiceRecords.Count() <= 0 || voiceStates.Count() <= 0) return;
    // The level is taken even when there is no input list, so that note events are consumed and a
    // release still runs to its end.
    const float level = GetEnvelopeLevel(context, voice, time);
    // This must follow GetEnvelopeLevel, which may start a note and so change the record's note.
    const float gain = level * attackLevel.GetCurrentValue(&context, VoiceRecord(voice).note);
    if (in == nullptr) return;
    for (Partials* set : in->sets) {
        if (set != nullptr) ScaleAmplitudes(*set, gain);
    }
}

// Interpolates between the two points around the position: with 0.4 at point 2 and 0.8 at point 3,
// position 2.25 gives 0.5. Positions before the first point give the first value, those from the
// last point on give the last. There must be at least one point.
float InstrumentEnvelope::SampleAt(float position) const {
    const int32_t n = samples.Count();
    const float w = std::floor(position);
    const int32_t i = Truncate(w);
    if (i < 0) return samples[0];
    if (i >= n - 1) return samples[n - 1];
    return samples[i] + (samples[i + 1] - samples[i]) * (position - w);
}

void InstrumentEnvelope::StartNote(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state) {
    // A length read from a file may be 0 or NaN; the envelope plays at a defined rate.
    float length = sampleLength.load();
    // The same limits as the setting's own range, so a stored 0 plays as 4 ms and can't cause a
    // division by zero.
    const DecimalRange& range = kSampleLengths[0];
    length = std::isnan(length) ? kDefaultSampleLength : std::clamp(length, range.min, range.max);
    record.active = true;
    record.releasing = false;
    record.holding = false;
    record.releasedInSustain = false;
    // The sustain position in ms becomes a point index: 250 ms with points of 10 ms gives 25. It
    // is fixed here for the whole note.
    record.sustainIndex = Truncate(sustainPosition / length);
    record.holdStart = 0;
    record.level = 0.0f;
    // Counted from the event's own time, not from the block that noticed it, so the position does
    // not depend on where blocks begin.
    record.startTime = state.noteOnTime;
    record.needsSetup = true;
    // Points per second, 100 for a length of 10 ms. This is a member of the processor and not of
    // the voice, so each started note sets it for all voices.
    envelopeRate = 1000.0f / length;
    record.note = state.noteOnNote;
    // Consumes the note-on; left pending, it would restart the envelope at the next block.
    state.noteOnNote = kNoNote;
    // A note-off older than this note-on belongs to the previous note and is dropped. One at the
    // same time or later stays pending and releases this note.
    if (state.noteOffTime < state.noteOnTime) state.noteOffNote = kNoNote;
}

// Either lets the envelope run on past its sustain point or starts the release, depending on the
// sustain mode.
void InstrumentEnvelope::NoteReleased(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state,
                                      const VoiceContext& context, uint64_t time) {
    if (sustainMode.load() == kSustainContinueEnvelope) {
        // In this mode the note-off stays pending until EndVoice, so this is reached again at each
        // block. The flag lets the start time move only once.
        if (!record.releasedInSustain) {
            // The time spent holding moves the rest of the envelope later.
            if (record.holding && record.holdStart != 0)
                record.startTime += time - record.holdStart;
            // GetEnvelopeLevel then skips its frozen branch and reads the points again within the
            // same call. If the hold began at 48000 and ends at 96000, the start has moved by
            // 48000 samples and playing resumes at the held position.
            record.holding = false;
            record.releasedInSustain = true;
        }
        state.noteOnNote = kNoNote;
        return;
    }
    StartRelease(record, state, context, time);
}

// May be called repeatedly for one note, since a pending note-off leads here at each block. The
// setup runs once per note, and the generator gets its note-off only while it is not yet
// releasing.
void InstrumentEnvelope::StartRelease(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state,
                                      const VoiceContext& context, uint64_t time) {
    ADSRGenerator& generator = record.generator;
    if (record.needsSetup) {
        const double rate = context.Rate();
        uint8_t note = state.noteOnNote != kNoNote    ? state.noteOnNote
                       : state.noteOffNote != kNoNote ? state.noteOffNote
                                                      : 0;
        const float shape = releaseShape.GetCurrentValue(&context, note);
        generator.SetAttackTargetRatio(kAttackRatio);
        generator.SetDecayTargetRatio(kDecayRatio);
        // The ratio falls by powers of ten as the shape rises: shape 0 gives 10, the default 80
        // gives about 0.00016 and 100 gives 0.00001.
        generator.SetReleaseTargetRatio(static_cast<double>(std::pow(10.0f, 1.0f - 0.06f * shape)));
        generator.SetAttackTime(rate * 10.0 * 0.001);
        generator.SetDecayTime(rate * 10.0 * 0.001);
        // Milliseconds become samples, as the generator is stepped once per sample: 100 ms at a
        // rate of 48000 is 4800 steps.
        generator.SetReleaseTime(releaseTime.GetCurrentValue(&context, note) * rate * 0.001);
        // Sustain level and output both take the level reached so far, so the release begins there
        // without a jump. The generator is put straight into its sustain stage and never plays an
        // attack of its own.
        generator.SetSustainLevel(record.level);
        record.generatorTime = time;
        generator.SetStage(ADSRGenerator::kSustain);
        generator.SetOutput(record.level);
        record.generatorValue = record.level;
        record.needsSetup = false;
    }
    const int32_t stage = generator.GetStage();
    if (stage == ADSRGenerator::kAttack || stage == ADSRGenerator::kDecay ||
        stage == ADSRGenerator::kSustain) {
        generator.NoteOff();
        record.releasing = true;
        state.noteOnNote = kNoNote;
    }
}

// Clearing active makes later calls return 0 until another note starts, and consuming the note-off
// keeps it from reaching that note.
void InstrumentEnvelope::EndVoice(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state) {
    record.active = false;
    record.releasing = false;
    state.noteOffNote = kNoNote;
    state.finished = 1;
}

// Steps the generator once for each sample between the last evaluated time and this one, then
// returns the value at the block's start. With blocks of 64 samples that is 64 steps per call.
float InstrumentEnvelope::Release(InstrumentEnvelopeVoice& record, ProcessorVoiceState& state,
                                  uint64_t time) {
    ADSRGenerator& generator = record.generator;
    if (generator.GetStage() == ADSRGenerator::kIdle) {
        EndVoice(record, state);
        return 0.0f;
    }
    // True in the block where the release starts and when the same time is asked for twice; the
    // generator must not advance then.
    if (time == record.generatorTime) {
        record.level = static_cast<float>(record.generatorValue);
        return record.level;
    }
    // The generator can't run backwards, so an earlier time gives silence and leaves its state
    // alone.
    if (time < record.generatorTime) return 0.0f;
    for (uint64_t t = record.generatorTime; t < time; ++t) {
        record.generatorValue = generator.Step();
        // Stops at the end of the release, however long the gap to the block's time is.
        if (generator.GetStage() == ADSRGenerator::kIdle) break;
    }
    record.generatorTime = time;
    if (generator.GetStage() == ADSRGenerator::kIdle) {
        EndVoice(record, state);
        return 0.0f;
    }
    record.level = static_cast<float>(record.generatorValue);
    return record.level;
}

// Events are handled first, so a note that starts or ends in this block already shapes the
// returned level. Calls should come with times that don't decrease, since the voice's state moves
// forward with them.
float InstrumentEnvelope::GetEnvelopeLevel(const VoiceContext& context, int32_t voice,
                                           uint64_t time) {
    if (voiceRecords.Count() <= 0 || voiceStates.Count() <= 0) return 0.0f;
    InstrumentEnvelopeVoice& record = VoiceRecord(voice);
    ProcessorVoiceState& state = voiceStates[std::clamp(voice, 0, voiceStates.Count() - 1)];

    const bool onDue = Due(state.noteOnNote, state.noteOnTime, time);
    const bool offDue = Due(state.noteOffNote, state.noteOffTime, time);
    if (onDue && offDue && state.noteOnTime <= state.noteOffTime && !record.active) {
        // Pressed and released before the voice's first block: nothing sounds, and
        // nothing would ever end the voice, so it ends now.
        state.noteOnNote = kNoNote;
        EndVoice(record, state);
        return 0.0f;
    }
    // The later of two due events decides. With a note-off at 1000 and a note-on at 1200 the new
    // note starts, and StartNote discards the old note-off.
    if (onDue && (!offDue || state.noteOnTime > state.noteOffTime)) {
        StartNote(record, state);
    } else if (offDue && record.active) {
        NoteReleased(record, state, context, time);
    }

    if (!record.active) return 0.0f;
    // Must be tested before holding: a release that starts from the sustain point leaves holding
    // set, and the voice would otherwise stay frozen.
    if (record.releasing) return Release(record, state, time);
    if (record.holding) return record.level;

    const float rate = context.Rate();
    const float elapsed =
        time >= record.startTime ? static_cast<float>(time - record.startTime) : -1.0f;
    // With 100 points per second, 4800 samples at a rate of 48000 give position 10. A time before
    // the start gives a tiny negative position, which truncates to 0 and reads the first point.
    const float position = rate > 0.0f ? elapsed * (1.0f / rate) * envelopeRate : 0.0f;
    const int32_t whole = Truncate(position);
    const int32_t mode = sustainMode.load();
    // The hold freezes the level of the block before the sustain point was reached, as no new
    // sample is read here. Once the key was released in "continue with envelope" mode the point is
    // passed without stopping.
    if (!record.releasedInSustain &&
        (mode == kSustainContinueEnvelope || mode == kSustainContinueRelease) &&
        whole >= record.sustainIndex) {
        record.holding = true;
        record.holdStart = time;
        return record.level;
    }
    if (whole >= 0 && whole < samples.Count()) {
        record.level = SampleAt(position);
        return record.level;
    }
    // The points have run out, so the voice releases even while the key is down. The generator is
    // set up at this very time, so this block still returns the last level.
    record.releasing = true;
    StartRelease(record, state, context, time);
    return Release(record, state, time);
}

// Reads the same fields in the same order with and without apply, so that the dry run meets every
// failure before a member is written.
bool InstrumentEnvelope::ReadBody(PBuffer& buffer, int32_t version, bool apply) {
    int32_t count = 0;
    buffer.ReadInt32(count);
    if (apply) {
        ReadParameters(buffer, kParameterCount);
    } else {
        for (const ParameterDescription& entry : kParameters) {
            // A scratch parameter built from the same description moves the buffer on as the real
            // one would, leaving the real one untouched.
            MIDIParameter scratch(entry);
            if (scratch.Unflatten(buffer) != 0) return false;
        }
    }
    // Version 1 has no sustain fields; mode and positions then keep their present values.
    if (version >= 2) {
        DataItem mode(sustainMode.load());
        const int32_t read = mode.Unflatten(buffer);
        // A record in the older layout has been read as well and is no failure.
        if (read != 0 && read != DataItem::kOlderLayout) return false;
        if (apply) sustainMode.store(mode.AsInt32());
        float sustain = 0.0f;
        float end = 0.0f;
        buffer.ReadFloat(sustain);
        buffer.ReadFloat(end);
        if (apply) {
            sustainPosition = sustain;
            endPosition = end;
        }
    }
    DataItem length(sampleLength.load());
    const int32_t lengthRead = length.Unflatten(buffer);
    if (lengthRead != 0 && lengthRead != DataItem::kOlderLayout) return false;
    int32_t n = 0;
    buffer.ReadInt32(n);
    // The count must fit in what the chunk still holds.
    if (n < 0 || n > buffer.Remaining() / static_cast<int32_t>(sizeof(float))) return false;
    // The points themselves need no trial read, because the count was just checked against the
    // bytes left.
    if (!apply) return true;
    sampleLength.store(length.AsFloat());
    samples.AllocateZeroed(n);
    samples.SetCount(n);
    for (int32_t i = 0; i < n; ++i) buffer.ReadFloat(samples[i]);
    return true;
}

// The order of fields here must match ReadBody. The current version is written, so the sustain
// fields are always included.
void InstrumentEnvelope::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    buffer.WriteInt32(kParameterCount);
    WriteParameters(buffer);
    DataItem(sustainMode.load()).Flatten(buffer);
    buffer.WriteFloat(sustainPosition);
    buffer.WriteFloat(endPosition);
    DataItem(sampleLength.load()).Flatten(buffer);
    buffer.WriteInt32(samples.Count());
    for (float s : samples) buffer.WriteFloat(s);
}

int32_t InstrumentEnvelope::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || version < 1 || version > 2) return -1;
    // A dry run first, so that a chunk that does not hold leaves everything as it was.
    const int32_t start = buffer.position;
    if (!ReadBody(buffer, version, false)) return -1;
    // Back to just after the header, where the dry run began.
    buffer.position = start;
    ReadBody(buffer, version, true);
    return 0;
}
