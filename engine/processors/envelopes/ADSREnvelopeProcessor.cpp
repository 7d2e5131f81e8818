/*
 * Turns note events into one gain per voice and block, and draws the same envelope as a curve for
 * the editor. NoteOn and ResetVoice only leave marks in the voice's record; EvaluateEnvelope,
 * called from Process, compares them with the note times in voiceStates, changes the generator's
 * stage and steps it from lastTime to the asked time. The times asked for one voice therefore have
 * to rise from call to call. SetUpGenerator turns parameters into generator settings for both
 * uses, while FillCurve runs a generator of its own and touches no voice. FlattenSpecific and
 * UnflattenSpecific must agree on the order of their fields.
 */
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/attributes/DataItem.h"
#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"
#include "base/system/Random.h"
#include "engine/graph/ParameterMutation.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/envelopes/VelocityAttackLevel.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kDescription =
    "This is a traditional parametric envelope that defines the attack, decay\n"
    "and release of the sound. You can assign a MIDI CC to any parameters\n"
    "which modifies or replaces the time, shape or level of the envelope.";

// In the order of the members; Attack Level and Hold Time came later and are stored last.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Attack Time", .format = "%.AMf", .unit = "ms",
     .min = 0.0f, .max = 10000.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 10.0f,
     .help = "Envelope attack time in milliseconds",
     .storedIndex = 0, .mutateId = 1},
    {.name = "Attack Shape", .format = "%.0f",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 25.0f,
     .help = "Envelope attack shape",
     .storedIndex = 1, .mutateId = 2},
    {.name = "Decay Time", .format = "%.AMf", .unit = "ms",
     .min = 0.0f, .max = 10000.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 20.0f,
     .help = "Envelope decay time",
     .storedIndex = 2, .mutateId = 4},
    {.name = "Decay Shape", .format = "%.0f",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 80.0f,
     .help = "Envelope decay shape",
     .storedIndex = 3, .mutateId = 5},
    {.name = "Sustain Level", .format = "%.3p",
     .min = 0.0f, .max = 1.0f, .step = 0.001f, .coarseStep = 0.01f, .defaultValue = 0.8f,
     .help = "Envelope sustain level",
     .storedIndex = 4, .mutateId = 6},
    {.name = "Release Time", .format = "%.AMf", .unit = "ms",
     .min = 0.0f, .max = 10000.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 100.0f,
     .help = "Envelope release time",
     .storedIndex = 5, .mutateId = 7},
    {.name = "Release Shape", .format = "%.0f",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 80.0f,
     .help = "Envelope release shape",
     .storedIndex = 6, .mutateId = 8},
    {.name = "Attack Level", .format = "%.3p", .unit = "%",
     .min = 0.0f, .max = 1.0f, .step = 0.001f, .coarseStep = 0.01f, .defaultValue = 1.0f,
     .help = "Envelope attack level\nUsually this should depend on Note On velocity",
     .storedIndex = 7, .storedFromCount = 9, .mutateId = 3},
    {.name = "Hold Time", .format = "%.AMf", .unit = "ms",
     .min = 0.0f, .max = 10000.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.0f,
     .help = "Envelope hold time, after attack",
     .storedIndex = 8, .storedFromCount = 9, .storedOnly = true},
};
// clang-format on

static_assert(std::size(kParameters) == ADSREnvelopeProcessor::kParameterCount);

// Target ratio of a segment shape: 0 nearly straight (10), 100 strongly curved (1e-5).
double ShapeRatio(float shape) {
    // The exponent falls in a straight line from 1 to -5: the default attack shape 25 gives
    // 10^-0.5, about 0.32, and the default decay shape 80 gives 10^-3.8, about 0.00016.
    return static_cast<double>(std::pow(10.0f, 1.0f - 0.06f * shape));
}

// The stages a release can start from. Release and idle are left out, because a past note-off
// stays in the voice state and is seen again by each later evaluation; it must not start the
// release over.
bool IsRunning(int32_t stage) {
    return stage == ADSRGenerator::kAttack || stage == ADSRGenerator::kDecay ||
           stage == ADSRGenerator::kSustain;
}

