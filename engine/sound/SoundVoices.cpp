// Sound: voices and note handling. Note events allocate nothing: the voices, the held-note
// stack's storage and the processors' per-voice records exist before the first note.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

namespace {

// Lies outside the MIDI note range 0 to 127, so it can never equal a real key on the held-note
// stack.
constexpr uint8_t kNoNote = 255;
constexpr int32_t kChannelPressure = 131;
// Also below 128, so ControllerVoice has to test for it before its branch for ordinary
// controllers, or the voice would get the message's value alone instead of the combined one.
constexpr int32_t kMPETimbre = 74;

bool IsMonoMode(int32_t mode) {
    return mode == kPlayModeMono || mode == kPlayModeMonoLegato;
}

// Channel 0 carries the whole keyboard's value (the global channel of MPE); it adds to a
// note's own channel, but a note on channel 0 must not count the same message twice.
int32_t CombinedValue(int32_t global, int32_t own, int32_t channel) {
    // Global 100 and own 60 make 160, capped at 127. On channel 0 both arguments are the same
    // stored value, so 100 stays 100 instead of doubling.
    int32_t sum = channel != 0 ? global + own : own;
    return std::min(sum, 127);
}

}  // namespace

MIDIInputState* Sound::GetMIDIInputState() const {
    SoundManager* manager = GetSoundManager();
    return manager != nullptr ? manager->GetMIDIInputState() : nullptr;
}

// Gathers what a processor may read about voice i at time t. An index outside the voices leaves
// the voice fields at the context's own defaults. With moveGlide the sound's shared glide is
// advanced to t and stored; without it the position is only computed, and nothing shared is
// written.
VoiceContext Sound::MakeVoiceContext(int32_t i, uint64_t t, bool moveGlide,
                                     const MIDIInputState* input) {
    VoiceContext context;
    context.sampleRate = sampleRate;
    context.voice = i;
    if (i >= 0 && i < voices.Count()) {
        const SoundVoice& voice = voices[i];
        context.note = voice.note;
        context.velocity = voice.velocity;
        context.midiChannel = voice.midiChannel;
    }
    if (SoundManager* manager = GetSoundManager()) {
        // A split sub-block passes the state as one message left it; null means the manager's live
        // state.
        context.input = input != nullptr ? input : manager->GetMIDIInputState();
        context.controllers = manager->GetVirtualControllerRoster();
    }
    if (context.input != nullptr)
        context.channelState = &context.input->Channel(context.midiChannel);
    context.pitchBendRange = GetPitchBendRange();
    context.gliding = IsMonoGliding();
    if (context.gliding) {
        context.glideFrequency = moveGlide ? GetGlideFrequency(t) : GlideFrequencyAt(t);
    }
    context.tempo = tempo != nullptr ? tempo->load(std::memory_order_relaxed) : 0.0f;
    context.time = t;
    context.frequencies = GetNoteFrequencies();
    return context;
}

// Takes the mutex and forwards. The mutex is not recursive, so code that already holds it has to
// call NoteOnLocked instead; the other pairs here work the same way.
void Sound::NoteOn(uint64_t t, uint8_t n, float v, int32_t c) {
    std::lock_guard<std::mutex> lock(mutex);
    NoteOnLocked(t, n, v, c);
}

