#include <cmath>

#include "synth/analysis/AudioSpectrum.h"

namespace {

// Spacings within 10 % of a bin's reference join it; otherwise they open a new bin.
void AddSpacing(TArray<diffbin>& groups, float s) {
    for (diffbin& g : groups) {
        float hi = std::max(s, g.reference);
        float lo = std::min(s, g.reference);
        // Zero or negative spacings (repeated or unordered values) only match their equals.
        bool near = lo > 0.0f ? hi / lo - 1.0f < 0.1f : hi == lo;
        if (near) {
            g.sum += s;
            ++g.count;
            return;
        }
    }
    groups.AddItem({s, s, 1});
}

}  // namespace

float AudioSpectrum::FindFundamental(const TArray<freq_ampl>& values, int32_t* index) {
    const int32_t n = values.Count();
    if (n == 0) {
        if (index != nullptr) *index = -1;
        return 0.0f;
    }
    if (n == 1) {
        if (index != nullptr) *index = 0;
        return values[0].frequency;
    }
    TArray<diffbin> groups;
    for (int32_t j = 1; j < n; ++j) {
        AddSpacing(groups, values[j].frequency - values[j - 1].frequency);
        if (j >= 2) AddSpacing(groups, values[j].frequency - values[j - 2].frequency);
    }
    // The spacing that most pairs share is the fundamental's; the first bin wins a tie.
    const diffbin* most = &groups[0];
    for (const diffbin& g : groups) {
        if (g.count > most->count) most = &g;
    }
    int32_t chosen = 0;
    float nearest = std::fabs(values[0].frequency - most->reference);
    for (int32_t i = 1; i < n; ++i) {
        float distance = std::fabs(values[i].frequency - most->reference);
        if (distance < nearest) {
            nearest = distance;
            chosen = i;
        }
    }
    if (index != nullptr) *index = chosen;
    return values[chosen].frequency;
}

float AudioSpectrum::FindFundamental() {
    fundamental = FindFundamental(bins, nullptr);
    return fundamental;
}
