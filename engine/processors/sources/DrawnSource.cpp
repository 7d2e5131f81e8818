/*
 * Renders the drawn sets of a voice. Process looks up the voice's record, rebuilds or refreshes
 * its set from the timeline, the preview set or the own partials, and hands it on in the record's
 * output list. The note kept in the record tells a new note from a held one, so ResetVoice has to
 * clear it between notes. UpdatePitch changes just the base frequency of the set that Process
 * filled.
 */
#include "engine/processors/sources/DrawnSource.h"

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/model/VoiceContext.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/PartialsBlockOps.h"

DrawnSource::~DrawnSource() {
    if (previewLink != nullptr) {
        // The pointer is cleared under the link's mutex, so a holder of that mutex never sees it
        // change halfway through its own work.
        std::lock_guard<std::mutex> lock(previewLink->mutex);
        previewLink->source = nullptr;
    }
    delete timeline;  // leaves its first breakpoint, the own partials
}

// A note that starts during a followed glide begins at the glide's frequency, not its own: at 220
// Hz with a factor of 2 the result is 440 Hz.
float DrawnSource::NoteFrequency(const VoiceContext& context, uint8_t note) const {
    float f = FollowsGlide(context) ? context.glideFrequency : context.NoteFrequency(note);
    return f * FrequencyFactor();
}

void DrawnSource::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                          PartialList*, PartialList** out) {
    DrawnSourceVoice* record = VoiceRecord(voice);
    if (record == nullptr || voiceStates.Count() == 0) {
        if (out != nullptr) *out = nullptr;
        return;
    }
    const float rate = context.Rate();
    const uint8_t note = voiceStates[voice].noteOnNote;
    const Partials& source = previewSource != nullptr ? *previewSource : ownPartials;
    PartialBreakpointArray* played = PlayedTimeline();
    Partials& partials = *record->partials;

    if (note != ProcessorVoiceState::kNoNote && note != record->note) {
        record->note = note;
        const float f = NoteFrequency(context, note);
        if (played != nullptr) {
            const int32_t m = TimelineIds();
            if (KeepsVoiceSet(*record, m)) {
                // The note changed but the set stays, so its phases run on; the timeline only
                // moves it to the new key.
                played->InterpolateForVoiceNoFlag(&context, partials, note);
            } else {
                // A rebuild takes its start from the first breakpoint, then moves to the voice's
                // place on the timeline. Clearing reinitialise lets a later note keep this set.
                partials.InitFrom(*played->breakpoints.ItemAt(0), m);
                played->InterpolateForVoice(&context, partials, note);
                partials.phasesInTableUnits = true;
                record->reinitialise = false;
            }
            partials.SetBaseFrequency(f, rate, false);
        } else {
            PlayOwnPartials(source, partials, f, rate);
        }
    } else {
        // A voice without a note has no frequency to follow.
        if (record->note != note) record->note = note;
        if (FollowsGlide(context)) {
            partials.SetBaseFrequency(context.glideFrequency * FrequencyFactor(), rate, true);
        }
        if (played != nullptr) {
            played->InterpolateForVoiceNoFlag(&context, partials, note);
        } else {
            // The source set is read again on each block, so an edit of the drawing reaches a note
            // that is already held.
            source.CopyAsTargetsTo(partials);
        }
    }
    record->output->sets.MakeEmpty();
    record->output->sets.AddItem(&partials);
    // A muted voice still hands on its set, with the target amplitudes cleared, instead of a null
    // output.
    if (muted.load() != 0) ClearTargetAmplitudes(partials);
    if (out != nullptr) *out = record->output;
}

void DrawnSource::AddReadSources(MIDISourceSet& set) const {
    PartialProcessor::AddReadSources(set);
    if (FollowsPitchBend()) set.Add(kSourcePitchBend);
}

void DrawnSource::UpdatePitch(const VoiceContext& context, int32_t voice, uint64_t, float bend) {
    if (!FollowsPitchBend()) return;
    DrawnSourceVoice* record = VoiceRecord(voice);
    if (record == nullptr || voiceStates.Count() == 0) return;
    const uint8_t note = voiceStates[voice].noteOnNote;
    if (note == ProcessorVoiceState::kNoNote) return;
    float f = BentVoiceFrequency(context, note, bend) * FrequencyFactor();
    record->partials->SetBaseFrequency(f, context.Rate(), false);
}

void DrawnSource::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    voices_.Resize(count, VoiceSetSize(), NeedsNewVoiceStorage(count, voices_.Capacity()));
}

void DrawnSource::ResetVoice(int32_t voice) {
    if (DrawnSourceVoice* record = VoiceRecord(voice)) {
        // Without this, the same key played again would equal the stored note and be taken for a
        // held one.
        record->note = ProcessorVoiceState::kNoNote;
        record->reinitialise = true;
    }
    PartialProcessor::ResetVoice(voice);
}

int32_t DrawnSource::UnflattenWhole(PBuffer& buffer, DrawnSource& trial) {
    const int32_t start = buffer.position;
    // The trial reads first and the position is put back either way, so the second read starts at
    // the same byte.
    trial.readToCheck = true;
    if (trial.ReadChunk(buffer) != 0) {
        buffer.position = start;
        return -1;
    }
    buffer.position = start;
    int32_t result = ReadChunk(buffer);
    const int32_t last = timeline != nullptr ? timeline->breakpoints.CountItems() - 1 : 0;
    // An index outside the timeline goes to the first breakpoint, not the nearest: with three
    // breakpoints, 5 becomes 0. Without a timeline only 0 is left.
    if (currentBreakpoint < 0 || currentBreakpoint > last) currentBreakpoint = 0;
    return result;
}
