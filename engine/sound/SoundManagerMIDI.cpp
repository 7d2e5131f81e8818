// MIDI entry of the engine: the input hooks, the input state, and the routing of notes,
// controllers and pitch bend to the sounds of the channels.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/files/DebugLog.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

constexpr uint8_t kNoChannel = 255;
constexpr uint8_t kFirstChannelModeController = 120;

bool IsAuxiliary(uint8_t channel) {
    return channel >= SoundManager::kFirstAuxiliaryChannel;
}

}  // namespace

int32_t SoundManager::HandleMIDIMessage(uint32_t word, uint64_t time) {
    return DispatchMIDIMessage(word, time, true);
}

int32_t SoundManager::FollowMIDIMessage(uint32_t word, uint64_t time) {
    return DispatchMIDIMessage(word, time, false);
}

bool SoundManager::QueueMIDIMessage(uint32_t word, uint64_t time) {
    MIDIEvent event = MIDIEvent::FromWord(word).AsPlayed();
    event.time = time;
    if (!event.ReachesSounds()) return false;
    QueueMIDIEvent(event, false);
    activity_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

int32_t SoundManager::DispatchMIDIMessage(uint32_t word, uint64_t time, bool queue) {
    bool consumed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(hookMutex_);
        for (int32_t i = hooks_.Count() - 1; i >= 0; --i) {
            // A hook may have unregistered itself or others.
            if (i >= hooks_.Count()) continue;
            MIDIInputHook hook = hooks_[i];
            if (hook.function == nullptr) continue;
            int32_t result = hook.function(hook.context, word);
            if (result == 1) consumed = true;
            if (result == 2) break;
        }
    }
    if (consumed) return 1;

    // Decoded once: the input state reads the event, and the queue carries it on. A note-on
    // of velocity 0 is taken for the note-off it means here, at the entry of hosts, the
    // instrument unit and the preview as well as the devices' (which send note-offs): played
    // as a note-on it would start or restart a voice that nothing ends.
    MIDIEvent event = MIDIEvent::FromWord(word).AsPlayed();
    event.time = time;
    uint8_t source = 0;
    uint8_t eventChannel = kNoChannel;
    inputState_->ProcessMessage(event, &source, &eventChannel);

    // The controllers' note hooks count from the frame where the note will sound, like the
    // note's own envelopes.
    const uint64_t next = nextBlockPosition_.load();
    const uint64_t start = MicrosecondsAt(time > next ? time : next);
    switch (event.kind) {
        case MIDIEvent::kNoteOn:
            controllerRoster_->OnNoteOn(event.data1, start);
            break;
        case MIDIEvent::kNoteOff:
            controllerRoster_->OnNoteOff(event.data1, start);
            break;
        case MIDIEvent::kController:
            // The controllers' release hook runs here, so the render thread never waits
            // for the controller roster's mutex.
            if (event.data1 >= kFirstChannelModeController) {
                controllerRoster_->OnAllNotesReleased(start);
            }
            break;
        default:
            break;
    }
    // Counted once what it queued is in place; a message that queues nothing (a clock tick,
    // active sensing, one a hook consumed) leaves an idle output asleep.
    const bool reaches = queue && event.ReachesSounds();
    const bool queued = reaches || eventChannel != kNoChannel;
    if (reaches) QueueMIDIEvent(event, true);

    if (eventChannel != kNoChannel) {
        parameterRoster_->QueueControllerEvent(source, eventChannel, inputState_->GetLastNote());
    }
    if (queued) activity_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

uint64_t SoundManager::NextBlockMicroseconds() const {
    return MicrosecondsAt(nextBlockPosition_.load());
}

void SoundManager::QueueMIDIEvent(const MIDIEvent& event, bool mayLog) {
    const bool release = event.IsRelease();
    if (midiEvents_.Push(event, release)) return;
    const bool noteOff = release && event.kind != MIDIEvent::kController;
    const bool channelRelease = release && !noteOff;
    if (noteOff) {
        // Remembered aside and applied as a plain note-off after the queue.
        const int32_t bit = (event.channel & 0x0F) * 128 + (event.data1 & 0x7F);
        overflowNoteOffs_[bit / 64].fetch_or(uint64_t{1} << (bit % 64));
        overflowReleases_.fetch_add(1);
        return;
    }
    if (channelRelease) {
        overflowChannelReleases_.fetch_or(uint32_t{1} << (event.channel & 0x0F));
        overflowReleases_.fetch_add(1);
        return;
    }
    const uint64_t dropped = droppedMIDIEvents_.fetch_add(1) + 1;
    // Once per power of two, so that a flood does not flood the log as well.
    if (mayLog && (dropped & (dropped - 1)) == 0) {
        DebugLog(0, nullptr, 0, "MIDI event queue full: %llu message(s) dropped so far",
                 static_cast<unsigned long long>(dropped));
    }
}

void SoundManager::ApplyQueuedEvents() {
    std::lock_guard<std::mutex> lock(mutex);
    ApplyQueuedEventsLocked(samplePosition.load(), UINT64_MAX);
}

void SoundManager::ApplyQueuedEventsLocked(uint64_t time, uint64_t end) {
    // Those kept back came before anything still queued.
    int32_t kept = 0;
    const int32_t count = keptBackCount_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        const MIDIEvent& held = keptBack_[i];
        if (held.time >= end) {
            keptBack_[kept++] = held;
        } else {
            ApplyEventLocked(held, std::max(held.time, time));
        }
    }
    keptBackCount_.store(kept, std::memory_order_relaxed);
    MIDIEvent event;
    while (midiEvents_.Pop(&event)) {
        if (event.time >= end) {
            KeepBackEventLocked(event, time);
        } else {
            ApplyEventLocked(event, std::max(event.time, time));
        }
    }

    for (int32_t word = 0; word < kOverflowWords; ++word) {
        if (overflowNoteOffs_[word].load(std::memory_order_relaxed) == 0) continue;
        uint64_t bits = overflowNoteOffs_[word].exchange(0);
        while (bits != 0) {
            const int32_t bit = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            NoteOffLocked(time, static_cast<uint8_t>(bit / 128), static_cast<uint8_t>(bit % 128),
                          0.0f);
        }
    }
    if (overflowChannelReleases_.load(std::memory_order_relaxed) != 0) {
        uint32_t bits = overflowChannelReleases_.exchange(0);
        while (bits != 0) {
            ReleaseChannelsLocked(static_cast<uint8_t>(std::countr_zero(bits)));
            bits &= bits - 1;
        }
    }
}

