/*
 * Keeps a voice's playing set in step with a template that the derived class generates. At a new
 * note the template is built and copied into the voice's set; in later blocks it is regenerated if
 * its inputs changed, and in both cases its values are then handed over as targets. Pitch travels
 * separately, as the base frequency of the playing set.
 */
#include "engine/processors/sources/TemplateSource.h"

#include <algorithm>

#include "engine/control/MIDIControllerSources.h"
#include "engine/model/VoiceContext.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

// For a template in Hz the base is a ratio to the note's own frequency: a 220 Hz note bent to 440
// Hz gives 2. A note frequency of zero or less gives 1, which avoids the division.
float TemplateSource::BaseFrequency(const VoiceContext& context, uint8_t note, float f) const {
    if (!AbsoluteFrequencies()) return f;
    const float own = context.NoteFrequency(note);
    return own > 0.0f ? f / own : 1.0f;
}

void TemplateSource::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                             PartialList*, PartialList** out) {
    TemplateSourceVoice* record = VoiceRecord(voice);
    if (record == nullptr || voiceStates.Count() == 0) {
        if (out != nullptr) *out = nullptr;
        return;
    }
    // The empty list was turned away above; with no states the clamp's upper bound would lie below
    // its lower one.
    const ProcessorVoiceState& state = VoiceState(std::clamp(voice, 0, voiceStates.Count() - 1));
    const uint8_t note = state.noteOnNote;
    const float rate = context.Rate();
    Partials& partials = *record->partials;
    if (note != ProcessorVoiceState::kNoNote && note != record->note) {
        record->note = note;
        const float f = BaseFrequency(context, note, StartFrequency(context, note));
        Generate(context, *record, note, true);
        const Partials& source = record->templateSet;
        // A set that already sounds keeps its phases, so the new note does not make them jump.
        // Otherwise the whole template is copied, cut at half the sample rate: 24000 for a rate of
        // 48000.
        if (partials.GetCount() > 0 && partials.phasesInTableUnits) {
            source.CopyDataExceptPhasesTo(partials);
        } else {
            // A band in Hz is not cut: the oscillator bank silences what lies too high.
            const int32_t cut = AbsoluteFrequencies() ? 0 : static_cast<int32_t>(rate) / 2;
            source.CopyTo(partials, cut, f, true);
        }
        partials.SetBaseFrequency(f, rate, true);
    } else {
        // Without a held note the voice's last one is used, so it goes on following glide and
        // parameter changes.
        const uint8_t key = note == ProcessorVoiceState::kNoNote ? record->note : note;
        if (context.gliding && key != ProcessorVoiceState::kNoNote) {
            partials.SetBaseFrequency(BaseFrequency(context, key, context.glideFrequency), rate,
                                      true);
        }
        if (key != ProcessorVoiceState::kNoNote) Generate(context, *record, key, false);
    }
    record->templateSet.CopyAsTargetsTo(partials);
    record->output->sets.MakeEmpty();
    record->output->sets.AddItem(&partials);
    // Must follow the copying of targets, which would otherwise bring the amplitudes back.
    if (muted.load() != 0) ClearTargetAmplitudes(partials);
    if (out != nullptr) *out = record->output;
}

void TemplateSource::AddReadSources(MIDISourceSet& set) const {
    PartialProcessor::AddReadSources(set);
    if (FollowsPitchBend()) set.Add(kSourcePitchBend);
}

void TemplateSource::UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t, float bend) {
    if (!FollowsPitchBend()) return;
    TemplateSourceVoice* record = VoiceRecord(voice);
    if (record == nullptr || voiceStates.Count() == 0) return;
    const uint8_t note = VoiceState(std::clamp(voice, 0, voiceStates.Count() - 1)).noteOnNote;
    if (note == ProcessorVoiceState::kNoNote) return;
    const float f = BaseFrequency(context, note, BentVoiceFrequency(context, note, bend));
    record->partials->SetBaseFrequency(f, context.Rate(), false);
}

void TemplateSource::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    voices_.Resize(count, MostPartials(), NeedsNewVoiceStorage(count, voices_.Capacity()));
    ReserveVoiceSets();
}

void TemplateSource::ReserveVoiceSets() {
    const int32_t n = MostPartials();
    for (int32_t i = 0; i < voices_.Count(); ++i) {
        TemplateSourceVoice* record = voices_.Record(i);
        record->partials->ReserveFor(n);
        record->templateSet.ReserveFor(n);
        record->templateSet.ReserveSortStorage(n);
    }
}

void TemplateSource::ResetVoice(int32_t voice) {
    // Forgetting the note makes the next one count as new even if it is the same key.
    if (TemplateSourceVoice* record = VoiceRecord(voice))
        record->note = ProcessorVoiceState::kNoNote;
    PartialProcessor::ResetVoice(voice);
}
