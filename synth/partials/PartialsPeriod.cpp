// One period of a harmonic set.

#include "synth/partials/PartialsPeriod.h"

#include <algorithm>

#include "synth/partials/Partials.h"
#include "synth/partials/PartialsBlockOps.h"

void RenderOnePeriod(Partials& set, TArray<float>& out) {
    ConvertPhasesToTableUnits(set);
    set.CopyAsTargetsTo(set);
    // One cycle of 10 Hz at 10240 Hz is 1024 samples.
    set.SetBaseFrequency(10.0f, 10240.0f, true);
    set.ComputeSteps(kPeriodSamples);
    // The kernels add into what they are given.
    out.SetCount(kPeriodSamples);
    std::fill(out.begin(), out.end(), 0.0f);
    set.Render(kPeriodSamples, out.Data());
}
