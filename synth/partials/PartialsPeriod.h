#pragma once
// One period of a harmonic set as samples: the pictures of a waveform and the levelling of
// a mix both look at exactly one cycle of the set's fundamental.

#include <cstdint>

#include "base/containers/TArray.h"

class Partials;

// Samples in one period.
constexpr int32_t kPeriodSamples = 1024;

// Renders one period of the set's current values into out (kPeriodSamples samples, out
// resized): the set's phases become table units and its values its targets, at a base of
// 10 Hz and a rate of 10240 Hz. Allocates; not for the rendering thread.
void RenderOnePeriod(Partials& set, TArray<float>& out);