void SoundManager::KeepBackEventLocked(const MIDIEvent& event, uint64_t time) {
    const int32_t count = keptBackCount_.load(std::memory_order_relaxed);
    if (count < kKeptBackCapacity) {
        keptBack_[count] = event;
        keptBackCount_.store(count + 1, std::memory_order_relaxed);
        return;
    }
    // Early rather than lost.
    ApplyEventLocked(event, time);
}

void SoundManager::ApplyEventLocked(const MIDIEvent& event, uint64_t time) {
    switch (event.kind) {
        case MIDIEvent::kNoteOn:
            NoteOnLocked(time, event.channel, event.data1, event.Value());
            break;
        case MIDIEvent::kNoteOff:
            NoteOffLocked(time, event.channel, event.data1, event.Value());
            break;
        case MIDIEvent::kController:
            ControllerChangeLocked(time, event.channel, event.data1, event.Value());
            break;
        case MIDIEvent::kChannelPressure:
            ControllerChangeLocked(time, event.channel, kSourceChannelAftertouch, event.Value());
            break;
        case MIDIEvent::kPitchBend:
            PitchBendLocked(time, event.channel, PitchBendToBipolar(event.Bend()));
            break;
        case MIDIEvent::kNone:
        case MIDIEvent::kKeyPressure:
            break;
    }
}

void SoundManager::NoteOn(uint64_t time, uint8_t channel, uint8_t note, float velocity) {
    const ActivityAfter activity{*this};
    controllerRoster_->OnNoteOn(note);
    std::lock_guard<std::mutex> lock(mutex);
    NoteOnLocked(time, channel, note, velocity);
}