// In the mono modes the top of heldNotes is the note that should sound, and the notes under it
// wait to come back when it is let go. In poly mode the stack is not touched, and a note is tied
// to its voice by number alone.
void Sound::NoteOnLocked(uint64_t t, uint8_t n, float v, int32_t c) {
    const int32_t playMode = GetPlayMode();
    const bool portamento = GetPortamento() != 0;
    if (IsMonoMode(playMode)) {
        // Read before n is pushed: with 60 held and 64 arriving, p is 60 and the stack becomes 60,
        // 64.
        uint8_t p = heldNotes.Count() > 0 ? heldNotes[heldNotes.Count() - 1] : kNoNote;
        heldNotes.AddItem(n);
        int32_t g = p != kNoNote ? FindVoiceByNote(p) : -1;
        // Legato keeps the voice of the previous note and only gives it the new pitch: no voice is
        // started and no processor is reset.
        if (g >= 0 && playMode == kPlayModeMonoLegato) {
            NoteOnProcessors(g, t, n, v, 1);
            if (portamento) StartGlide(t, true);
            return;
        }
        // Plain mono lets the previous voice ring out its release while the new note gets a voice
        // of its own further down. No key came up, so a middle release velocity of 0.5 is passed.
        if (g >= 0) {
            NoteOffProcessors(g, t, p & 0x7F, 0.5f);
            if (portamento) StartGlide(t, true);
        }
    } else {
        // The search also finds a voice that is still in its release, so a key struck again takes
        // that voice back rather than sounding twice.
        int32_t same = FindVoiceByNote(n);
        if (same >= 0) {
            RestartVoice(same);
            NoteOnProcessors(same, t, n, v, 0);
            return;
        }
    }
    // Every voice busy: the note is dropped, nothing is stolen.
    int32_t i = FindFreeVoice();
    if (i < 0) return;
    StartVoice(i, t, n, v, c);
    // Decided after the free voice is claimed but before the processors hear of the note: a graph
    // with a source but no active envelope gets the internal one, and the two calls that follow
    // include it only if this flag is set.
    useInternalEnvelope = CountActiveEnvelopes() == 0 && HasSource();
    ResetVoiceProcessors(i);
    NoteOnProcessors(i, t, n, v, 0);
    if (IsMonoMode(playMode) && portamento) StartGlide(t, true);
}

void Sound::NoteOff(uint64_t t, uint8_t n, float v, int32_t c) {
    std::lock_guard<std::mutex> lock(mutex);
    NoteOffLocked(t, n, v, c);
}

// In the mono modes the key leaves the stack first, and what happens then depends on whether it
// was the last key, one beneath the top, or the top itself. Poly mode goes straight to the release
// at the end.
void Sound::NoteOffLocked(uint64_t t, uint8_t n, float v, int32_t c) {
    const int32_t playMode = GetPlayMode();
    const bool portamento = GetPortamento() != 0;
    if (IsMonoMode(playMode)) {
        int32_t count = heldNotes.Count();
        uint8_t top = count > 0 ? heldNotes[count - 1] : 0;
        // Compacts the stack in place, keeping its order and dropping every copy of n: 60, 64, 60
        // becomes 64 when 60 comes up.
        int32_t kept = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (heldNotes[i] != n) heldNotes[kept++] = heldNotes[i];
        }
        heldNotes.SetCount(kept);
        int32_t r = FindHeldVoiceByNote(n);
        bool done = true;
        // The last key is up, so the phrase ends: with the glide inactive, the next note starts at
        // its own pitch instead of sliding from this one.
        if (kept == 0) {
            glide.active = false;
            if (r >= 0) {
                NoteOffProcessors(r, t, n, v);
            } else {
                done = false;  // the release below looks for a released voice too
            }
        } else if (n != top) {
            if (r >= 0) NoteOffProcessors(r, t, n, v);
        } else {
            // The stack cannot be empty here, as that case was taken first. With 60 and 64 held
            // and 64 let go, m is 60: it returns with the velocity of the voice that played 64, or
            // 0.5 if there is none.
            uint8_t m = heldNotes[kept - 1];
            float w = r >= 0 ? voices[r].velocity : 0.5f;
            int32_t k = FindVoiceByNote(m);
            int32_t f = FindFreeVoice();
            // The returning note has no voice and gets none of its own, either because legato
            // never changes voices or because all are busy. The voice of the released key moves
            // over to it.
            if (k < 0 && (playMode == kPlayModeMonoLegato || f < 0)) {
                if (r >= 0) NoteOnProcessors(r, t, m, w, 1);
                if (portamento && kept > 0) {
                    // The same retargeting as StartGlide(t, false), since m is now the top of the
                    // stack; a change to one belongs in the other.
                    glide.targetNote = m;
                    glide.targetFrequency = GetNoteFrequency(m);
                    glide.startTime = t;
                    glide.startNote = glide.currentNote;
                    glide.startFrequency =
                        GetNoteFrequency(static_cast<int32_t>(glide.currentNote));
                }
            } else if (k < 0) {
                // A fresh voice for the returning note is started first, then the voice of the
                // released key gets its note-off.
                StartVoice(f, t, m, w, c);
                ResetVoiceProcessors(f);
                if (MIDIInputState* input = GetMIDIInputState()) {
                    int32_t ch = channel != nullptr ? channel->channelNumber : 0;
                    // The note returns without a message of its own, so its velocity is recorded
                    // by hand, before the processors are told of the note. A velocity of 0.5 gives
                    // 63.5, stored as 63.
                    input->SetNoteOnVelocity(
                        ch, m, static_cast<uint8_t>(std::clamp(w, 0.0f, 1.0f) * 127.0f));
                }
                NoteOnProcessors(f, t, m, w, 0);
                if (portamento) StartGlide(t, false);
                if (r >= 0 && voices[r].active != 0) NoteOffProcessors(r, t, n, v);
            } else if (playMode == kPlayModeMonoLegato) {
                // The returning note still has an active voice, but legato stays with the voice
                // that is sounding now and moves that one.
                if (r >= 0) NoteOnProcessors(r, t, m & 0x7F, w, 1);
                if (portamento) StartGlide(t, false);
            } else {
                // Plain mono strikes the returning note's old voice again, with legato 0, and then
                // releases the voice of the key that came up.
                NoteOnProcessors(k, t, m & 0x7F, w, 0);
                if (portamento) StartGlide(t, false);
                if (r >= 0 && voices[r].active != 0) NoteOffProcessors(r, t, n, v);
            }
        }
        if (done) return;
    }
    // Reached in poly mode, and in mono when the last key came up without a held voice to match.
    // The mark set here takes the voice out of CountSoundingVoices while it rings out.
    int32_t i = FindVoiceByNote(n);
    if (i < 0) return;
    voices[i].released = 1;
    NoteOffProcessors(i, t, n, v);
}

