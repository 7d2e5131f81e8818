#pragma once
// The last step of the plug-in's block: the engine's mono render times the master gain and
// the preset volume, the level display's peaks raised, clipped to [-1, 1] into both
// outputs. A sample that is not a finite number (a broken sound) becomes silence and counts as a
// clip, so that the host hears nothing and the level display shows the fault; the peaks
// hold magnitudes, so the negative half of a wave shows as much as the positive.

#include <cstdint>

class SoundManager;

// mono holds n rendered frames (it may be left or right itself); no allocation, no lock.
void FinishPluginBlock(SoundManager& engine, float gain, const float* mono, float* left,
                       float* right, int32_t n);
