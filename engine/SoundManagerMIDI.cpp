// MIDI entry of the engine: the input hooks, the input state, and the routing of notes,
// controllers and pitch bend to the sounds of the channels.

#include "engine/MIDIControllerNames.h"
#include "engine/MIDIControllerSources.h"
#include "engine/MIDIInputState.h"
#include "engine/MIDIParameterRoster.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/VirtualControllerRoster.h"

namespace {

// Multiplying a 7-bit data byte by this maps 0 to 127 onto 0 to 1.
constexpr float kInverse127 = 1.0f / 127.0f;
// Lies outside the MIDI channels 0 to 15, so it can mean that a message has nothing to report to
// the parameter roster.
constexpr uint8_t kNoChannel = 255;
constexpr uint8_t kFirstChannelModeController = 120;

bool IsAuxiliary(uint8_t channel) {
    return channel >= SoundManager::kFirstAuxiliaryChannel;
}

}  // namespace

// The hooks see the message first, then the input state, then the sounds, and the parameter roster
// last. Returns 1 when a hook consumed the message and 0 otherwise.
int32_t SoundManager::HandleMIDIMessage(uint32_t word) {
    bool consumed = false;
    {
        // The mutex is recursive because a hook may add or remove hooks from inside its call, on
        // the same thread. The block ends before the routing, so no sound is called with the hook
        // list locked.
        std::lock_guard<std::recursive_mutex> lock(hookMutex_);
        // Runs from the newest hook to the oldest. A hook that removes itself only shifts entries
        // this loop has already passed.
        for (int32_t i = hooks_.Count() - 1; i >= 0; --i) {
            // A hook may have unregistered itself or others.
            if (i >= hooks_.Count()) continue;
            // A copy, because RemoveMIDIInputHook rewrites the slots in place and may run during
            // the call.
            MIDIInputHook hook = hooks_[i];
            if (hook.function == nullptr) continue;
            int32_t result = hook.function(hook.context, word);
            // Result 1 consumes the message but lets the older hooks still see it. Result 2 ends
            // the loop without consuming, and an earlier 1 still counts.
            if (result == 1) consumed = true;
            if (result == 2) break;
        }
    }
    // A consumed message leaves before the input state reads it, so it changes no kept controller
    // value or last note.
    if (consumed) return 1;

    uint8_t source = 0;
    uint8_t eventChannel = kNoChannel;
    inputState_->ProcessMessage(word, &source, &eventChannel);

    const uint64_t time = samplePosition.load();
    const auto channel = static_cast<uint8_t>(word & 0x0F);
    const auto d1 = static_cast<uint8_t>((word >> 8) & 0x7F);
    const auto d2 = static_cast<uint8_t>((word >> 16) & 0x7F);
    switch ((word >> 4) & 0x0F) {
        case 0x9:
            NoteOn(time, channel, d1, d2 * kInverse127);
            break;
        case 0x8:
            NoteOff(time, channel, d1, d2 * kInverse127);
            break;
        case 0xB:
            ControllerChange(time, channel, d1, d2 * kInverse127);
            break;
        case 0xE:
            // The high seven bits come second: data bytes 0 and 64 give 64 * 128 + 0 = 8192, the
            // centre, which becomes 0.
            PitchBend(time, channel, PitchBendToBipolar(d2 * 128 + d1));
            break;
        case 0xD:
            // Pressure travels as controller 131. That is above 127, so ControllerChange does not
            // take it for a channel mode message.
            ControllerChange(time, channel, kSourceChannelAftertouch, d1 * kInverse127);
            break;
        default:
            break;
    }

    // Comes after ProcessMessage, so the last note is read from a state that already includes this
    // message.
    if (eventChannel != kNoChannel) {
        parameterRoster_->QueueControllerEvent(source, eventChannel, inputState_->GetLastNote());
    }
    return 0;
}

void SoundManager::NoteOn(uint64_t time, uint8_t channel, uint8_t note, float velocity) {
    controllerRoster_->OnNoteOn(note);
    std::lock_guard<std::mutex> lock(mutex);
    // Time 0 stands for "now" in these entry points.
    if (time == 0) time = samplePosition.load();
    if (!IsAuxiliary(channel)) {
        // Every MIDI channel plays the first channel's sound.
        SoundChannel* first = channels.FirstItem();
        if (first != nullptr && first->sound != nullptr) {
            first->sound->NoteOn(time, note, velocity, channel);
        }
        return;
    }
    // An auxiliary channel plays each sound whose channel number matches, not just the first.
    for (SoundChannel* target : channels) {
        if (target->channelNumber == channel && target->sound != nullptr) {
            target->sound->NoteOn(time, note, velocity, channel);
        }
    }
}

// Unlike NoteOn, this offers the release to the sounds of all channels and passes the MIDI channel
// along.
void SoundManager::NoteOff(uint64_t time, uint8_t channel, uint8_t note, float velocity) {
    controllerRoster_->OnNoteOff(note);
    std::lock_guard<std::mutex> lock(mutex);
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound != nullptr) target->sound->NoteOff(time, note, velocity, channel);
    }
}

void SoundManager::ControllerChange(uint64_t time, uint8_t channel, uint8_t controller,
                                    float value) {
    std::lock_guard<std::mutex> lock(mutex);
    // Controllers 120 to 127 are channel mode messages: they release notes whatever their value
    // and are not forwarded as controllers.
    if (controller >= kFirstChannelModeController && controller <= 127) {
        controllerRoster_->OnAllNotesReleased();
        // The mutex is already held and is not recursive, so calling ReleaseAllNotes here would
        // lock it twice.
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
    std::lock_guard<std::mutex> lock(mutex);
    if (time == 0) time = samplePosition.load();
    for (SoundChannel* target : channels) {
        if (target->sound != nullptr) target->sound->PitchBend(time, bend, channel);
    }
}

void SoundManager::ReleaseAllNotes(uint8_t channel) {
    std::lock_guard<std::mutex> lock(mutex);
    controllerRoster_->OnAllNotesReleased();
    ReleaseChannelsLocked(channel);
}

// The caller must hold the mutex. A MIDI channel releases all the non-auxiliary channels, since
// those share one routing in NoteOn; an auxiliary channel releases only its own number.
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
        // Function and context together identify a hook: the same pair is kept once, while one
        // function may be registered with several contexts.
        if (hook.function == function && hook.context == context) return;
    }
    hooks_.AddItem(MIDIInputHook{function, context});
}

// Closes the gaps in place and keeps the order. With A, B, C and B removed, C moves to slot 1 and
// the count becomes 2. An unknown pair changes nothing.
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
