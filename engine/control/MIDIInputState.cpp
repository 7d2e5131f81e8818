#include "engine/control/MIDIInputState.h"

#include <algorithm>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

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

MIDIInputState::MIDIInputState() {
    Reset();
}

void MIDIInputState::Reset() {
    for (MIDIChannelState& channel : channels) channel.Reset();
    for (auto& entry : noteToChannel) entry.store(kNone, kRelaxed);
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
    Channel(std::max(channel, 0)).noteOnVelocities[ClampIndex(note, 128)].store(velocity, kRelaxed);
}
