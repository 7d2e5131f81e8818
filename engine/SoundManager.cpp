/*
 * Creates and deletes the rosters and the input state, and turns the sample position into
 * microseconds.
 */
#include "engine/SoundManager.h"

#include "engine/MIDIInputState.h"
#include "engine/MIDIParameterRoster.h"
#include "engine/VirtualControllerRoster.h"

SoundManager::SoundManager() {
    controllerRoster_ = new VirtualControllerRoster(this);
    parameterRoster_ = new MIDIParameterRoster(controllerRoster_);
    inputState_ = new MIDIInputState();
}

SoundManager::~SoundManager() {
    // Goes before the controller roster, whose pointer it holds.
    delete parameterRoster_;
    delete controllerRoster_;
    delete inputState_;
}

uint64_t SoundManager::GetTimeMicroseconds() const {
    int32_t rate = sampleRate.load();
    if (rate <= 0) return 0;
    // Multiplying first keeps fractions of a second: 24000 samples at 48000 give 500000.
    return samplePosition.load() * 1000000ull / static_cast<uint64_t>(rate);
}