void SoundManager::NoteOnLocked(uint64_t time, uint8_t channel, uint8_t note, float velocity) {
    if (time == 0) time = samplePosition.load();
    if (!IsAuxiliary(channel)) {
        // Every MIDI channel plays the first channel's sound.
        SoundChannel* first = channels.FirstItem();
        if (first != nullptr && first->sound != nullptr) {
            first->sound->NoteOn(time, note, velocity, channel);
        }
        return;
    }
    for (SoundChannel* target : channels) {
        if (target->channelNumber == channel && target->sound != nullptr) {
            target->sound->NoteOn(time, note, velocity, channel);
        }
    }
}

void SoundManager::NoteOff(uint64_t time, uint8_t channel, uint8_t note, float velocity) {
    const ActivityAfter activity{*this};
    controllerRoster_->OnNoteOff(note);
    std::lock_guard<std::mutex> lock(mutex);
    NoteOffLocked(time, channel, note, velocity);
}

void SoundManager::NoteOffLocked(uint64_t time, uint8_t channel, uint8_t note, float velocity) {
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound != nullptr) target->sound->NoteOff(time, note, velocity, channel);
    }
}

void SoundManager::ControllerChange(uint64_t time, uint8_t channel, uint8_t controller,
                                    float value) {
    const ActivityAfter activity{*this};
    std::lock_guard<std::mutex> lock(mutex);
    if (controller >= kFirstChannelModeController && controller <= 127) {
        controllerRoster_->OnAllNotesReleased();
    }
    ControllerChangeLocked(time, channel, controller, value);
}

void SoundManager::ControllerChangeLocked(uint64_t time, uint8_t channel, uint8_t controller,
                                          float value) {
    if (controller >= kFirstChannelModeController && controller <= 127) {
        ReleaseChannelsLocked(channel);
        return;
    }
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound != nullptr) {
            target->sound->ControllerChange(time, controller, value, channel);
        }
    }
}

void SoundManager::PitchBend(uint64_t time, uint8_t channel, float bend) {
    const ActivityAfter activity{*this};
    std::lock_guard<std::mutex> lock(mutex);
    PitchBendLocked(time, channel, bend);
}

void SoundManager::PitchBendLocked(uint64_t time, uint8_t channel, float bend) {
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound != nullptr) target->sound->PitchBend(time, bend, channel);
    }
}

void SoundManager::ReleaseAllNotes(uint8_t channel) {
    const ActivityAfter activity{*this};
    std::lock_guard<std::mutex> lock(mutex);
    controllerRoster_->OnAllNotesReleased();
    ReleaseChannelsLocked(channel);
}

void SoundManager::ReleaseChannelsLocked(uint8_t channel) {
    const uint64_t time = samplePosition.load();
    for (SoundChannel* target : channels) {
        bool addressed = IsAuxiliary(channel) ? target->channelNumber == channel
                                              : !IsAuxiliary(target->channelNumber);
        if (addressed && target->sound != nullptr) target->sound->ReleaseAllNotes(time);
    }
}

void SoundManager::AddMIDIInputHook(MIDIInputHookFunction function, void* context) {
    std::lock_guard<std::recursive_mutex> lock(hookMutex_);
    for (const MIDIInputHook& hook : hooks_) {
        if (hook.function == function && hook.context == context) return;
    }
    hooks_.AddItem(MIDIInputHook{function, context});
}

void SoundManager::RemoveMIDIInputHook(MIDIInputHookFunction function, void* context) {
    std::lock_guard<std::recursive_mutex> lock(hookMutex_);
    int32_t kept = 0;
    for (int32_t i = 0; i < hooks_.Count(); ++i) {
        MIDIInputHook hook = hooks_[i];
        if (hook.function == function && hook.context == context) continue;
        hooks_[kept++] = hook;
    }
    hooks_.SetCount(kept);
}

int32_t SoundManager::CountMIDIInputHooks() {
    std::lock_guard<std::recursive_mutex> lock(hookMutex_);
    return hooks_.Count();
}
