#pragma once
// The amplitude axis the partial, noise and detune editors share: heights above the frame's
// bottom edge, linear (pixels per amplitude unit) or, when the display options say decibels,
// the options' range of decibels under the reference amplitude over the scale's height less
// the two-pixel top margin. One mapping, so a value lands at the same height in all of them.

#include "base/geometry/PRect.h"

struct AmplitudeAxis {
    PRect frame;
    float reference = 1;           // the amplitude at the top in decibels
    float pixelsPerAmplitude = 1;  // the linear scale
    float scaleHeight = 0;         // the height the decibel range spans

    // 0 for amplitudes below the decibel range or below the frame.
    float ToHeight(float amplitude) const;
    float ToAmplitude(float height) const;
};
