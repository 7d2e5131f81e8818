/*
 * Finds out which MIDI source the user is moving by counting incoming messages until one source
 * leads. MIDILearnListener registers LearnHook with the sound manager; each message goes through
 * it to LearnState::Hear, which publishes the winner and then releases the semaphore. Another
 * thread can block in Wait or poll TryTake, then read the result.
 */
#include "editor/context/MIDILearnListener.h"

#include "engine/control/MIDIControllerSources.h"
#include "engine/sound/SoundManager.h"

namespace {

constexpr int8_t kNotASource = -128;

}  // namespace

// The channel bits are masked off, so all channels count together. Kinds not counted here, such as
// note-off, are consumed too.
int32_t LearnState::Hear(uint32_t message) {
    if (done.load()) return 0;
    switch (message & 0xF0) {
        case 0x90:
            ++noteOns;  // whatever the velocity
            break;
        case 0xA0:
            ++keyPressures;
            break;
        case 0xB0: {
            // The low halves of 14-bit pairs and the parameter-number controllers are no
            // sources of their own.
            const int32_t n = static_cast<int32_t>((message >> 8) & 0x7F);
            if (MIDIControllerPairing(n) != kNotASource) ++controllers[n];
            break;
        }
        case 0xD0:
            ++channelPressures;
            break;
        case 0xE0:
            ++pitchBends;
            break;
        default:
            break;
    }
    int32_t best = noteOns;
    int32_t winner = noteOns > 0 ? kNoteOnVelocity : -1;
    // Only a strictly higher count takes the lead, so a tie goes to the source considered first,
    // with note-ons ahead of the rest. After 3 pitch bends the first note-on does not win (3 > 1),
    // but the third does (3 against 3).
    const auto consider = [&best, &winner](int32_t count, int32_t source) {
        if (count > best) {
            best = count;
            winner = source;
        }
    };
    consider(pitchBends, kPitchBend);
    consider(channelPressures, kChannelAftertouch);
    consider(keyPressures, kKeyPressure);
    for (int32_t n = 0; n < 128; ++n) consider(controllers[n], n);
    if ((winner == kNoteOnVelocity && best >= 1) || best >= kLeadToLearn) {
        // Stored before done, so that whoever sees done set also finds the source.
        result.store(winner);
        done.store(true);
        Release();
    }
    return 1;
}

void LearnState::Clear() {
    done.store(false);
    noteOns = pitchBends = keyPressures = channelPressures = 0;
    for (int32_t& c : controllers) c = 0;
    result.store(-1);
}

void LearnState::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        ready_ = true;
    }
    wake_.notify_one();
}

void LearnState::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and a Release that came before Wait.
    wake_.wait(lock, [this] { return ready_ && count_ >= 1; });
    if (--count_ == 0) ready_ = false;
}

bool LearnState::TryTake() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_ || count_ < 1) return false;
    if (--count_ == 0) ready_ = false;
    return true;
}

MIDILearnListener::MIDILearnListener(SoundManager* manager) : manager_(manager) {
    state.Clear();
    // With a null manager active_ stays false, so RemoveHook never touches the pointer.
    if (manager_) {
        manager_->AddMIDIInputHook(&MIDILearnListener::LearnHook, this);
        active_ = true;
    }
}

MIDILearnListener::~MIDILearnListener() {
    RemoveHook();
}

void MIDILearnListener::RemoveHook() {
    if (!active_) return;
    manager_->RemoveMIDIInputHook(&MIDILearnListener::LearnHook, this);
    active_ = false;
}

int32_t MIDILearnListener::LearnHook(void* listener, uint32_t message) {
    return static_cast<MIDILearnListener*>(listener)->state.Hear(message);
}