// Steps a generator once per sample for n samples.
void StepGenerator(ADSRGenerator& generator, uint64_t n) {
    // The cost grows with n, so EvaluateEnvelope caps n at kMaxStepsPerEvaluation before it calls.
    for (uint64_t i = 0; i < n; ++i) generator.Step();
}

// With useBase set, note and context have no influence on the result. Without it a null context is
// allowed, which is how FillCurve reads a note's values.
float Value(MIDIParameter& parameter, uint8_t note, bool useBase, const VoiceContext* context) {
    return useBase ? parameter.GetValue() : parameter.GetCurrentValue(context, note);
}

// The stored values matter, not just the names: the envelope tests startFromZero against 0, and
// the chunk keeps the same number.
constexpr SettingChoice kNoYes[] = {{0, "No"}, {1, "Yes"}};

// The switch's control is the panel's own (beside the envelope's status), from this row.
constexpr SettingDescription kSettings[] = {
    {.name = "Reset To Zero",
     .value = SettingOf(&ADSREnvelopeProcessor::startFromZero),
     .choices = kNoYes,
     .help = "Always start attack from zero."},
};

}  // namespace

const ProcessorLayout ADSREnvelopeProcessor::kLayout = {.tag = kTag,
                                                        .version = kVersion,
                                                        .parameters = kParameters,
                                                        .settings = kSettings,
                                                        .description = kDescription};

// A new processor gets the same state as a reset one, including the attack level's controller,
// which the parameter table does not hold.
ADSREnvelopeProcessor::ADSREnvelopeProcessor() : PartialProcessor(kLayout) {
    voiceRecords.SetGrowStep(128);
    ResetToDefaults();
}

void ADSREnvelopeProcessor::InstallDefaultAttackLevelController() {
    InstallVelocityAttackLevel(attackLevel);
}

// Adds the attack level's controller to what the table can restore.
void ADSREnvelopeProcessor::ResetToDefaults() {
    // The table gives the switch its default.
    PartialProcessor::ResetToDefaults();
    // Comes after the base class's reset, so that the controller is put on a parameter already
    // back at its default.
    InstallDefaultAttackLevelController();
}

// Times become samples: 10 ms at 48000 Hz is 10 * 48 = 480. Stage and output are left to the
// caller, and the attack level is not set here because it scales the generator's output
// afterwards. EvaluateEnvelope calls this at setup and at each start, so a time, shape or sustain
// level changed during a note is heard from the next start on.
void ADSREnvelopeProcessor::SetUpGenerator(ADSRGenerator& generator, uint8_t note, float sampleRate,
                                           bool useBase, const VoiceContext* context) {
    auto value = [&](MIDIParameter& parameter) { return Value(parameter, note, useBase, context); };
    generator.SetAttackTargetRatio(ShapeRatio(value(attackShape)));
    generator.SetDecayTargetRatio(ShapeRatio(value(decayShape)));
    generator.SetReleaseTargetRatio(ShapeRatio(value(releaseShape)));
    double perMs = static_cast<double>(sampleRate) * 0.001;
    generator.SetAttackTime(value(attackTime) * perMs);
    generator.SetDecayTime(value(decayTime) * perMs);
    generator.SetReleaseTime(value(releaseTime) * perMs);
    generator.SetSustainLevel(value(sustainLevel));
}

// With an own level of 0.2 and 0.6 noted from another voice the note begins at 0.6, so pressing a
// sounding key again makes no dip. The caller must have checked the voice index.
double ADSREnvelopeProcessor::TakeOverLevel(int32_t voice, double own) const {
    return std::max({0.0, own, voiceRecords[voice].othersLevel});
}

// Notes the level of the other voices while they still hold it; EvaluateEnvelope uses it later,
// when it starts the attack. It is noted whatever startFromZero says, since the switch is read
// only at that start.
void ADSREnvelopeProcessor::NoteOn(const VoiceContext& context, int32_t voice, uint64_t time,
                                   int32_t note, float velocity, int32_t legato) {
    PartialProcessor::NoteOn(context, voice, time, note, velocity, legato);
    if (voice < 0 || voice >= voiceRecords.Count()) return;
    voiceRecords[voice].othersLevel = OthersLevel(voice, static_cast<uint8_t>(note));
}

