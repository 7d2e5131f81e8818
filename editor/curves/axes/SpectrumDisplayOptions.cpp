/*
 * Keeps the shared display options in four separate atomics, so a single field is never torn, but
 * a Get that overlaps a Set can return old and new fields mixed.
 */
#include "editor/curves/axes/SpectrumDisplayOptions.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> gUseDecibels{true};
std::atomic<int32_t> gMaximumDecibels{0};
std::atomic<int32_t> gDecibelRange{60};
std::atomic<bool> gUseDegrees{false};

// The strict comparison leaves a tie with the earlier choice: 70 among 60, 80 and 100 gives 60.
// Subtracting in 64 bits keeps extreme values from overflowing.
int32_t Nearest(int32_t value, std::initializer_list<int32_t> choices) {
    int32_t best = *choices.begin();
    for (int32_t c : choices)
        if (std::abs(static_cast<int64_t>(value) - c) <
            std::abs(static_cast<int64_t>(value) - best))
            best = c;
    return best;
}

}  // namespace

SpectrumDisplayOptions GetSpectrumDisplayOptions() {
    SpectrumDisplayOptions options;
    options.useDecibels = gUseDecibels.load();
    options.maximumDecibels = gMaximumDecibels.load();
    options.decibelRange = gDecibelRange.load();
    options.useDegrees = gUseDegrees.load();
    return options;
}

void SetSpectrumDisplayOptions(const SpectrumDisplayOptions& options) {
    gUseDecibels.store(options.useDecibels);
    gMaximumDecibels.store(Nearest(options.maximumDecibels, {0, 60, 80, 100}));
    // A range of 0 would divide by zero wherever heights are turned into decibels.
    gDecibelRange.store(Nearest(options.decibelRange, {60, 80, 100}));
    gUseDegrees.store(options.useDegrees);
}
