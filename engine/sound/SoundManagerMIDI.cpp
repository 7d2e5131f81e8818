// MIDI entry of the engine: the input hooks, the input state, and the routing of notes,
// controllers and pitch bend to the sounds of the channels.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>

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

int32_t PendingKey(const MIDIEvent& event) {
    return (event.channel & 0x0F) * 128 + (event.data1 & 0x7F);
}

// Notes and channel releases take effect at their own frames; only controller automation
// may wait for the end of a part.
bool EndsPartAtItsFrame(const MIDIEvent& event) {
    switch (event.kind) {
        case MIDIEvent::kNoteOn:
        case MIDIEvent::kNoteOff:
            return true;
        case MIDIEvent::kController:
            return event.data1 >= kFirstChannelModeController;
        default:
            return false;
    }
}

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
    if (!event.ReachesSounds()) return false;
    event.time = LatestFrameFor(time);
    // The follow-up runs later on another thread: the values this message carries
    // (velocity, controller, bend) are kept by the render thread at the message's frame,
    // so that the sounds read them however late the follow-up comes.
    event.keptAtItsFrame = true;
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
    const uint64_t soonest = nextBlockPosition_.load();
    event.time = LatestFrameFor(time);
    uint8_t source = 0;
    uint8_t eventChannel = kNoChannel;
    inputState_->ClassifyMessage(event, &source, &eventChannel);
    // The sounds read the input state's values (velocities, controllers, bend) while they
    // render: those of a message for a later frame must not reach what renders before it.
    // A follow-up's message was queued already, and keeps its values at its frame.
    event.keptAtItsFrame = event.ReachesSounds() && (event.time > soonest || !queue);
    if (!event.keptAtItsFrame) inputState_->KeepMessage(event);

    // The controllers' note hooks count from the frame where the note will sound, like the
    // note's own envelopes.
    const uint64_t start = MicrosecondsAt(std::max(event.time, soonest));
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
        const uint8_t note =
            event.kind == MIDIEvent::kNoteOn ? event.data1 : inputState_->GetLastNote();
        parameterRoster_->QueueControllerEvent(source, eventChannel, note);
    }
    if (queued) activity_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

// Messages wait for their frames in the order they came: one timed absurdly far ahead
// would hold back everything after it, so beyond a second it takes effect at once.
uint64_t SoundManager::LatestFrameFor(uint64_t time) const {
    const uint64_t soonest = nextBlockPosition_.load();
    const int32_t knownRate = sampleRate.load();
    const auto rate = static_cast<uint64_t>(knownRate > 0 ? knownRate : 48000);
    return time > soonest && time - soonest > rate ? soonest : time;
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
    messageRound_.fetch_add(1, std::memory_order_relaxed);
    const uint64_t now = samplePosition.load();
    TakeQueuedEventsLocked();
    ApplyDueEventsLocked(now, UINT64_MAX);
    ApplyOverflowReleasesLocked(now);
}

void SoundManager::TakeQueuedEventsLocked() {
    int32_t count = pendingCount_.load(std::memory_order_relaxed);
    while (count < kPendingCapacity) {
        MIDIEvent event;
        if (hasStalled_) {
            event = stalled_;
            hasStalled_ = false;
        } else if (!midiEvents_.Pop(&event)) {
            break;
        }
        pending_[(pendingFirst_ + count) % kPendingCapacity] = event;
        if (event.kind == MIDIEvent::kNoteOn) ++pendingNoteOns_[PendingKey(event)];
        ++count;
    }
    if (count == kPendingCapacity && !hasStalled_) {
        // Held aside, so that the queue keeps its room for the senders meanwhile.
        hasStalled_ = midiEvents_.Pop(&stalled_);
    }
    pendingCount_.store(count, std::memory_order_relaxed);
}