void Sound::ControllerChange(uint64_t t, uint8_t x, float y, int32_t c) {
    std::lock_guard<std::mutex> lock(mutex);
    ControllerChangeLocked(t, x, y, c);
}

void Sound::ControllerChangeLocked(uint64_t t, uint8_t x, float y, int32_t c) {
    const MIDIInputState* input = GetMIDIInputState();
    // Controller numbers below 128, channel pressure as its source number.
    const bool reaches = ReadsSource(x);
    for (int32_t i = 0; i < voices.Count(); ++i) ControllerVoice(i, t, x, y, c, input, reaches);
}

// Decides whether a message on channel c concerns voice i and with what value, then passes it on.
// It touches only this voice's record, so split rendering can call it for different voices at
// once.
void Sound::ControllerVoice(int32_t i, uint64_t t, uint8_t x, float y, int32_t c,
                            const MIDIInputState* input, bool reaches) {
    const SoundVoice& voice = voices[i];
    if (voice.active == 0) return;
    int32_t own = voice.midiChannel;
    float value = y;
    if (x == kChannelPressure || x == kMPETimbre) {
        if (c > 0 && own != c) return;
        if (input != nullptr) {
            const MIDIChannelState& global = input->Channel(0);
            const MIDIChannelState& mine = input->Channel(own);
            // The message's own value is replaced by the stored ones, so the input state must
            // already hold the message. Global 20 and own 30 give 50, or about 0.39 after the
            // division.
            int32_t sum = x == kMPETimbre ? CombinedValue(global.controllers[kMPETimbre].load(),
                                                          mine.controllers[kMPETimbre].load(), own)
                                          : CombinedValue(global.channelPressure.load(),
                                                          mine.channelPressure.load(), own);
            value = static_cast<float>(sum) / 127.0f;
        }
    } else if (x < 128) {
        // For ordinary controllers channel 0 addresses every voice. For the source numbers from
        // 128 up, handled next, channel 0 means only voices on channel 0, and a negative channel
        // reaches all.
        if (c > 0 && own != c) return;
    } else if (c >= 0 && own != c) {
        return;
    }
    ControllerProcessors(i, t, x, value, input, reaches);
}