// Compares raw generator outputs, before any attack level is applied. The two arrays are sized
// separately, so the loop stops at the shorter one. With no other voice on the note the result is
// 0.
double ADSREnvelopeProcessor::OthersLevel(int32_t voice, uint8_t note) const {
    double level = 0.0;
    int32_t n = std::min(voiceRecords.Count(), voiceStates.Count());
    for (int32_t i = 0; i < n; ++i) {
        if (i == voice) continue;
        const ProcessorVoiceState& state = voiceStates[i];
        if (state.finished != 0 || state.noteOnNote != note) continue;
        level = std::max(level, voiceRecords[i].generator.GetOutput());
    }
    return level;
}

// Works in three steps: set up a fresh record, start or release according to the note times, then
// step the generator up to t. Changes of stage are found by comparing times and not by events, so
// a call must give the right result however many blocks have passed since the note came. An
// unknown or finished voice gives 0.
float ADSREnvelopeProcessor::EvaluateEnvelope(const VoiceContext& context, int32_t voice,
                                              uint64_t t) {
    if (voice < 0 || voice >= voiceRecords.Count() || voiceStates.Count() == 0) return 0.0f;
    ProcessorVoiceState& state = voiceStates[voice];
    ADSREnvelopeVoice& record = voiceRecords[voice];
    ADSRGenerator& generator = record.generator;
    if (state.finished != 0) return 0.0f;

    const uint8_t kNone = ProcessorVoiceState::kNoNote;
    float rate = context.Rate();
    // True for a new record and after ResetVoice. The key falls back from the note-on note to the
    // note-off note and then to 0, so that the parameters can be read even when the voice has no
    // note.
    if (record.needsSetup) {
        uint8_t key = state.noteOnNote != kNone    ? state.noteOnNote
                      : state.noteOffNote != kNone ? state.noteOffNote
                                                   : 0;
        SetUpGenerator(generator, key, rate, false, &context);
        // Counting starts at the note's own sample, not at the block's.
        record.lastTime = state.noteOnNote != kNone ? state.noteOnTime : t;
        // ResetVoice leaves the generator alone, so this is still the level the voice had before
        // the reset. It has to be read before the output is cleared below; the start of the attack
        // then finds it in the generator.
        double previous = generator.GetOutput();
        record.level = 0.0;
        generator.SetStage(ADSRGenerator::kIdle);
        generator.SetOutput(0.0);
        if (startFromZero.load() == 0) {
            double level = TakeOverLevel(voice, previous);
            generator.SetOutput(level);
            record.level = level;
        }
        record.needsSetup = false;
    }

    if (state.noteOnNote != kNone && state.noteOnTime <= t) {
        // Only a note-off later than the note-on belongs to this press. With note-on at 1000 and
        // note-off at 1500 the release starts once t reaches 1500; with note-off at 900 it ended
        // an earlier press, and the note starts instead. Equal times count as a start too.
        bool offDue = state.noteOffNote != kNone && state.noteOffTime <= t;
        if (offDue && state.noteOffTime > state.noteOnTime) {
            // Lets the release begin once; on later calls the stage is already release or idle.
            if (IsRunning(generator.GetStage())) {
                generator.PrepareRelease();
                generator.SetStage(ADSRGenerator::kRelease);
                // A release that comes in the middle of a block the envelope has already
                // gone through (its note-off applied at its frame, after the block's first
                // part) started at its own frame: it has released since.
                if (state.noteOffTime < record.lastTime) {
                    // With lastTime 1024 and a note-off at 960, the release is run for the 64
                    // samples it has missed. A note-off at or after lastTime needs nothing here,
                    // since the stepping at the end then runs the release from lastTime on.
                    StepGenerator(generator, std::min(record.lastTime - state.noteOffTime,
                                                      kMaxStepsPerEvaluation));
                    // Needed when t equals lastTime, because that case returns the stored level
                    // without another step.
                    record.level = generator.GetOutput();
                }
            }
        } else {
            bool start;
            // The legato flag is not asked here: a press that follows a release starts the attack
            // again. Comparing with startedNoteOnTime keeps the same press from starting twice.
            if (offDue) {
                // Released and pressed again.
                start = record.startedNote == kNone || record.startedNoteOnTime < state.noteOnTime;
            } else {
                // A legato note change keeps the envelope running.
                start = record.startedNote == kNone ||
                        (state.noteOnTime > record.startedNoteOnTime && state.legato == 0);
            }
            // In a legato change none of this runs, so startedNote stays the note that began the
            // envelope, and the attack level is still read for that note.
            if (start) {
                SetUpGenerator(generator, state.noteOnNote, rate, false, &context);
                generator.SetStage(ADSRGenerator::kAttack);
                // The final stepping then covers the part of the block after the note: a note at
                // 1000 evaluated at 1024 gets 24 steps.
                record.lastTime = state.noteOnTime;
                record.level = 0.0;
                record.startedNote = state.noteOnNote;
                record.startedNoteOnTime = state.noteOnTime;
                // Here the generator's output is either the level put there by the setup above or,
                // for a voice played again without a reset, the level it is at now.
                if (startFromZero.load() == 0) {
                    double level = TakeOverLevel(voice, generator.GetOutput());
                    generator.SetOutput(level);
                    record.level = level;
                }
            }
        }
    }

    // No attack has been started, or the envelope had already run out; either way the voice has
    // nothing to give and ends.
    if (generator.GetStage() == ADSRGenerator::kIdle) {
        SetVoiceFinished(voice);
        return 0.0f;
    }
    // Asking again for the same time gives the same level and does not advance the envelope. At
    // the very sample of the note this is the level the attack starts from.
    if (t == record.lastTime) {
        return attackLevel.GetCurrentValue(&context, record.startedNote) *
               static_cast<float>(record.level);
    }
    // Also keeps the unsigned difference below from wrapping round: 990 - 1000 would become a huge
    // count.
    if (t < record.lastTime) return 0.0f;
    // After a gap of 20000 samples only 10000 are stepped, yet lastTime moves all the way to t, so
    // the other 10000 are not made up later.
    StepGenerator(generator, std::min(t - record.lastTime, kMaxStepsPerEvaluation));
    record.level = generator.GetOutput();
    record.lastTime = t;
    // The release ran out within these steps. The voice is marked now, so the next call returns at
    // the top.
    if (generator.GetStage() == ADSRGenerator::kIdle) {
        SetVoiceFinished(voice);
        return 0.0f;
    }
    // The attack level is read afresh at each evaluation, so unlike times and shapes it can move
    // during a note: level 0.8 at attack level 0.5 gives 0.4.
    return attackLevel.GetCurrentValue(&context, record.startedNote) *
           static_cast<float>(record.level);
}

