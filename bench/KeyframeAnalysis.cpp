// The analysis of a timeline of keyframes of 1,400 partials each, as reading a Partial
// Editor's state or editing one of its keyframes runs it: every neighbouring pair of
// keyframes is matched by frequency and every keyframe's interpolation data filled. The
// frequencies move a little from one keyframe to the next, so that the pairs come from the
// nearest-neighbour pass, and one partial in 50 is missing from each keyframe (births and
// deaths). Arguments: the number of keyframes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"

namespace {

constexpr int32_t kPartials = 1400;

void BM_AnalyzeKeyframes(benchmark::State& state) {
    const auto keyframes = static_cast<int32_t>(state.range(0));
    Partials first;
    PartialBreakpointArray timeline;
    timeline.breakpoints.AddItem(&first);
    std::mt19937 random(1400);
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    for (int32_t k = 0; k < keyframes; ++k) {
        Partials* keyframe =
            k == 0 ? &first : timeline.GetBreakpointAt(k / (keyframes - 1.0f), true);
        keyframe->ReserveFor(kPartials);
        for (int32_t i = 0; i < kPartials; ++i) {
            if ((i + k) % 50 == 0) continue;
            keyframe->AddPartial(static_cast<float>(i + 1) * 55.0f * (1.0f + jitter(random)),
                                 1.0f / (i + 1), 0.0f);
        }
    }
    int32_t ids = 0;
    for (auto _ : state) {
        ids = timeline.AnalyzeBreakpoints(-1);
        benchmark::DoNotOptimize(ids);
    }
    state.counters["ids"] = ids;
    state.counters["keyframe_pairs_per_s"] =
        benchmark::Counter(keyframes - 1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnalyzeKeyframes)->Arg(16)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