bool SoundManager::ApplyDueEventsLocked(uint64_t floor, uint64_t limit) {
    for (bool applied = false;; applied = true) {
        int32_t count = pendingCount_.load(std::memory_order_relaxed);
        if (count == 0 || pending_[pendingFirst_].time > limit) return applied;
        const MIDIEvent event = pending_[pendingFirst_];
        pendingFirst_ = (pendingFirst_ + 1) % kPendingCapacity;
        pendingCount_.store(count - 1, std::memory_order_relaxed);
        if (event.kind == MIDIEvent::kNoteOn) --pendingNoteOns_[PendingKey(event)];
        ApplyEventLocked(event, std::max(event.time, floor));
        // Room again for what waited behind a full list.
        if (hasStalled_) TakeQueuedEventsLocked();
    }
}

uint64_t SoundManager::NextPendingTimeLocked() const {
    return PendingTimeLocked(0);
}

uint64_t SoundManager::PendingTimeLocked(int32_t skip) const {
    if (pendingCount_.load(std::memory_order_relaxed) <= skip) return UINT64_MAX;
    return pending_[(pendingFirst_ + skip) % kPendingCapacity].time;
}

bool SoundManager::PendsNoteOnLocked(uint8_t channel, uint8_t note) const {
    return pendingNoteOns_[(channel & 0x0F) * 128 + (note & 0x7F)] != 0;
}

uint64_t SoundManager::NextPartEndLocked(uint64_t from, uint64_t end, bool messages) {
    return NextPartEndAfterLocked(0, from, end, messages);
}

uint64_t SoundManager::NextPartEndAfterLocked(int32_t skip, uint64_t from, uint64_t end,
                                              bool messages) {
    const uint64_t next = std::min(PendingTimeLocked(skip), end);
    if (!messages || next >= from + kShortestPart) return next;
    // Automation waits for the part's shortest length, but no longer than the first note
    // among what falls before it.
    const uint64_t grouped = std::min(from + kShortestPart, end);
    const int32_t count = pendingCount_.load(std::memory_order_relaxed) - skip;
    for (int32_t i = 0; i < count; ++i) {
        const MIDIEvent& event = pending_[(pendingFirst_ + skip + i) % kPendingCapacity];
        if (event.time >= grouped) break;
        if (i > 0) ++pendingEntriesExamined_;
        if (EndsPartAtItsFrame(event)) return std::max(event.time, from + 1);
    }
    return grouped;
}

bool SoundManager::PendingCutsLocked(uint64_t end) {
    const int32_t count = pendingCount_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        const MIDIEvent& event = pending_[(pendingFirst_ + i) % kPendingCapacity];
        if (event.time >= end) return false;
        if (i > 0) ++pendingEntriesExamined_;
        if (ReachesVoicesLocked(event)) return true;
    }
    // What waits behind a full list may fall inside too: the parts apply it at its frame.
    return count > 0 && hasStalled_;
}

bool SoundManager::ReachesVoicesLocked(const MIDIEvent& event) {
    switch (event.kind) {
        case MIDIEvent::kNoteOn:
        case MIDIEvent::kNoteOff:
            return true;
        case MIDIEvent::kController:
            return event.data1 >= kFirstChannelModeController || SoundsReadLocked(event.data1);
        case MIDIEvent::kChannelPressure:
            return SoundsReadLocked(kSourceChannelAftertouch);
        case MIDIEvent::kPitchBend:
            return SoundsReadLocked(kSourcePitchBend);
        case MIDIEvent::kNone:
        case MIDIEvent::kKeyPressure:
            break;
    }
    return false;
}

bool SoundManager::SoundsReadLocked(int32_t source) {
    for (SoundChannel* channel : channels) {
        Sound* sound = channel->sound;
        // A sound without voices has nothing to re-target.
        if (sound == nullptr || !sound->NeedsRendering()) continue;
        std::lock_guard<std::mutex> lock(sound->Mutex());
        if (sound->ReadsSourceLocked(source)) return true;
    }
    return false;
}

