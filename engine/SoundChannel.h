#pragma once
// SoundChannel: binds a channel number to a Sound and to the manager that owns it.

#include <cstdint>

class Sound;
class SoundManager;

class SoundChannel {
public:
    // Takes ownership of the sound; the manager is set when the channel joins one.
    SoundChannel(uint8_t number, Sound* sound);
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;
    ~SoundChannel();

    uint8_t channelNumber;  // 0-15 a MIDI channel, 16 and above an auxiliary channel
    Sound* sound;
    SoundManager* manager = nullptr;
};
