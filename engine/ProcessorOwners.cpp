// The one place a processor reaches its owners: queue, sound, channel and manager. Used
// when editing, reading chunks and registering parameters, never on the render path.

#include "engine/PartialProcessor.h"
#include "engine/ProcessorQueue.h"
#include "engine/Sound.h"
#include "engine/SoundChannel.h"
#include "engine/SoundManager.h"

Sound* PartialProcessor::GetSound() const {
    return queue != nullptr ? queue->sound : nullptr;
}

SoundManager* PartialProcessor::GetSoundManager() const {
    Sound* sound = GetSound();
    if (sound == nullptr) return nullptr;
    SoundChannel* channel = sound->GetChannel();
    return channel != nullptr ? channel->manager : nullptr;
}

VirtualControllerRoster* PartialProcessor::GetVirtualControllerRoster() const {
    SoundManager* manager = GetSoundManager();
    return manager != nullptr ? manager->GetVirtualControllerRoster() : nullptr;
}

MIDIParameterRoster* PartialProcessor::GetParameterRoster() const {
    SoundManager* manager = GetSoundManager();
    return manager != nullptr ? manager->GetParameterRoster() : nullptr;
}
