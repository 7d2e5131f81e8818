/*
 * Ties the sound's lifetime to its channel: deleting the channel deletes the sound.
 */
#include "engine/SoundChannel.h"

#include "engine/Sound.h"

SoundChannel::SoundChannel(uint8_t number, Sound* ownedSound)
    : channelNumber(number), sound(ownedSound) {}

SoundChannel::~SoundChannel() {
    delete sound;
}