void Sound::PitchBend(uint64_t t, float value, int32_t c) {
    std::lock_guard<std::mutex> lock(mutex);
    PitchBendLocked(t, value, c);
}

void Sound::PitchBendLocked(uint64_t t, float value, int32_t c) {
    const MIDIInputState* input = GetMIDIInputState();
    const bool reaches = ReadsSource(kSourcePitchBend);
    for (int32_t i = 0; i < voices.Count(); ++i) PitchBendVoice(i, t, value, c, input, reaches);
}

void Sound::PitchBendVoice(int32_t i, uint64_t t, float value, int32_t c,
                           const MIDIInputState* input, bool reaches) {
    const SoundVoice& voice = voices[i];
    if (voice.active == 0) return;
    if (c > 0 && voice.midiChannel != c) return;
    // With an input state the passed value is not used: the bend is the voice's own channel plus
    // channel 0, added without a clamp. A voice on channel 0 counts that channel once.
    float bend = value;
    if (input != nullptr) {
        int32_t own = voice.midiChannel;
        bend = PitchBendToBipolar(input->Channel(own).pitchBend.load());
        if (own != 0) bend += PitchBendToBipolar(input->Channel(0).pitchBend.load());
    }
    PitchBendProcessors(i, t, bend, input, reaches);
}

// Cuts every voice at once, with no note-off and no release. Clearing the stack keeps a later mono
// note-off from bringing back a note that was held before the stop.
void Sound::StopAllVoices() {
    std::lock_guard<std::mutex> lock(mutex);
    heldNotes.SetCount(0);
    for (int32_t i = 0; i < voices.Count(); ++i) {
        SoundVoice& voice = voices[i];
        if (voice.active == 0 || voice.stopped != 0) continue;
        voice.stopped = 1;
        voice.active = 0;
        ForEachProcessorPrivate([i](PartialProcessor* p) { p->PublishToViewer(i); });
        if (useInternalEnvelope && internalEnvelope != nullptr) {
            internalEnvelope->SetVoiceFinished(i);
        }
    }
}

void Sound::ReleaseAllNotes(uint64_t t) {
    std::lock_guard<std::mutex> lock(mutex);
    ReleaseAllNotesLocked(t);
}

void Sound::ReleaseAllNotesLocked(uint64_t t) {
    heldNotes.SetCount(0);
    for (int32_t i = 0; i < voices.Count(); ++i) {
        const SoundVoice& voice = voices[i];
        // Goes to the processors directly rather than through NoteOffLocked, which in the mono
        // modes would strike the next held note for each one released.
        if (voice.active != 0 && voice.stopped == 0) NoteOffProcessors(i, t, voice.note, 0.0f);
    }
}

int32_t Sound::CountSoundingVoices() {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t n = 0;
    for (const SoundVoice& voice : voices) {
        if (voice.active != 0 && voice.stopped == 0 && voice.released == 0) ++n;
    }
    return n;
}

int32_t Sound::CountActiveVoices() {
    std::lock_guard<std::mutex> lock(mutex);
    int32_t n = 0;
    for (const SoundVoice& voice : voices) {
        if (voice.active != 0 && voice.stopped == 0) ++n;
    }
    return n;
}

