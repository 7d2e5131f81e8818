#pragma once
// SoundManager: the root of the engine. It owns the controller rosters and the MIDI input
// state that parameters read, and keeps the sample clock of the block being rendered.

#include <atomic>
#include <cstdint>

class MIDIInputState;
class MIDIParameterRoster;
class VirtualControllerRoster;

class SoundManager {
public:
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    ~SoundManager();

    // Sample position x 1,000,000 / sample rate (wrapping in 64 bits); 0 without a rate.
    uint64_t GetTimeMicroseconds() const;

    MIDIParameterRoster* GetParameterRoster() const { return parameterRoster_; }
    VirtualControllerRoster* GetVirtualControllerRoster() const { return controllerRoster_; }
    MIDIInputState* GetMIDIInputState() const { return inputState_; }

    std::atomic<int32_t> sampleRate{0};
    std::atomic<uint64_t> samplePosition{0};

private:
    MIDIParameterRoster* parameterRoster_ = nullptr;
    VirtualControllerRoster* controllerRoster_ = nullptr;
    MIDIInputState* inputState_ = nullptr;
};
