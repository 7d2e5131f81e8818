#pragma once
// The idle output's watch over an engine (AudioDeviceManager::SetIdleWatch with the
// SoundManager as context): true once the engine moved since its last silent block; else
// the engine's clock follows the idle output to where its next block would start. Reads
// and stores atomics only, so it may run on the device's real-time thread.

#include <cstdint>

bool WatchEngineWhileIdle(void* engine, uint64_t quiet_activity, uint64_t next_position);