// The gain is worked out even without input, because that call also moves the envelope on and ends
// the voice. The sets are scaled in place and the same list is passed on.
void ADSREnvelopeProcessor::Process(const VoiceContext& context, int32_t voice, uint64_t time,
                                    uint64_t, PartialList* in, PartialList** out) {
    float gain = EvaluateEnvelope(context, voice, time);
    if (in != nullptr) {
        for (Partials* set : in->sets) {
            if (set != nullptr) ScaleAmplitudes(*set, gain);
        }
    }
    if (out != nullptr) *out = in;
}

void ADSREnvelopeProcessor::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    // Fresh records when the storage is replaced; kept ones keep their state.
    voiceRecords.AllocateInitialized(count);
    // A negative count leaves no records, and EvaluateEnvelope then returns 0 for every voice.
    voiceRecords.SetCount(std::max(count, 0));
}

// Has to come before the voice's NoteOn, since it clears the othersLevel noted there. The
// generator is left as it is, so that its last output can still be taken over by the next setup.
void ADSREnvelopeProcessor::ResetVoice(int32_t voice) {
    if (voice >= 0 && voice < voiceRecords.Count()) {
        ADSREnvelopeVoice& record = voiceRecords[voice];
        record.needsSetup = true;
        record.lastTime = 0;
        record.level = 0.0;
        record.startedNoteOnTime = 0;
        record.startedNote = ProcessorVoiceState::kNoNote;
        record.othersLevel = 0.0;
    }
    PartialProcessor::ResetVoice(voice);
}

