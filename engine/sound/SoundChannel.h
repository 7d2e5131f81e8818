#pragma once
// SoundChannel: binds a channel number to a Sound and to the manager that owns it.

#include <cstdint>

#include "base/chunks/FourCC.h"

class PBuffer;
class Sound;
class SoundManager;

class SoundChannel {
public:
    static constexpr uint32_t kTag = FourCC("SChn");
    static constexpr int32_t kVersion = 1;
    // Numbers from here on are auxiliary channels, which are never stored.
    static constexpr uint8_t kFirstAuxiliaryChannel = 16;

    // Takes ownership of the sound; the manager is set when the channel joins one.
    SoundChannel(uint8_t number, Sound* sound);
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;
    ~SoundChannel();

    // Gives the sound the manager's tuning, tempo, volume and sample rate and this channel,
    // and registers its parameters with the manager's roster. A preset volume above 0
    // becomes the manager's volume. Nothing without a sound or a manager.
    void SetupSoundAfterUnflatten();
    // Reads a 'Pres' chunk into the channel's sound, then sets it up: 0, or -1 (no sound,
    // or the sound refused the chunk).
    int32_t UnflattenSound(PBuffer& buffer);

    // Chunk 'SChn': the number and the sound as 'Pres'.
    void Flatten(PBuffer& buffer);
    // Reads a 'SChn' chunk into this channel, making its sound when it has none: 0, or -1
    // on a wrong tag or version, a missing or auxiliary number or a sound the chunk does
    // not hold; on -1 the channel keeps its number, and a sound made here is deleted
    // again. The caller sets the sound up once the channel sits in its manager.
    int32_t Unflatten(PBuffer& buffer);

    uint8_t channelNumber;  // 0-15 a MIDI channel, 16 and above an auxiliary channel
    Sound* sound;
    SoundManager* manager = nullptr;
};