// Fills in the voice's record only. The processors learn of the note from ResetVoiceProcessors and
// NoteOnProcessors, which callers run afterwards in that order.
void Sound::StartVoice(int32_t i, uint64_t t, uint8_t n, float v, int32_t c) {
    if (i < 0 || i >= voices.Count()) return;
    SoundVoice& voice = voices[i];
    voice.active = 1;
    needsRendering_.store(true, std::memory_order_release);
    voice.firstBlockPending = 1;
    voice.stopped = 0;
    voice.runningEnvelopes = CountActiveEnvelopes();
    voice.note = n;
    voice.velocity = v;
    voice.startTime = t;
    // Must be cleared: NoteOnProcessors would otherwise measure the new note against the release
    // of the voice's previous one and might delay it.
    voice.releaseTime = 0;
    voice.rampEnd = 0;
    voice.retarget = 0;
    voice.partialCount = 0;
    voice.released = 0;
    voice.midiChannel = c;
}

// Unlike StartVoice, this leaves the processors' state running and keeps releaseTime, which
// NoteOnProcessors needs to place the new strike after the release.
void Sound::RestartVoice(int32_t i) {
    SoundVoice& voice = voices[i];
    voice.stopped = 0;
    // Playing its note again, a releasing voice is held again.
    voice.released = 0;
    voice.runningEnvelopes = CountActiveEnvelopes();
    auto clear = [i](PartialProcessor* p) {
        // Some processors keep no per-voice states, and indexing their empty list would read out
        // of bounds.
        if (p->voiceStates.Count() == 0) return;
        ProcessorVoiceState& state = p->voiceStates[i];
        state.finished = 0;
        state.finishCounted = 0;
    };
    ForEachProcessorPrivate(clear);
    if (useInternalEnvelope && internalEnvelope != nullptr) clear(internalEnvelope);
}

void Sound::ResetVoiceProcessors(int32_t i) {
    ForEachProcessorPrivate([i](PartialProcessor* p) { p->ResetVoice(i); });
    if (useInternalEnvelope && internalEnvelope != nullptr) internalEnvelope->ResetVoice(i);
}

void Sound::NoteOnProcessors(int32_t i, uint64_t t, uint8_t n, float v, int32_t legato) {
    SoundVoice& voice = voices[i];
    // A voice's events keep the order they came in: a key struck again at or before the
    // frame of its release (all three in one block) strikes just after the release, where
    // the voice and every processor see it after the note-off. Otherwise the note-off
    // would seem to come after the new note and end it before it sounds.
    if (voice.releaseTime != 0 && t <= voice.releaseTime) t = voice.releaseTime + 1;
    voice.startTime = t;
    voice.retarget = 1;
    // The record is updated before the context is built, because MakeVoiceContext copies note and
    // velocity from it. On a legato move this is also what lets later searches find the voice
    // under its new note.
    voice.note = n;
    voice.velocity = v;
    const VoiceContext context = MakeVoiceContext(i, t);
    ForEachProcessorPrivate([&](PartialProcessor* p) { p->NoteOn(context, i, t, n, v, legato); });
    if (useInternalEnvelope && internalEnvelope != nullptr) {
        internalEnvelope->NoteOn(context, i, t, n, v, legato);
    }
}

void Sound::NoteOffProcessors(int32_t i, uint64_t t, uint8_t n, float v) {
    SoundVoice& voice = voices[i];
    // And a release at or before its note's frame ends it just after the note starts.
    if (t <= voice.startTime) t = voice.startTime + 1;
    voice.releaseTime = t;
    voice.retarget = 1;
    const VoiceContext context = MakeVoiceContext(i, t);
    ForEachProcessorPrivate([&](PartialProcessor* p) { p->NoteOff(context, i, t, n, v); });
    if (useInternalEnvelope && internalEnvelope != nullptr) {
        internalEnvelope->NoteOff(context, i, t, n, v);
    }
}

// Answers from a set gathered once per message round, so a burst of messages walks the graph a
// single time. It writes members of the sound, so it needs the mutex and must not be called from a
// render worker.
bool Sound::ReadsSource(int32_t source) {
    SoundManager* manager = GetSoundManager();
    // Without a manager every message comes by a call of its own: no round to keep to.
    const uint64_t round = manager != nullptr ? manager->MessageRound() : 0;
    if (manager == nullptr || !readSourcesKnown_ || readSourcesRound_ != round) {
        readSources_ = MIDISourceSet{};
        ForEachProcessorPrivate([this](PartialProcessor* p) { p->AddReadSources(readSources_); });
        if (useInternalEnvelope && internalEnvelope != nullptr) {
            internalEnvelope->AddReadSources(readSources_);
        }
        readSourcesRound_ = round;
        readSourcesKnown_ = true;
    }
    return readSources_.Has(source);
}