void SoundManager::ApplyOverflowReleasesLocked(uint64_t time) {
    for (int32_t word = 0; word < kOverflowWords; ++word) {
        if (overflowNoteOffs_[word].load(std::memory_order_relaxed) == 0) continue;
        uint64_t bits = overflowNoteOffs_[word].exchange(0);
        uint64_t waiting = 0;
        while (bits != 0) {
            const int32_t index = std::countr_zero(bits);
            bits &= bits - 1;
            const int32_t bit = word * 64 + index;
            const auto channel = static_cast<uint8_t>(bit / 128);
            const auto note = static_cast<uint8_t>(bit % 128);
            // Its note-on came before it: a release now would leave that note hanging.
            if (PendsNoteOnLocked(channel, note) || hasStalled_) {
                waiting |= uint64_t{1} << index;
                continue;
            }
            NoteOffLocked(time, channel, note, 0.0f);
        }
        if (waiting != 0) overflowNoteOffs_[word].fetch_or(waiting);
    }
    if (overflowChannelReleases_.load(std::memory_order_relaxed) != 0) {
        uint32_t bits = overflowChannelReleases_.exchange(0);
        while (bits != 0) {
            ReleaseChannelsLocked(static_cast<uint8_t>(std::countr_zero(bits)), time);
            bits &= bits - 1;
        }
    }
}

void SoundManager::ApplyEventLocked(const MIDIEvent& event, uint64_t time) {
    if (event.keptAtItsFrame) inputState_->KeepMessage(event);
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
            soundsLocked_ ? first->sound->NoteOnLocked(time, note, velocity, channel)
                          : first->sound->NoteOn(time, note, velocity, channel);
        }
        return;
    }
    for (SoundChannel* target : channels) {
        if (target->channelNumber == channel && target->sound != nullptr) {
            soundsLocked_ ? target->sound->NoteOnLocked(time, note, velocity, channel)
                          : target->sound->NoteOn(time, note, velocity, channel);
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
        if (target->sound == nullptr) continue;
        soundsLocked_ ? target->sound->NoteOffLocked(time, note, velocity, channel)
                      : target->sound->NoteOff(time, note, velocity, channel);
    }
}

void SoundManager::ControllerChange(uint64_t time, uint8_t channel, uint8_t controller,
                                    float value) {
    const ActivityAfter activity{*this};
    std::lock_guard<std::mutex> lock(mutex);
    messageRound_.fetch_add(1, std::memory_order_relaxed);
    if (controller >= kFirstChannelModeController && controller <= 127) {
        controllerRoster_->OnAllNotesReleased();
    }
    ControllerChangeLocked(time, channel, controller, value);
}

void SoundManager::ControllerChangeLocked(uint64_t time, uint8_t channel, uint8_t controller,
                                          float value) {
    if (controller >= kFirstChannelModeController && controller <= 127) {
        ReleaseChannelsLocked(channel, time);
        return;
    }
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound != nullptr) {
            soundsLocked_ ? target->sound->ControllerChangeLocked(time, controller, value, channel)
                          : target->sound->ControllerChange(time, controller, value, channel);
        }
    }
}

void SoundManager::PitchBend(uint64_t time, uint8_t channel, float bend) {
    const ActivityAfter activity{*this};
    std::lock_guard<std::mutex> lock(mutex);
    messageRound_.fetch_add(1, std::memory_order_relaxed);
    PitchBendLocked(time, channel, bend);
}

void SoundManager::PitchBendLocked(uint64_t time, uint8_t channel, float bend) {
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound == nullptr) continue;
        soundsLocked_ ? target->sound->PitchBendLocked(time, bend, channel)
                      : target->sound->PitchBend(time, bend, channel);
    }
}

void SoundManager::ReleaseAllNotes(uint8_t channel) {
    const ActivityAfter activity{*this};
    std::lock_guard<std::mutex> lock(mutex);
    controllerRoster_->OnAllNotesReleased();
    ReleaseChannelsLocked(channel);
}

void SoundManager::ReleaseChannelsLocked(uint8_t channel, uint64_t time) {
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        bool addressed = IsAuxiliary(channel) ? target->channelNumber == channel
                                              : !IsAuxiliary(target->channelNumber);
        if (!addressed || target->sound == nullptr) continue;
        soundsLocked_ ? target->sound->ReleaseAllNotesLocked(time)
                      : target->sound->ReleaseAllNotes(time);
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
