// SoundManager: a sub-block that timed bends and controllers cut into parts, planned whole
// and rendered in one batch (Sound::RenderSplitLocked). The plan takes the parts and their
// messages exactly as the loop of RenderPartsLocked would, one part after another; what a
// message does to the voices waits in the plan for each voice's own thread, and what it
// leaves in the MIDI input state is kept in a copy per message.

#include <algorithm>

#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIInputState.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SplitSubBlock.h"

namespace {

constexpr uint8_t kFirstChannelModeController = 120;
// MPE's timbre controller, which the sounds read combined over the channels.
constexpr uint8_t kMPETimbre = 74;

// What only touches the voices it reaches and the input state: a bend, a plain controller,
// or a message that reaches no voice. A note, a channel's release and the values the sounds
// combine over channels (pressure, timbre) render part by part.
bool FitsSplit(const MIDIEvent& event) {
    switch (event.kind) {
        case MIDIEvent::kPitchBend:
        case MIDIEvent::kKeyPressure:
        case MIDIEvent::kNone:
            return true;
        case MIDIEvent::kController:
            return event.data1 < kFirstChannelModeController && event.data1 != kMPETimbre;
        case MIDIEvent::kNoteOn:
        case MIDIEvent::kNoteOff:
        case MIDIEvent::kChannelPressure:
            break;
    }
    return false;
}

}  // namespace

bool SoundManager::RenderSplitLocked(uint64_t time, uint64_t end, uint64_t at, float* out) {
    Sound* sound = SplitSoundLocked();
    if (sound == nullptr || !sound->CanRenderSplitLocked(time, end)) return false;
    if (!PlanSplitLocked(*sound, time, end, at)) return false;
    TakeSplitMessagesLocked();
    sound->RenderSplitLocked(*split_, out);
    return true;
}

Sound* SoundManager::SplitSoundLocked() const {
    Sound* found = nullptr;
    for (SoundChannel* channel : channels) {
        Sound* sound = channel->sound;
        if (sound == nullptr || !sound->NeedsRendering()) continue;
        // A second one, or the same on a second channel, hears each message once more.
        if (found != nullptr) return nullptr;
        found = sound;
    }
    return found;
}

bool SoundManager::PlanSplitLocked(const Sound& sound, uint64_t time, uint64_t end, uint64_t at) {
    // What waits behind a full list comes in between the parts.
    if (hasStalled_) return false;
    SplitSubBlock& split = *split_;
    split.time = time;
    split.end = end;
    split.parts[0] = SplitPart{time, 0, 0, nullptr};
    const int32_t count = pendingCount_.load(std::memory_order_relaxed);
    // The walk counts as the parts' own once the plan is taken.
    const uint64_t examined = pendingEntriesExamined_;
    int32_t parts = 1;
    int32_t taken = 0;
    while (at < end) {
        if (parts == SplitSubBlock::kMaxParts) {
            pendingEntriesExamined_ = examined;
            return false;
        }
        SplitPart& part = split.parts[parts++];
        part = SplitPart{at, taken, 0, nullptr};
        // The messages that the part's start applies: what is due by then.
        while (taken < count) {
            const MIDIEvent& event = pending_[(pendingFirst_ + taken) % kPendingCapacity];
            if (event.time > at) break;
            if (taken == SplitSubBlock::kMaxMessages || !FitsSplit(event)) {
                pendingEntriesExamined_ = examined;
                return false;
            }
            ++taken;
            ++part.messages;
        }
        at = sound.NextVoiceStartLocked(at, NextPartEndAfterLocked(taken, at, end, true));
    }
    split.partCount = parts;
    split.messageCount = taken;
    partsAfterMessages_ += static_cast<uint64_t>(parts - 1);
    return true;
}

void SoundManager::TakeSplitMessagesLocked() {
    SplitSubBlock& split = *split_;
    splitInputs_[0].CopyValuesFrom(*inputState_);
    const MIDIInputState* input = &splitInputs_[0];
    split.parts[0].input = input;
    int32_t m = 0;
    for (int32_t p = 1; p < split.partCount; ++p) {
        SplitPart& part = split.parts[p];
        for (int32_t i = 0; i < part.messages; ++i, ++m) {
            const MIDIEvent event = pending_[pendingFirst_];
            pendingFirst_ = (pendingFirst_ + 1) % kPendingCapacity;
            pendingCount_.store(pendingCount_.load(std::memory_order_relaxed) - 1,
                                std::memory_order_relaxed);
            // As ApplyEventLocked keeps it; one kept on arrival is in the state already.
            if (event.keptAtItsFrame) {
                inputState_->KeepMessage(event);
                splitInputs_[m + 1].CopyValuesFrom(*inputState_);
                input = &splitInputs_[m + 1];
            }
            SplitMessage& message = split.messages[m];
            message = SplitMessage{};
            message.time = std::max(event.time, part.at);
            message.channel = event.channel;
            message.input = input;
            if (event.kind == MIDIEvent::kPitchBend) {
                message.controller = SplitMessage::kPitchBend;
                message.value = PitchBendToBipolar(event.Bend());
            } else if (event.kind == MIDIEvent::kController) {
                message.controller = event.data1;
                message.value = event.Value();
            } else {
                message.controller = SplitMessage::kNoVoiceCall;
            }
        }
        part.input = input;
    }
}
