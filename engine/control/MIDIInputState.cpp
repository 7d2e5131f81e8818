/*
 * Keeps the latest MIDI values as separate atomics, resets them, copies them between states and
 * gives access by index. MIDIInputState passes resets and copies down to its channel records and
 * itself handles the values outside them, such as the note-to-channel table. The accessors move a
 * bad index to the nearest valid one, so a caller gets a neighbouring record and no error. Loads
 * and stores here are relaxed, so two values written one after the other may be seen by another
 * thread in either order.
 */
#include "engine/control/MIDIInputState.h"

#include <algorithm>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Needs a size of at least 1, since std::clamp is undefined when its upper bound lies below its
// lower one.
int32_t ClampIndex(int32_t i, int32_t size) {
    return std::clamp(i, 0, size - 1);
}

}  // namespace

void MIDIChannelState::Reset() {
    for (int32_t i = 0; i < 128; ++i) {
        controllers[i].store(0, kRelaxed);
        noteOnVelocities[i].store(0, kRelaxed);
        noteOffVelocities[i].store(0, kRelaxed);
    }
    pitchBend.store(kPitchBendCentre, kRelaxed);
    channelPressure.store(0, kRelaxed);
    keyPressure.store(0, kRelaxed);
    mpeMemberChannels.store(0, kRelaxed);
}

void MIDIChannelState::CopyValuesFrom(const MIDIChannelState& other) {
    for (int32_t i = 0; i < 128; ++i) {
        controllers[i].store(other.controllers[i].load(kRelaxed), kRelaxed);
        noteOnVelocities[i].store(other.noteOnVelocities[i].load(kRelaxed), kRelaxed);
        noteOffVelocities[i].store(other.noteOffVelocities[i].load(kRelaxed), kRelaxed);
    }
    pitchBend.store(other.pitchBend.load(kRelaxed), kRelaxed);
    channelPressure.store(other.channelPressure.load(kRelaxed), kRelaxed);
    keyPressure.store(other.keyPressure.load(kRelaxed), kRelaxed);
    mpeMemberChannels.store(other.mpeMemberChannels.load(kRelaxed), kRelaxed);
}

MIDIInputState::MIDIInputState() {
    // noteToChannel has no initialiser in the class, so this call gives its entries their first
    // defined value.
    Reset();
}

void MIDIInputState::Reset() {
    for (MIDIChannelState& channel : channels) channel.Reset();
    for (auto& entry : noteToChannel) entry.store(kNone, kRelaxed);
}

// Each value is loaded on its own: a message stored during the copy can leave a mix of old and new
// values here.
void MIDIInputState::CopyValuesFrom(const MIDIInputState& other) {
    for (int32_t c = 0; c < kChannelCount; ++c) channels[c].CopyValuesFrom(other.channels[c]);
    for (int32_t n = 0; n < 128; ++n)
        noteToChannel[n].store(other.noteToChannel[n].load(kRelaxed), kRelaxed);
    mpeMode.store(other.mpeMode.load(kRelaxed), kRelaxed);
    parameterSelectLSB.store(other.parameterSelectLSB.load(kRelaxed), kRelaxed);
    parameterSelectMSB.store(other.parameterSelectMSB.load(kRelaxed), kRelaxed);
    lastNote.store(other.lastNote.load(kRelaxed), kRelaxed);
    lastNoteChannel.store(other.lastNoteChannel.load(kRelaxed), kRelaxed);
    lastChannel.store(other.lastChannel.load(kRelaxed), kRelaxed);
}

MIDIChannelState& MIDIInputState::Channel(int32_t channel) {
    return channels[ClampIndex(channel, kChannelCount)];
}

const MIDIChannelState& MIDIInputState::Channel(int32_t channel) const {
    return channels[ClampIndex(channel, kChannelCount)];
}

uint8_t MIDIInputState::GetNoteChannel(int32_t note) const {
    return noteToChannel[ClampIndex(note, 128)].load(kRelaxed);
}

void MIDIInputState::SetNoteChannel(int32_t note, uint8_t channel) {
    noteToChannel[ClampIndex(note, 128)].store(channel, kRelaxed);
}

void MIDIInputState::SetNoteOnVelocity(int32_t channel, int32_t note, uint8_t velocity) {
    // With channel 20 and note 130 the velocity lands in channel 15, note 127.
    Channel(std::max(channel, 0)).noteOnVelocities[ClampIndex(note, 128)].store(velocity, kRelaxed);
}
