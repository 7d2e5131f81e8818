/*
 * Computes one modulation factor per voice and block from a low-frequency oscillator and hands it
 * to a virtual Scale, which applies it to amplitudes for tremolo or to frequencies for vibrato. In
 * the note-triggered modes each voice has its own phase, advanced by the block length and cleared
 * by the matching note event. In free-running mode all voices share one phase that follows the
 * time passed to Process. SetVoiceCount allocates the voice phases, and a rate of 0 bypasses the
 * oscillator so that depth sets the factor directly.
 */
#include "engine/processors/modulation/ControllerLFO.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/shared/LFOShapeChoices.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/LFOShape.h"
#include "synth/dsp/LFOShapeNames.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

namespace {

constexpr const char* kTremoloText =
    "Tremolo effect controlled by MIDI CC or automation.\n\n"
    "Note: when the rate is 0.0, you can use an automated parameter\n"
    "for the tremolo LFO. In this case the 'Trigger' setting\n"
    "is ignored, the automation trigger setting will be used.";
constexpr const char* kVibratoText =
    "Vibrato effect controlled by MIDI CC or automation.\n\n"
    "Note: when the rate is 0.0, you can use an automated parameter\n"
    "for the vibrato LFO. In this case the 'Trigger' setting\n"
    "is ignored, the automation trigger setting will be used.";

// clang-format off
constexpr ParameterDescription kTremoloParameters[] = {
    {.name = "Tremolo Rate", .format = "%.3f", .unit = "Hz",
     .min = 0.0f, .max = 20.0f, .step = 0.001f, .coarseStep = 1.0f, .defaultValue = 4.0f,
     .help = "Tremolo rate in Hz", .storedIndex = 0,
     .randomLow = 0.1f, .randomHigh = 5.0f, .mutateId = 1},
    {.name = "Tremolo Depth", .format = "%.3f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.1f,
     .help = "Tremolo depth in percent", .storedIndex = 1,
     .randomLow = 1.0f, .randomHigh = 30.0f, .mutateId = 2},
};
// The random depth is far narrower than for tremolo because it scales frequency: 2 percent on a
// 440 Hz partial is already 8.8 Hz when the waveform reaches 1.
constexpr ParameterDescription kVibratoParameters[] = {
    {.name = "Vibrato Rate", .format = "%.3f", .unit = "Hz",
     .min = 0.0f, .max = 20.0f, .step = 0.001f, .coarseStep = 1.0f, .defaultValue = 4.0f,
     .help = "Vibrato rate in Hz", .storedIndex = 0,
     .randomLow = 0.0f, .randomHigh = 5.0f, .mutateId = 1},
    {.name = "Vibrato Depth", .format = "%.3f", .unit = "%",
     .min = 0.0f, .max = 100.0f, .step = 0.1f, .coarseStep = 1.0f, .defaultValue = 0.1f,
     .help = "Vibrato depth in percent", .storedIndex = 1,
     .randomLow = 0.0f, .randomHigh = 2.0f, .mutateId = 2},
};
// clang-format on

constexpr SettingChoice kTriggerChoices[] = {
    {kLFOFreeRunning, "Free Running"},
    {kLFONoteOn, "Note On"},
    {kLFONoteOff, "Note Off"},
};

// Stored as trigger, then shape.
constexpr SettingDescription kSettings[] = {
    {.name = "Trigger",
     .value = SettingOf(&ControllerLFO::trigger),
     .defaultValue = kLFONoteOn,
     .choices = kTriggerChoices,
     .help = "Decide if each MIDI note restarts the LFO (at note on or at note off)\n"
             "or the sound uses a free running LFO."},
    {.name = "LFO Shape",
     .value = SettingOf(&ControllerLFO::shape),
     .defaultValue = kLFOSine,
     .randomized = true,
     .randomLow = 0,
     .randomHigh = kLFOShapeMenuCount - 1,
     .mutateId = 3,
     .choices = kLFOShapeChoices,
     .label = "LFO Waveform",
     .help = "Select LFO waveform"},
};

// Keeps the fractional part, rounding down and not towards zero, so that negative phases wrap
// upwards: 1.25 gives 0.25 and -0.25 gives 0.75. The free-running step can be negative and relies
// on this.
float Wrap(float phase) {
    return phase - std::floor(phase);
}

}  // namespace

