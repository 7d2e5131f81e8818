/*
 * Picks round scale steps from a 1-2-5 series. RoundUp turns a raw step into a series step, and
 * MinorStep looks up the finer step belonging to it.
 */
#include "editor/curves/axes/ScaleStep.h"

#include <cmath>

namespace {

struct SeriesStep {
    double step;
    // Minus the step's power of ten: 3 for 0.005, 0 for 5, -2 for 200.
    int precision;
    double minor;
};

constexpr SeriesStep kSeries[] = {
    {0.001, 3, 0.0005},  {0.002, 3, 0.001}, {0.005, 3, 0.001},  {0.01, 2, 0.005},
    {0.02, 2, 0.01},     {0.05, 2, 0.01},   {0.1, 1, 0.05},     {0.2, 1, 0.1},
    {0.5, 1, 0.1},       {1, 0, 0.5},       {2, 0, 1},          {5, 0, 1},
    {10, -1, 5},         {20, -1, 10},      {50, -1, 10},       {100, -2, 50},
    {200, -2, 100},      {500, -2, 100},    {1000, -3, 500},    {2000, -3, 1000},
    {5000, -3, 1000},    {10000, -4, 5000}, {20000, -4, 10000}, {50000, -4, 10000},
    {100000, -5, 50000},
};
// The series that RoundUp chooses from ends at 10000.
constexpr int kRoundUpCount = 22;

// The tolerance is relative to b, so computed steps match at both ends of the series.
bool Same(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * b;
}

}  // namespace

namespace ScaleStep {

double RoundUp(double rawStep, int* precision) {
    const SeriesStep* chosen = &kSeries[kRoundUpCount - 1];
    for (int i = 0; i < kRoundUpCount; ++i) {
        // Strictly greater: 0.3 gives 0.5, but exactly 0.5 gives 1. From 10000 up nothing matches
        // and 10000 stays chosen.
        if (kSeries[i].step > rawStep) {
            chosen = &kSeries[i];
            break;
        }
    }
    if (precision != nullptr) *precision = chosen->precision;
    return chosen->step;
}

double MinorStep(double step) {
    for (const SeriesStep& s : kSeries)
        if (Same(step, s.step)) return s.minor;
    return 100000;
}

}  // namespace ScaleStep