void Sound::ControllerProcessors(int32_t i, uint64_t t, int32_t controller, float value,
                                 const MIDIInputState* input, bool reaches) {
    // The processors hear of the message either way, but the voice is marked for a new target only
    // if something in the graph reads this source.
    if (reaches) voices[i].retarget = 1;
    // Workers of a split batch may run this for several voices at once. Moving the glide does no
    // harm there, as CanRenderSplitLocked refuses the batch while a mono glide is running.
    const VoiceContext context = MakeVoiceContext(i, t, true, input);
    ForEachProcessorPrivate(
        [&](PartialProcessor* p) { p->ControllerChange(context, i, t, controller, value); });
}

void Sound::PitchBendProcessors(int32_t i, uint64_t t, float bend, const MIDIInputState* input,
                                bool reaches) {
    if (reaches) voices[i].retarget = 1;
    const VoiceContext context = MakeVoiceContext(i, t, true, input);
    ForEachProcessorPrivate([&](PartialProcessor* p) { p->UpdatePitch(context, i, t, bend); });
}

// Returns the lowest matching index, voices in their release included, or -1. FindHeldVoiceByNote
// is the variant that skips voices marked released.
int32_t Sound::FindVoiceByNote(uint8_t n) const {
    for (int32_t i = 0; i < voices.Count(); ++i) {
        if (voices[i].active != 0 && voices[i].note == n) return i;
    }
    return -1;
}

int32_t Sound::FindHeldVoiceByNote(uint8_t n) const {
    for (int32_t i = 0; i < voices.Count(); ++i) {
        const SoundVoice& voice = voices[i];
        if (voice.active != 0 && voice.released == 0 && voice.note == n) return i;
    }
    return -1;
}

int32_t Sound::FindFirstActiveVoice() const {
    for (int32_t i = 0; i < voices.Count(); ++i) {
        if (voices[i].active != 0) return i;
    }
    return -1;
}

int32_t Sound::FindFreeVoice() const {
    for (int32_t i = 0; i < voices.Count(); ++i) {
        if (voices[i].active == 0) return i;
    }
    return -1;
}

// Returns true when the call ended the voice.
bool Sound::EnvelopeFinished(int32_t i, bool force, PartialProcessor*) {
    SoundVoice& voice = voices[i];
    // With two envelopes the first to finish leaves 1 and the voice plays on; the second leaves 0
    // and ends it. A count that began at 0 drops to -1, which ends the voice at once. Force skips
    // the counting.
    if (!force && --voice.runningEnvelopes > 0) return false;
    voice.stopped = 1;
    voice.active = 0;
    ForEachProcessorPrivate([i](PartialProcessor* p) { p->PublishToViewer(i); });
    return true;
}

bool Sound::IsVoiceStopped(int32_t i) const {
    return voices[i].stopped != 0;
}

int32_t Sound::GetVoiceChannel(int32_t i) const {
    return voices[i].midiChannel;
}

// Aims the glide at the top held note, starting from wherever the pitch is now, so a note arriving
// halfway through a glide bends its path instead of jumping. Callers pass first for a newly struck
// key and not for a return to a held one.
void Sound::StartGlide(uint64_t t, bool first) {
    if (heldNotes.Count() == 0) return;
    uint8_t top = heldNotes[heldNotes.Count() - 1];
    glide.targetNote = top;
    glide.targetFrequency = GetNoteFrequency(top);
    glide.startTime = t;
    glide.startNote = glide.currentNote;
    glide.startFrequency = GetNoteFrequency(static_cast<int32_t>(glide.currentNote));
    if (first && !glide.active) {
        // The first note of a phrase does not glide.
        glide.currentNote = glide.startNote = glide.targetNote;
        glide.startFrequency = glide.currentFrequency = glide.targetFrequency;
        glide.slope = 0.0;
        glide.active = true;
    }
}