ControllerLFO::~ControllerLFO() {
    FreeVoices();
}

// The alignment has to match the one used in SetVoiceCount, as aligned storage must be released
// with the same alignment. A null pointer is fine here, so this can run before any allocation.
void ControllerLFO::FreeVoices() {
    ::operator delete[](phases_, std::align_val_t(32));
    phases_ = nullptr;
}

// Null until storage exists, so callers test the result. A voice out of range is clamped to the
// nearest slot.
float* ControllerLFO::Phase(int32_t voice) {
    if (phases_ == nullptr || phaseCount_ <= 0) return nullptr;
    return &phases_[std::clamp(voice, 0, phaseCount_ - 1)];
}

// Unlike Phase, this does not clamp: a voice out of range reads as 0 and not as its neighbour's
// phase.
float ControllerLFO::VoicePhase(int32_t voice) const {
    if (phases_ == nullptr || voice < 0 || voice >= phaseCount_) return 0.0f;
    return phases_[voice];
}

void ControllerLFO::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    int32_t n = std::max(count, 1);
    // When the storage is kept, the running phases survive the call; when it is replaced, every
    // voice starts again at phase 0.
    if (NeedsNewVoiceStorage(n, phaseCapacity_)) {
        FreeVoices();
        phases_ = static_cast<float*>(
            ::operator new[](sizeof(float) * static_cast<size_t>(n), std::align_val_t(32)));
        // The allocation is raw memory, so the phases have no value until they are filled.
        std::fill(phases_, phases_ + n, 0.0f);
        phaseCapacity_ = n;
    }
    // Bounded by the capacity, so that the clamp in Phase cannot reach past the allocated slots.
    phaseCount_ = std::min(n, phaseCapacity_);
}

// Clears the phase whatever the trigger mode is, unlike the note events below.
void ControllerLFO::ResetVoice(int32_t voice) {
    if (float* p = Phase(voice)) *p = 0.0f;
    PartialProcessor::ResetVoice(voice);
}

void ControllerLFO::NoteOn(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                           float velocity, int32_t legato) {
    PartialProcessor::NoteOn(context, voice, time, note, velocity, legato);
    // Legato is only passed on to the base class, so a legato note restarts the phase as well.
    if (trigger.load() == kLFONoteOn) {
        if (float* p = Phase(voice)) *p = 0.0f;
    }
}

void ControllerLFO::NoteOff(const VoiceContext& context, int32_t voice, uint64_t time, int32_t note,
                            float velocity) {
    PartialProcessor::NoteOff(context, voice, time, note, velocity);
    // In this mode the phase restarts at the release, which is also where Process begins to apply
    // the effect.
    if (trigger.load() == kLFONoteOff) {
        if (float* p = Phase(voice)) *p = 0.0f;
    }
}