// Moves the times and levels within narrower ranges than the table allows and puts the shapes back
// to their defaults. Hold time is left alone.
bool ADSREnvelopeProcessor::Randomize() {
    // A draw below 0.4 limits the attack to 15 ms, so short attacks come up far more often than
    // one even draw over 1 to 1000 ms would give.
    float longest = RandomUnitFloat(nullptr) >= 0.4f ? 1000.0f : 15.0f;
    attackTime.SetValue(RandomFloatInRange(1.0f, longest));
    attackShape.ResetToDefault();
    attackLevel.SetValue(RandomFloatInRange(0.9f, 1.0f));
    decayTime.SetValue(RandomFloatInRange(1.0f, 1000.0f));
    decayShape.ResetToDefault();
    sustainLevel.SetValue(RandomFloatInRange(0.7f, 1.0f));
    releaseTime.SetValue(RandomFloatInRange(1.0f, 2000.0f));
    releaseShape.ResetToDefault();
    return true;
}

// The row number serves both the table and Parameter(), so the table must keep the order in which
// the header binds its members. Rows with mutateId 0 are passed over.
void ADSREnvelopeProcessor::Mutate(ProcessorMutateOption* option, float amount) {
    for (size_t i = 0; i < std::size(kParameters); ++i) {
        const int32_t id = kParameters[i].mutateId;
        if (id == 0 || !MutateOptionApplies(option, id)) continue;
        MIDIParameter& parameter = *Parameter(static_cast<int32_t>(i));
        if (&parameter != &attackTime && &parameter != &decayTime && &parameter != &releaseTime) {
            MoveByRandom(parameter, amount);
            continue;
        }
        // Times move as if their range ended at one second, and stay from 1 ms to 1 s.
        const float v = parameter.GetValue();
        // With amount 0.5 the reach is 1000 * 0.5 * 0.5 = 250 ms: a time of 100 ms is drawn from
        // -150 to 350 and then held at 1 or more. A time of 5000 ms is drawn from 4750 to 5250 and
        // so ends at 1000.
        const float d = (1000.0f - parameter.min) * amount * 0.5f;
        parameter.SetValue(std::clamp(RandomFloatInRange(v - d, v + d), 1.0f, 1000.0f));
    }
}

// Order of the chunk: tag, version, switch record, three reserved words, parameter count,
// parameters. A change here needs the same change in UnflattenSpecific and a new version.
void ADSREnvelopeProcessor::FlattenSpecific(PBuffer& buffer) {
    buffer.WriteInt32(static_cast<int32_t>(kTag));
    buffer.WriteInt32(kVersion);
    DataItem(startFromZero.load()).Flatten(buffer);
    buffer.WriteInt32(0);
    buffer.WriteInt32(0);
    buffer.WriteInt32(0);
    buffer.WriteInt32(kParameterCount);
    WriteParameters(buffer);
}

// Returns -1 when the tag, version or switch record does not fit, otherwise what ReadParameters
// gives.
int32_t ADSREnvelopeProcessor::UnflattenSpecific(PBuffer& buffer) {
    int32_t version = 0;
    if (!FetchChunkTag(buffer, kTag, version) || (version != 1 && version != 2)) return -1;
    // In a version 1 chunk the parameter count follows the header at once, and the switch keeps
    // its present value.
    if (version == 2) {
        DataItem record(startFromZero.load());
        const int32_t read = record.Unflatten(buffer);
        // The older layout of the record is accepted as a success; other nonzero results end the
        // reading.
        if (read != 0 && read != DataItem::kOlderLayout) return -1;
        startFromZero.store(record.AsInt32());
        int32_t unused = 0;
        for (int32_t i = 0; i < 3; ++i) buffer.ReadInt32(unused);
    }
    if (buffer.Remaining() < 4) return -1;
    int32_t count = 0;
    buffer.ReadInt32(count);
    // The count comes from the chunk and not from kParameterCount, so ReadParameters is told how
    // many values were stored.
    return ReadParameters(buffer, count);
}

