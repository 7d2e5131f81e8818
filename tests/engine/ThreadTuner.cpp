// The thread count of a sound's sub-blocks follows what the batches take: from the cost
// model's count it climbs while more threads are faster and falls while fewer are, settles
// where the time is least and tries the other counts ever more rarely there, follows the
// machine when its load changes, and starts afresh when the work changes a lot. The times
// are made up here: nanoseconds per unit as a function of the thread count.

#include "engine/render/ThreadTuner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using PerUnit = std::function<double(int32_t threads)>;

constexpr int64_t kWork = 400000;

struct Simulated {
    int32_t final = 0;
    // Batches per thread count over the last quarter of the run.
    std::vector<int32_t> late = std::vector<int32_t>(ThreadTuner::kMaxThreads + 1, 0);
    int32_t most = 0;  // the largest count any batch got
};

Simulated Simulate(ThreadTuner& tuner, int32_t cautious, int32_t most, const PerUnit& perUnit,
                   int32_t batches) {
    Simulated run;
    for (int32_t b = 0; b < batches; ++b) {
        const int32_t threads = tuner.Choose(cautious, most);
        run.most = std::max(run.most, threads);
        if (b >= batches * 3 / 4) ++run.late[static_cast<size_t>(threads)];
        const auto nanos = static_cast<int64_t>(perUnit(threads) * kWork);
        tuner.Record(threads, kWork, nanos);
    }
    run.final = tuner.Current();
    return run;
}

// Least time at `best` threads, growing on either side.
PerUnit Valley(int32_t best) {
    return [best](int32_t threads) {
        const double away = threads > best ? threads - best : best - threads;
        return 1.0 + 0.15 * away;
    };
}

TEST(ThreadTuner, SettlesWhereTheBatchesAreFastest) {
    const struct {
        const char* name;
        int32_t cautious;
        int32_t most;
        PerUnit perUnit;
        int32_t settles;
    } cases[] = {
        {"an idle machine: every thread pays", 4, 8, [](int32_t t) { return 1.0 / t; }, 8},
        {"a busy machine: threads beyond two slow the batch", 8, 8, Valley(2), 2},
        {"the render thread alone", 5, 8, Valley(1), 1},
        {"a valley in the middle, from below", 1, 8, Valley(5), 5},
        {"a valley in the middle, from above", 8, 8, Valley(3), 3},
        {"no more than allowed", 2, 6, [](int32_t t) { return 1.0 / t; }, 6},
    };
    for (const auto& c : cases) {
        ThreadTuner tuner;
        EXPECT_EQ(tuner.Choose(c.cautious, c.most), std::min(c.cautious, c.most)) << c.name;
        const Simulated run = Simulate(tuner, c.cautious, c.most, c.perUnit, 20000);
        EXPECT_EQ(run.final, c.settles) << c.name;
        EXPECT_LE(run.most, c.most) << c.name;
        // Settled, it tries the others ever more rarely: most of the late batches use it.
        int32_t late = 0;
        for (int32_t n : run.late) late += n;
        EXPECT_GT(run.late[static_cast<size_t>(c.settles)], late * 95 / 100) << c.name;
    }
}

TEST(ThreadTuner, FollowsTheMachineWhenItsLoadChanges) {
    ThreadTuner tuner;
    const PerUnit idle = [](int32_t t) { return 1.0 / t; };
    EXPECT_EQ(Simulate(tuner, 4, 8, idle, 20000).final, 8);
    // Other programs come: every batch takes longer, most of all on many threads.
    EXPECT_EQ(Simulate(
                  tuner, 4, 8, [](int32_t t) { return 3.0 + 0.5 * t; }, 5000)
                  .final,
              1);
    // And go again.
    EXPECT_EQ(Simulate(tuner, 4, 8, idle, 5000).final, 8);
}

TEST(ThreadTuner, NoisyTimesKeepItNearTheBest) {
    // Every seventh batch is held up (a thread stopped in the middle of its job), more often
    // on more threads; it must still end next to the best count.
    ThreadTuner tuner;
    int32_t batch = 0;
    const PerUnit noisy = [&batch](int32_t t) {
        ++batch;
        const double base = 1.0 + 0.15 * (t > 4 ? t - 4 : 4 - t);
        return batch % 7 == 0 ? base * (1.5 + 0.1 * t) : base;
    };
    const Simulated run = Simulate(tuner, 8, 8, noisy, 20000);
    EXPECT_GE(run.final, 3);
    EXPECT_LE(run.final, 5);
}

TEST(ThreadTuner, FewerThreadsAllowedOrUsedLowerTheCount) {
    ThreadTuner tuner;
    const PerUnit idle = [](int32_t t) { return 1.0 / t; };
    ASSERT_EQ(Simulate(tuner, 4, 8, idle, 5000).final, 8);
    // Fewer voices: the count is held to what is allowed at once.
    EXPECT_EQ(tuner.Choose(4, 3), 3);
    // A batch that could use only two (the plan had two jobs) lowers it to what was used.
    tuner.Record(2, kWork, kWork / 2);
    EXPECT_EQ(tuner.Current(), 2);
    // Anything between 1 and the most: never 0, never above the most.
    ThreadTuner fresh;
    EXPECT_EQ(fresh.Choose(0, 8), 1);
    EXPECT_EQ(fresh.Choose(12, 0), 1);
}

TEST(ThreadTuner, MuchMoreOrLessWorkStartsAfresh) {
    ThreadTuner tuner;
    ASSERT_EQ(Simulate(
                  tuner, 2, 8, [](int32_t t) { return 1.0 / t; }, 5000)
                  .final,
              8);
    // A chord struck: five times the work. What was measured no longer applies; the next
    // batch takes the cost model's count.
    const int32_t threads = tuner.Choose(2, 8);
    tuner.Record(threads, 5 * kWork, kWork);
    EXPECT_EQ(tuner.Choose(6, 8), 6);
    // Nothing measured from a batch without work or with a negative time.
    tuner.Record(6, 0, 100);
    tuner.Record(6, kWork, -1);
    EXPECT_EQ(tuner.Current(), 6);
}

}  // namespace
