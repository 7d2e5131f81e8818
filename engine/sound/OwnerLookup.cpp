// The one place processors and their parameters reach their owners: queue, sound, channel
// and manager. Used when editing, reading chunks and registering parameters, never on the
// render path, where the voice's context holds what they may use.

#include "base/threads/ScopedPLock.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"

Sound* PartialProcessor::GetSound() const {
    return queue != nullptr ? queue->sound : nullptr;
}

SoundManager* PartialProcessor::GetSoundManager() const {
    Sound* sound = GetSound();
    if (sound == nullptr) return nullptr;
    SoundChannel* channel = sound->GetChannel();
    return channel != nullptr ? channel->manager : nullptr;
}

// The roster of the sound: while a preset is read aside, the sound's own, which joins the
// manager's when the sound is attached.
VirtualControllerRoster* PartialProcessor::GetVirtualControllerRoster() const {
    Sound* sound = GetSound();
    return sound != nullptr ? sound->GetVirtualControllerRoster() : nullptr;
}

MIDIParameterRoster* PartialProcessor::GetParameterRoster() const {
    SoundManager* manager = GetSoundManager();
    return manager != nullptr ? manager->GetParameterRoster() : nullptr;
}

SoundManager* MIDIParameter::GetSoundManager() const {
    return owner != nullptr ? owner->GetSoundManager() : nullptr;
}

VirtualControllerRoster* MIDIParameter::GetVirtualControllerRoster() const {
    return owner != nullptr ? owner->GetVirtualControllerRoster() : nullptr;
}

float MIDIParameter::GetCurrentValue(uint8_t note) {
    return GetCurrentValue(GetSoundManager(), note);
}

float MIDIParameter::GetCurrentValue(SoundManager* manager, uint8_t note) {
    MIDIInputState* input = manager != nullptr ? manager->GetMIDIInputState() : nullptr;
    if (input == nullptr) return 0.0f;
    ScopedPLock hold(lock);
    return Resolve(controllers, *input, manager->GetVirtualControllerRoster(), note);
}

PString MIDIParameter::GetOwnerLabel() const {
    Sound* sound = owner != nullptr ? owner->GetSound() : nullptr;
    if (sound == nullptr) return PString("Global");
    return sound->GetProcessorLabel(owner);
}

uint8_t MIDIParameter::GetMIDIChannel() const {
    Sound* sound = owner != nullptr ? owner->GetSound() : nullptr;
    SoundChannel* channel = sound != nullptr ? sound->GetChannel() : nullptr;
    return channel != nullptr ? channel->channelNumber : 0;
}
