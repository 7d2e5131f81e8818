#pragma once
// Whole-sound benchmarks on a shared, busy machine: each runs several times and reports the
// spread. Measured in processor time, so that time the thread waits for a core does not
// count; the least disturbed run is the figure to compare: the _min row's time, and the
// _max row's rates (a rate counter's minimum is its slowest run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline constexpr int kBenchmarkRepetitions = 5;

inline void BestOfRepetitions(benchmark::internal::Benchmark* b) {
    b->Repetitions(kBenchmarkRepetitions)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}
