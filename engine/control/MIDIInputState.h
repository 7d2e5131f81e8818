#pragma once
// MIDIInputState: what the incoming MIDI said last, per channel. The MIDI thread writes
// it; MIDI parameters on the render thread read single values without a lock, so every
// value is an atomic of its own (relaxed: a reader sees the value before or after an
// update).

#include <atomic>
#include <cstdint>

#include "engine/control/MIDIEvent.h"

class PLooper;

struct MIDIChannelState {
    static constexpr uint16_t kPitchBendCentre = 8192;

    MIDIChannelState() { Reset(); }
    void Reset();
    void CopyValuesFrom(const MIDIChannelState& other);

    std::atomic<uint8_t> controllers[128];
    std::atomic<uint8_t> noteOnVelocities[128];
    std::atomic<uint8_t> noteOffVelocities[128];
    std::atomic<uint16_t> pitchBend;  // 14-bit
    std::atomic<uint8_t> channelPressure;
    std::atomic<uint8_t> keyPressure;  // value of the last polyphonic key pressure
    std::atomic<int32_t> mpeMemberChannels;
};

class MIDIInputState {
public:
    static constexpr int32_t kChannelCount = 16;
    static constexpr uint8_t kNone = 255;

    MIDIInputState();
    MIDIInputState(const MIDIInputState&) = delete;
    MIDIInputState& operator=(const MIDIInputState&) = delete;

    // Every channel record back to its start values and every note to no channel; the
    // last-note values stay.
    void Reset();
    // Every value `other` holds, as it holds them now; the notification looper stays. The
    // render thread keeps copies of what the messages of a sub-block leave, for the voices
    // that render the sub-block's parts out of step.
    void CopyValuesFrom(const MIDIInputState& other);

    // ---- MIDI messages (MIDIInputMessages.cpp) ----
    // Stores what a message says and tells which controller source it moved and on which
    // channel; channel 255 means that no controller event is to be routed. The engine's
    // MIDI entry hands in the event it decoded; the word form decodes it here.
    void ProcessMessage(const MIDIEvent& event, uint8_t* source, uint8_t* channel);
    void ProcessMessage(uint32_t word, uint8_t* source, uint8_t* channel);
    // ProcessMessage's two halves: what the message is (and the selections and modes it
    // sets, in the order messages come), and the values it leaves for the sounds to read.
    // The engine keeps a message's values once it takes effect, at its frame.
    void ClassifyMessage(const MIDIEvent& event, uint8_t* source, uint8_t* channel);
    // Lock-free: the render thread keeps the values of the messages it applies.
    void KeepMessage(const MIDIEvent& event);
    // Where 'MPE!' (int32 "channels") is posted when the MPE mode changes; null for none.
    void SetNotificationLooper(PLooper* looper) { notificationLooper.store(looper); }
    // ---- end of MIDI messages ----

    // Channel record, the index clamped to 0-15.
    MIDIChannelState& Channel(int32_t channel);
    const MIDIChannelState& Channel(int32_t channel) const;
    // Channel of the note's last note-on (the note clamped to 0-127), kNone when none.
    uint8_t GetNoteChannel(int32_t note) const;
    void SetNoteChannel(int32_t note, uint8_t channel);
    // A negative channel or note counts as 0.
    void SetNoteOnVelocity(int32_t channel, int32_t note, uint8_t velocity);

    uint8_t GetLastNote() const { return lastNote.load(std::memory_order_relaxed); }
    uint8_t GetLastNoteChannel() const { return lastNoteChannel.load(std::memory_order_relaxed); }
    uint8_t GetLastChannel() const { return lastChannel.load(std::memory_order_relaxed); }

    MIDIChannelState channels[kChannelCount];
    std::atomic<uint8_t> noteToChannel[128];
    // Atomic as well: several threads (device, host, preview) may hand in messages at once.
    std::atomic<bool> mpeMode{false};
    std::atomic<uint8_t> parameterSelectLSB{0};
    std::atomic<uint8_t> parameterSelectMSB{0};
    std::atomic<uint8_t> lastNote{kNone};
    std::atomic<uint8_t> lastNoteChannel{kNone};
    std::atomic<uint8_t> lastChannel{kNone};
    std::atomic<PLooper*> notificationLooper{nullptr};
};