// Steps the generator through attack and decay, repeats the last value for the sustain, then steps
// the release. The curve gets one value per sample at sampleRate, so a lower rate gives a shorter
// array.
void ADSREnvelopeProcessor::FillCurve(TArray<float>& curve, int32_t sustainSamples,
                                      int32_t indices[3], float sampleRate, bool useBase,
                                      uint8_t note, float minimumStageMs) {
    ADSRGenerator generator;
    SetUpGenerator(generator, note, sampleRate, useBase, nullptr);
    // Replaces the times set just above, so it has to come after SetUpGenerator. With a minimum of
    // 5 ms at 48000 Hz, an attack of 1 ms takes 240 samples instead of 48.
    if (minimumStageMs > 0) {
        const double perMs = static_cast<double>(sampleRate) * 0.001;
        auto time = [&](MIDIParameter& parameter) {
            return std::max(Value(parameter, note, useBase, nullptr), minimumStageMs) * perMs;
        };
        generator.SetAttackTime(time(attackTime));
        generator.SetDecayTime(time(decayTime));
        generator.SetReleaseTime(time(releaseTime));
    }
    float scale = useBase ? 1.0f : attackLevel.GetCurrentValue(note);
    // Each stage ends within its time; settings that never converge (not-a-number levels)
    // must not hang the editor.
    const int64_t limit =
        4 * static_cast<int64_t>(10000.0 * std::max(sampleRate, 1.0f) * 0.001) + 16;

    curve.SetCount(0);
    curve.SetGrowStep(4000);
    curve.AddItem(0.0f);
    // Stays -1 if the loop stops before the attack has ended.
    indices[0] = -1;
    generator.SetStage(ADSRGenerator::kAttack);
    // Attack and decay share this loop, so it may take twice the limit of one stage. At 48000 Hz
    // the limit is 4 * 480000 + 16 = 1920016 steps.
    for (int64_t i = 0; i < 2 * limit && generator.GetStage() != ADSRGenerator::kSustain &&
                        generator.GetStage() != ADSRGenerator::kIdle;
         ++i) {
        // Read before the step, because the step itself may move the generator on to the decay.
        bool inAttack = generator.GetStage() == ADSRGenerator::kAttack;
        curve.AddItem(static_cast<float>(generator.Step()) * scale);
        if (inAttack && generator.GetStage() != ADSRGenerator::kAttack) {
            // Taken after the value was added, so it is the index of the first value after the
            // attack.
            indices[0] = curve.Count();
        }
    }
    indices[1] = curve.Count() - 1;
    // Already scaled, so the copies need no further factor. With sustainSamples 0 the sustain and
    // the release start at the same index.
    float last = curve[curve.Count() - 1];
    for (int32_t i = 0; i < sustainSamples; ++i) curve.AddItem(last);
    indices[2] = curve.Count() - 1;
    if (generator.GetStage() != ADSRGenerator::kIdle) {
        generator.PrepareRelease();
        generator.SetStage(ADSRGenerator::kRelease);
        for (int64_t i = 0; i < limit && generator.GetStage() != ADSRGenerator::kIdle; ++i) {
            curve.AddItem(static_cast<float>(generator.Step()) * scale);
        }
    }
}

void ADSREnvelopeProcessor::RenderCurve(TArray<float>& curve, int32_t sustainSamples,
                                        int32_t indices[3], float sampleRate,
                                        float minimumStageMs) {
    // Note 60 only fills the argument: base values do not depend on a note.
    FillCurve(curve, sustainSamples, indices, sampleRate, true, 60, minimumStageMs);
}

void ADSREnvelopeProcessor::RenderCurveForNote(TArray<float>& curve, int32_t sustainSamples,
                                               uint8_t note, int32_t indices[3], float sampleRate,
                                               float minimumStageMs) {
    FillCurve(curve, sustainSamples, indices, sampleRate, false, note, minimumStageMs);
}

// The five setters below write the base value straight into the parameter. A running note keeps
// its generator settings until its next start; a curve shows the new value when it is next drawn.
float ADSREnvelopeProcessor::SetAttackTime(float ms) {
    attackTime.value.store(ms);
    return ms;
}

float ADSREnvelopeProcessor::SetDecayTime(float ms) {
    decayTime.value.store(ms);
    return ms;
}

float ADSREnvelopeProcessor::SetReleaseTime(float ms) {
    releaseTime.value.store(ms);
    return ms;
}

float ADSREnvelopeProcessor::SetSustainLevel(float level) {
    sustainLevel.value.store(level);
    return level;
}

float ADSREnvelopeProcessor::SetAttackShape(float shape) {
    attackShape.value.store(shape);
    return shape;
}
