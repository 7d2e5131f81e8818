#pragma once
// The peaks of one analysis window (PeakList) and the partials of one time frame
// (time_frame), with the small measures taken on them.

#include <cstdint>

#include "base/containers/TArray.h"
#include "base/strings/PString.h"
#include "synth/partials/PeakRecords.h"

class Partials;

struct PeakList {
    PeakList() { peaks.SetGrowStep(128); }

    // Not stable: equal keys may come out in any order.
    void SortByAmplitudes();
    void SortByFrequencies();
    // One peak per partial: its own frequency (unscaled), amplitude, level 0, phase.
    void SetFromPartials(const Partials& partials);
    // "%.3fs: %d peaks  ".
    void Label(PString& out) const;

    float time = 0.0f;  // seconds from the start of the sample
    TArray<freq_ampl> peaks;
};

struct time_frame {
    time_frame() { peaks.SetGrowStep(128); }
    // Copies frequency, amplitude and phase of each value, then empties and frees source.
    time_frame(float frameTime, TArray<freq_ampl>& source);

    float time = 0.0f;
    TArray<freq_ampl_phase> peaks;
};

// The best fundamental candidate of a frame (Hz): among its 15 strongest peaks, the one
// whose harmonics (ratio within 0.02 of a whole number) have the largest mean amplitude.
// second and third (either may be null) get the next two candidates; 1.0 stands for none.
float GetTimeframeFundamental(const time_frame& frame, float* second, float* third);

// "%.3f sec: ".
void FormatSeconds(float time, PString& out);
// "C4" for 60: the name of the note in its octave, then note / 12 - 1.
PString MIDINoteName(int32_t note);
