/*
 * Fills and sorts peak lists, turns them into the time frames of a timeline, and measures those
 * frames. The time_frame constructor takes over a list's peaks without their level and leaves the
 * list empty. The fundamental search and the frame pickers read their frames without changing
 * them, and a later entry displaces an earlier one only when strictly larger.
 */
#include "synth/analysis/PeakList.h"

#include <cmath>

#include "base/strings/NoteNames.h"
#include "synth/analysis/PeakListMeasures.h"
#include "synth/partials/Partials.h"

void PeakList::SortByAmplitudes() {
    peaks.Sort([](const freq_ampl& a, const freq_ampl& b) { return a.amplitude > b.amplitude; });
}

void PeakList::SortByFrequencies() {
    peaks.Sort([](const freq_ampl& a, const freq_ampl& b) { return a.frequency < b.frequency; });
}

void PeakList::SetFromPartials(const Partials& partials) {
    peaks.SetCount(0);
    for (int32_t i = 0; i < partials.GetCount(); ++i) {
        peaks.AddItem({partials.FieldOf(i, Partials::kFrequency),
                       partials.FieldOf(i, Partials::kAmplitude), 0.0f,
                       partials.FieldOf(i, Partials::kPhase)});
    }
}

void PeakList::Label(PString& out) const {
    out = PString::Format("%.3fs: %d peaks  ", static_cast<double>(time), peaks.Count());
}

time_frame::time_frame(float frameTime, TArray<freq_ampl>& source) : time(frameTime) {
    peaks.SetGrowStep(128);
    for (const freq_ampl& p : source) peaks.AddItem({p.frequency, p.amplitude, p.phase});
    source.FreeAll();
}

float GetTimeframeFundamental(const time_frame& frame, float* second, float* third) {
    constexpr int32_t kCandidates = 15;
    TArray<freq_ampl_phase> sorted = frame.peaks;
    sorted.Sort([](const freq_ampl_phase& a, const freq_ampl_phase& b) {
        return a.amplitude > b.amplitude;
    });
    float best[3] = {1.0f, 1.0f, 1.0f};
    float bestMean[3] = {0.0f, 0.0f, 0.0f};
    int32_t found = 0;
    bool anySum = false;
    const int32_t n = std::min(kCandidates, sorted.Count());
    for (int32_t c = 0; c < n; ++c) {
        const float f = sorted[c].frequency;
        if (!(f > 0.0f)) continue;  // ratios to a frequency of 0 or less mean nothing
        float sum = 0.0f;
        int32_t members = 0;
        for (const freq_ampl_phase& q : frame.peaks) {
            if (q.frequency < f) continue;
            float r = q.frequency / f;
            float frac = r - std::floor(r);
            // A ratio may miss the whole number on either side: for f = 100, a peak at 299 gives
            // 2.99 and counts, one at 103 gives 1.03 and does not.
            if (frac < 0.02f || frac > 0.98f) {
                sum += q.amplitude;
                ++members;
            }
        }
        if (members == 0) continue;
        if (sum > 0.0f) anySum = true;
        // Ranking by mean keeps a weak low peak from winning through the loud ones above it. With
        // amplitudes 0.1, 1.0 and 0.5 at 50, 100 and 200 Hz, the sums favour 50 (1.6 against 1.5),
        // but the means favour 100 (0.75 against about 0.53).
        const float mean = sum / members;
        int32_t slot = std::min(found, 3);
        while (slot > 0 && mean > bestMean[slot - 1]) --slot;
        if (slot < 3) {
            for (int32_t k = 2; k > slot; --k) {
                best[k] = best[k - 1];
                bestMean[k] = bestMean[k - 1];
            }
            best[slot] = f;
            bestMean[slot] = mean;
            found = std::min(found + 1, 3);
        }
    }
    // In a silent frame the slots hold candidates of mean 0, so they go back to 1.0, the value for
    // none.
    if (!anySum) best[0] = best[1] = best[2] = 1.0f;
    if (second != nullptr) *second = best[1];
    if (third != nullptr) *third = best[2];
    return best[0];
}

void FormatSeconds(float time, PString& out) {
    out = PString::Format("%.3f sec: ", static_cast<double>(time));
}

PString MIDINoteName(int32_t note) {
    PString name;
    NoteName(name, note, true);
    return name;
}

int32_t LoudestFrame(const TArray<time_frame>& frames) {
    int32_t best = -1;
    float bestSum = 0.0f;
    for (int32_t i = 0; i < frames.Count(); ++i) {
        float sum = AmplitudeSum(frames[i]);
        // Testing best first accepts frame 0 even at sum 0, so a silent but non-empty array
        // answers 0, not -1.
        if (best < 0 || sum > bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return best;
}

int32_t FullestFrame(const TArray<time_frame>& frames) {
    int32_t best = -1;
    for (int32_t i = 0; i < frames.Count(); ++i) {
        if (best < 0 || frames[i].peaks.Count() > frames[best].peaks.Count()) best = i;
    }
    return best;
}