bool Sound::IsMonoGliding() const {
    return IsMonoMode(GetPlayMode()) && IsGliding();
}

// Stores the position it computes, so it needs the mutex; GlideFrequencyAt gives the same
// frequency and leaves the glide alone.
float Sound::GetGlideFrequency(uint64_t t) {
    glide = GlideStateAt(t);
    return glide.currentFrequency;
}

float Sound::GlideFrequencyAt(uint64_t t) const {
    return GlideStateAt(t).currentFrequency;
}

GlideState Sound::GlideStateAt(uint64_t t) const {
    GlideState at = glide;
    // The first test also protects the unsigned subtraction that follows, which would wrap to a
    // huge time for a t before the start.
    if (t < at.startTime || !at.active || at.currentNote == at.targetNote) return at;
    const int32_t portamentoTime = GetPortamentoTime();
    const float centsPerOctave = GetCentsPerOctave();
    float time = static_cast<float>(portamentoTime > 0 ? portamentoTime : 1);
    // Elapsed milliseconds over the glide time: 2205 frames at 44100 Hz are 50 ms, or 0.5 of a 100
    // ms glide. A time of zero was raised to 1 to keep the division valid.
    double progress = static_cast<double>(t - at.startTime) * inverseSampleRate * 1000.0 / time;
    progress = std::min(progress, 1.0);
    float s = PortamentoCurveValue(static_cast<float>(progress));
    float span = at.targetNote - at.startNote;
    float h = span * s;
    // Takes the target itself at the end, as a sum could miss it by rounding and the equality test
    // at the top would then never see the glide as arrived.
    at.currentNote = progress >= 1.0 ? at.targetNote : at.startNote + h;
    // Keeps a zero span out of the division and a start frequency that is not positive out of the
    // logarithm.
    if (centsPerOctave <= 0.0f || span == 0.0f || !(at.startFrequency > 0.0f)) {
        at.currentFrequency = centsPerOctave <= 0.0f ? GetNoteFrequency(69) : at.targetFrequency;
    } else {
        // The pitch moves evenly in octaves, not in hertz. From 220 to 440 Hz over 12 semitones
        // the slope is 1/12, so 6 semitones in gives 220 times the square root of 2, about 311 Hz.
        // Downwards, span and logarithm are both negative and the slope stays positive.
        at.slope = std::log2(at.targetFrequency / at.startFrequency) / span;
        at.currentFrequency = at.startFrequency * static_cast<float>(std::exp2(h * at.slope));
    }
    return at;
}

float Sound::GetNoteFrequency(int32_t note) const {
    return GetNoteFrequencies().Of(note);
}

float Sound::GetFractionalNoteFrequency(float x) const {
    return GetNoteFrequencies().OfFractional(x);
}

void Sound::SetUpVoiceHandling() {
    // Room for every MIDI note number once, so that pushing a held note does not allocate.
    heldNotes.Reserve(128);
    auto* envelope = dynamic_cast<ADSREnvelopeProcessor*>(internalEnvelope);
    if (envelope == nullptr) return;
    // A plain gate: attack and sustain both sit at full level with no decay between them, so the
    // envelope shapes only the start and end of a note.
    envelope->attackTime.SetValue(10.0f);
    envelope->attackLevel.SetValue(1.0f);
    envelope->attackShape.SetValue(25.0f);
    envelope->decayTime.SetValue(0.0f);
    envelope->decayShape.SetValue(80.0f);
    envelope->sustainLevel.SetValue(1.0f);
    envelope->releaseTime.SetValue(10.0f);
    envelope->releaseShape.SetValue(80.0f);
    envelope->startFromZero.store(0);
    // Nothing moves it by MIDI: not even the velocity that scales an ordinary envelope.
    envelope->attackLevel.RemoveAllControllers();
}
