/*
 * Works out the frequency of a voice, with or without pitch bend, and loads the voice's partials
 * at a base frequency chosen by the caller.
 */
#include "engine/processors/shared/PartialSourceVoices.h"

#include <cmath>

#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIInputState.h"
#include "engine/model/VoiceContext.h"

float StartFrequency(const VoiceContext& context, int32_t note) {
    return context.gliding ? context.glideFrequency : context.NoteFrequency(note);
}

float BentVoiceFrequency(const VoiceContext& context, int32_t note, float bend) {
    const float range = static_cast<float>(context.pitchBendRange);
    const float k = static_cast<float>(note);
    const NoteFrequencies& frequencies = context.frequencies;

    // e is the unbent frequency and f the one at full bend in the direction of the bend.
    float e;
    float f;
    if (context.gliding) {
        e = context.glideFrequency;
        f = e * std::exp2((bend >= 0.0f ? range : -range) / 12.0f);
    } else if (context.midiChannel > 0 && context.channelState != nullptr) {
        // Per-note bend: the note's own channel moves it over 48 semitones; the bend it
        // arrives with also holds that channel's share, which must not count twice.
        float own = PitchBendToBipolar(context.channelState->pitchBend.load());
        // A channel bend of 0.25 raises the note by 12 semitones.
        float bent = k + 48.0f * own;
        bend -= own;
        e = frequencies.OfFractional(bent);
        f = frequencies.OfFractional(bend >= 0.0f ? bent + range : bent - range);
    } else {
        e = frequencies.OfFractional(k);
        f = frequencies.OfFractional(bend >= 0.0f ? k + range : k - range);
    }
    float ratio = e > 0.0f ? f / e : 1.0f;
    // The direction is already in f, hence the absolute bend. Gliding at 440 Hz with a range of
    // 12, a bend of 0.5 gives f = 880 and about 622 Hz, and -0.5 gives f = 220 and about 311 Hz.
    return e * std::pow(ratio, std::fabs(bend));
}

void PlayOwnPartials(const Partials& source, Partials& partials, float f, float rate) {
    if (partials.GetCount() > 0 && partials.phasesInTableUnits) {
        source.CopyDataExceptPhasesTo(partials);
    } else {
        // The cut is half the sample rate, 24000 at 48000, unless the source has a fixed scale.
        int32_t cut = source.fixedScale ? 0 : static_cast<int32_t>(rate) / 2;
        source.CopyTo(partials, cut, f, true);
    }
    partials.SetBaseFrequency(f, rate, true);
    source.CopyAsTargetsTo(partials);
}
