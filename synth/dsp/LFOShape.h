#pragma once
// LFO waveforms of the modulation kernels. The value at a phase p in [0, 1) reads the
// shared tables at the truncated index p x 16384 (no interpolation); Square, Saw and
// Triangle are computed.

#include <cstdint>

enum LFOShape : int32_t {
    kLFOSine = 0,
    kLFOSquare = 1,
    kLFOSawUp = 2,
    kLFOSawDown = 3,
    kLFOTriangle = 4,  // peaks at +0.5 and -0.5
    kLFORandomSine1 = 5,
    kLFORandomSine2 = 6,
    kLFOSineSquared = 7,
    kLFOSineCube = 8,
    kLFOSquareRootSine = 9,
};

// Value of the shape at phase p; 0 for an unknown shape or before the tables are built.
float LFOValue(int32_t shape, float p);
