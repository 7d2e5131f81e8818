// The plan for a parallel sub-block: threads only as the work pays for them, light
// neighbouring voices grouped into one job, heavy ones alone, every voice in exactly one
// job and in order.

#include "engine/render/VoiceBatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using voicebatches::kMinJobCost;
using voicebatches::kWorkPerThread;

struct Planned {
    voicebatches::Plan plan;
    std::vector<int32_t> starts;
};

Planned PlanFor(const std::vector<int64_t>& costs, int32_t maxThreads) {
    Planned p;
    p.starts.assign(costs.size() + 1, -1);
    p.plan = voicebatches::PlanJobs(costs.data(), static_cast<int32_t>(costs.size()), maxThreads,
                                    p.starts.data());
    return p;
}

TEST(VoiceBatches, ThreadsAndJobsFollowTheWork) {
    const int64_t heavy = kWorkPerThread;  // a voice worth a thread of its own
    const int64_t light = kMinJobCost / 4;
    const struct {
        const char* name;
        std::vector<int64_t> costs;
        int32_t maxThreads;
        int32_t threads;
        int32_t jobs;
    } cases[] = {
        {"too little for a second thread", std::vector<int64_t>(8, light), 8, 1, 2},
        {"light voices in fours", std::vector<int64_t>(64, light), 8, 2, 16},
        {"heavy voices one by one", std::vector<int64_t>(32, heavy), 8, 8, 32},
        {"no more threads than allowed", std::vector<int64_t>(32, heavy), 3, 3, 16},
        {"no more threads than voices", std::vector<int64_t>(2, 10 * heavy), 8, 2, 2},
        {"a single thread", std::vector<int64_t>(16, heavy), 1, 1, 8},
        {"one voice", {heavy}, 8, 1, 1},
    };
    for (const auto& c : cases) {
        const Planned p = PlanFor(c.costs, c.maxThreads);
        EXPECT_EQ(p.plan.threads, c.threads) << c.name;
        EXPECT_EQ(p.plan.jobs, c.jobs) << c.name;
    }
}

TEST(VoiceBatches, EveryVoiceInOneJobInOrder) {
    // Mixed costs: heavy voices among light ones, in several arrangements.
    std::vector<int64_t> costs;
    for (int32_t i = 0; i < 61; ++i) {
        costs.push_back(i % 7 == 0 ? 3 * kWorkPerThread : (i % 3 + 1) * kMinJobCost / 5);
    }
    for (int32_t maxThreads : {1, 2, 5, 8, 64}) {
        const Planned p = PlanFor(costs, maxThreads);
        ASSERT_GE(p.plan.jobs, 1);
        EXPECT_GE(p.plan.threads, 1);
        EXPECT_LE(p.plan.threads, std::min(maxThreads, p.plan.jobs));
        EXPECT_EQ(p.starts[0], 0);
        EXPECT_EQ(p.starts[static_cast<size_t>(p.plan.jobs)], static_cast<int32_t>(costs.size()));
        const int64_t total = std::accumulate(costs.begin(), costs.end(), int64_t{0});
        const int64_t target =
            std::max(kMinJobCost, total / (int64_t{p.plan.threads} * voicebatches::kJobsPerThread));
        for (int32_t j = 0; j < p.plan.jobs; ++j) {
            const auto from = static_cast<size_t>(p.starts[static_cast<size_t>(j)]);
            const auto to = static_cast<size_t>(p.starts[static_cast<size_t>(j) + 1]);
            ASSERT_LT(from, to) << maxThreads << " threads, job " << j;
            // A job closes as soon as it reaches its aim: without its last voice it fell
            // short (the last job may fall short as a whole).
            const int64_t before =
                std::accumulate(costs.begin() + from, costs.begin() + to - 1, int64_t{0});
            EXPECT_LT(before, target) << maxThreads << " threads, job " << j;
        }
    }
}

TEST(VoiceBatches, FreshVoicesCountAsAJobEach) {
    // Voices that have not rendered yet (a chord just struck) are spread as if heavy,
    // whatever they turn out to cost, rather than bunched onto one thread.
    std::vector<int64_t> costs(16, voicebatches::VoiceCost(0, 100, true));
    const Planned p = PlanFor(costs, 8);
    EXPECT_EQ(p.plan.jobs, 16);
    EXPECT_EQ(p.plan.threads, 8);
    // Known voices cost what they rendered.
    EXPECT_EQ(voicebatches::VoiceCost(200, 100, false), 200 * 100 + voicebatches::kVoiceFixedCost);
    EXPECT_EQ(voicebatches::VoiceCost(-5, 100, false), voicebatches::kVoiceFixedCost);
}

TEST(VoiceBatches, APlanForAGivenCountUsesItWhateverTheWorkPays) {
    // The measured count may exceed what the cost model thinks paid; it is still held to
    // the jobs there are, and jobs still group light voices up to their least cost.
    const int64_t light = kMinJobCost / 4;
    const struct {
        const char* name;
        std::vector<int64_t> costs;
        int32_t threads;
        int32_t planned;
        int32_t jobs;
    } cases[] = {
        {"light voices on more threads than paid", std::vector<int64_t>(64, light), 8, 8, 16},
        {"fewer jobs than threads", std::vector<int64_t>(8, light), 8, 2, 2},
        {"one thread", std::vector<int64_t>(32, kWorkPerThread), 1, 1, 8},
        {"no thread asked", std::vector<int64_t>(4, kWorkPerThread), 0, 1, 4},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> starts(c.costs.size() + 1, -1);
        const voicebatches::Plan plan = voicebatches::PlanJobsOn(
            c.costs.data(), static_cast<int32_t>(c.costs.size()), c.threads, starts.data());
        EXPECT_EQ(plan.threads, c.planned) << c.name;
        EXPECT_EQ(plan.jobs, c.jobs) << c.name;
        EXPECT_EQ(starts[static_cast<size_t>(plan.jobs)], static_cast<int32_t>(c.costs.size()));
    }
    const struct {
        int64_t total;
        int64_t perThread;
        int32_t paid;
    } paid[] = {{0, 100, 1}, {99, 100, 1}, {250, 100, 2}, {800, 100, 8}, {800, 0, 800}};
    for (const auto& p : paid) {
        EXPECT_EQ(voicebatches::PaidThreads(p.total, p.perThread), p.paid) << p.total;
    }
}

TEST(VoiceBatches, NoVoices) {
    std::vector<int32_t> starts(1, -1);
    const voicebatches::Plan plan = voicebatches::PlanJobs(nullptr, 0, 8, starts.data());
    EXPECT_EQ(plan.jobs, 0);
    EXPECT_EQ(starts[0], 0);
}

}  // namespace