void ControllerLFO::Process(const VoiceContext& context, int32_t voice, uint64_t time,
                            uint64_t frames, PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr || voiceStates.Count() <= 0) return;
    const ProcessorVoiceState& state = voiceStates[std::clamp(voice, 0, voiceStates.Count() - 1)];
    const int32_t mode = trigger.load();
    // Until the voice has a note and its start time is reached, the partials pass through
    // unchanged.
    if (mode == kLFONoteOn &&
        (state.noteOnNote == ProcessorVoiceState::kNoNote || time < state.noteOnTime)) {
        return;
    }
    // Likewise for the release: while the key is still held, the effect stays out.
    if (mode == kLFONoteOff &&
        (state.noteOffNote == ProcessorVoiceState::kNoNote || time < state.noteOffTime)) {
        return;
    }
    constexpr auto kRelaxed = std::memory_order_relaxed;
    // The first free-running block anchors the shared clock at its own time, so the elapsed time
    // below is 0 and the oscillator starts at phase 0.
    if (mode == kLFOFreeRunning && !freeStarted_.load(kRelaxed)) {
        freeStarted_.store(true, kRelaxed);
        freePhase_.store(0.0f, kRelaxed);
        freeTime_.store(time, kRelaxed);
    }
    const uint8_t key = VoiceKey(context);
    const float r = rate.GetCurrentValue(&context, key);
    // Depth is stored in percent: 30 becomes 0.3.
    const float d = depth.GetCurrentValue(&context, key) / 100.0f;
    const float sampleRate = context.Rate();
    // The rate is a divisor in both phase steps, so without a valid one the block is left
    // unchanged.
    if (sampleRate <= 0.0f) return;
    float factor = 1.0f;
    if (r > 0.0f) {
        float phase = 0.0f;
        if (mode == kLFONoteOn || mode == kLFONoteOff) {
            // The phase moves before it is read: at 4 Hz, 480 frames and 48000 Hz the step is
            // 0.04, so the first block after a trigger uses 0.04 and not 0.
            float* p = Phase(voice);
            if (p == nullptr) return;
            *p = Wrap(*p + r * static_cast<float>(frames) / sampleRate);
            phase = *p;
        } else if (mode == kLFOFreeRunning) {
            const uint64_t last = freeTime_.load(kRelaxed);
            // Only the first voice processed at a given time advances the shared phase; the others
            // find the time unchanged and read the same phase, so the speed does not depend on the
            // number of voices.
            if (time != last) {
                // Time may run backwards when a sound is restarted; the step is signed.
                const double elapsed = static_cast<double>(time) - static_cast<double>(last);
                // At 4 Hz and 48000 Hz, a jump back by 1200 samples is a step of -0.1, which takes
                // phase 0.05 to 0.95.
                freePhase_.store(
                    Wrap(freePhase_.load(kRelaxed) + static_cast<float>(r * elapsed / sampleRate)),
                    kRelaxed);
                freeTime_.store(time, kRelaxed);
            }
            phase = freePhase_.load(kRelaxed);
        } else {
            // A trigger value outside the three known modes leaves the partials unchanged.
            return;
        }
        // The factor swings around 1: a waveform value of 0.5 at 30 percent depth gives 1.15.
        factor = 1.0f + LFOValue(shape.load(), phase) * d;
    } else {
        // Here 50 percent is neutral: 0 gives factor 0, 50 gives 1 and 100 gives 2, an octave up
        // for vibrato. The phases stand still meanwhile, and since freeTime_ is not updated
        // either, the next free-running step covers the whole pause.
        factor = 2.0f * d;
    }
    for (Partials* set : in->sets) {
        if (set != nullptr) Scale(*set, factor, context.Rate());
    }
}

const ProcessorLayout TremoloCC::kLayout = {.tag = kTag,
                                            .version = kVersion,
                                            .parameters = kTremoloParameters,
                                            .settings = kSettings,
                                            .description = kTremoloText};

// Amplitudes do not depend on the sample rate, so that argument is ignored.
void TremoloCC::Scale(Partials& set, float factor, float) {
    ScaleAmplitudes(set, factor);
}

const ProcessorLayout VibratoCC::kLayout = {.tag = kTag,
                                            .version = kVersion,
                                            .parameters = kVibratoParameters,
                                            .settings = kSettings,
                                            .description = kVibratoText};

// The base class randomises first, then the shape is forced back to a sine; in the other order the
// base could overwrite it. Rate and depth keep their random values.
bool VibratoCC::Randomize() {
    PartialProcessor::Randomize();
    shape.store(kLFOSine);
    return true;
}

void VibratoCC::Scale(Partials& set, float factor, float sampleRate) {
    // A factor of exactly 1 changes nothing, so both passes over the set are skipped.
    if (factor == 1.0f) return;
    ScaleTargetFrequencies(set, factor);
    // A note that starts under the vibrato takes its frequencies without a glide: its
    // increments must follow (a vibrato at rate 0, a fixed factor, was never heard).
    UpdateIncrements(set, sampleRate);
}
