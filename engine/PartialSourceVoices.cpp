/*
 * Works out the frequency a voice sounds at and fills the voice's partials from a source set. The
 * sound supplies glide and tuning; equal temperament stands in when there is no sound.
 */
#include "engine/PartialSourceVoices.h"

#include <cmath>

#include "engine/MIDIControllerNames.h"
#include "engine/MIDIInputState.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"

bool SoundIsGliding(const Sound* sound) {
    // A glide counts in the two mono modes only, whatever IsGliding reports in another mode.
    return sound != nullptr &&
           (sound->playMode == kPlayModeMono || sound->playMode == kPlayModeMonoLegato) &&
           sound->IsGliding();
}

float VoiceNoteFrequency(const Sound* sound, int32_t note) {
    if (sound != nullptr) return sound->GetNoteFrequency(note);
    // Note 69 gives 440 Hz, 81 gives 880 and 57 gives 220.
    return 440.0f * std::exp2((static_cast<float>(note) - 69.0f) / 12.0f);
}

float BentVoiceFrequency(Sound& sound, int32_t voice, int32_t note, uint64_t time, float bend) {
    const float range = static_cast<float>(sound.pitchBendRange);
    const float k = static_cast<float>(note);
    SoundManager* manager = sound.GetSoundManager();
    MIDIInputState* input = manager != nullptr ? manager->GetMIDIInputState() : nullptr;
    const int32_t channel = sound.GetVoiceChannel(voice);

    float e;
    float f;
    if (SoundIsGliding(&sound)) {
        e = sound.GetGlideFrequency(time);
        f = e * std::exp2((bend >= 0.0f ? range : -range) / 12.0f);
    } else if (channel > 0 && input != nullptr) {
        // Per-note bend: the note's own channel moves it over 48 semitones; the bend it
        // arrives with also holds that channel's share, which must not count twice.
        float own = PitchBendToBipolar(input->Channel(channel).pitchBend.load());
        // With own at 0.25, note 60 moves 12 semitones to 72; an arriving bend of 0.75 leaves 0.5
        // for the range below.
        float bent = k + 48.0f * own;
        bend -= own;
        e = sound.GetFractionalNoteFrequency(bent);
        f = sound.GetFractionalNoteFrequency(bend >= 0.0f ? bent + range : bent - range);
    } else {
        e = sound.GetFractionalNoteFrequency(k);
        f = sound.GetFractionalNoteFrequency(bend >= 0.0f ? k + range : k - range);
    }
    // A zero start frequency would divide by zero, so the ratio becomes 1 and the result stays 0.
    float ratio = e > 0.0f ? f / e : 1.0f;
    // f already lies on the side of the bend, so only its size is the exponent. In equal
    // temperament, range 2 and bend 0.5 give the square root of 1.122, about 1.059 or one
    // semitone.
    return e * std::pow(ratio, std::fabs(bend));
}

void PlayOwnPartials(const Partials& source, Partials& partials, float f, float rate) {
    // A filled set with phases in table units keeps its own phases.
    if (partials.GetCount() > 0 && partials.phasesInTableUnits) {
        source.CopyDataExceptPhasesTo(partials);
    } else {
        int32_t cut = source.fixedScale ? 0 : static_cast<int32_t>(rate) / 2;
        source.CopyTo(partials, cut, f, true);
    }
    partials.SetBaseFrequency(f, rate, true);
    source.CopyAsTargetsTo(partials);
}
