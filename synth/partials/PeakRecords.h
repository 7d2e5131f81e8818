#pragma once
// Plain records of partial lists and spectral peaks.

// One partial of a list that sets are filled from: frequency (Hz or harmonic number),
// linear amplitude, phase in cycles.
struct freq_ampl_phase {
    float frequency;
    float amplitude;
    float phase;
};

// One spectral value of the sample analysis: frequency (Hz), linear amplitude, level (dB),
// phase.
struct freq_ampl {
    float frequency;
    float amplitude;
    float level;
    float phase;
};
